#pragma once

// Loads DashboardScreenView inside a page themed as the root themes its home page, with the
// bottom message host, in a window of a given size.

#include <QtQml/qqmlextensionplugin.h>
#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace dashboardtest {

inline QByteArray dashboardHostQml(bool dark) {
    return QByteArray(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

Page {
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface
    Binding { target: AppTheme; property: "dark"; value: )") +
           (dark ? "true" : "false") + R"( }

    Loader {
        objectName: "dashboardLoader"
        anchors.fill: parent
        source: "qrc:/Ostrel/App/dashboard/DashboardScreenView.qml"
    }
    TransientMessageHost {}
}
)";
}

// The page, parented to `window`'s content item and filling it; null with the errors in
// `errors` when it cannot be created.
inline std::unique_ptr<QQuickItem> createDashboardHost(QQmlEngine& engine, QQuickWindow& window,
                                                       bool dark, QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(dashboardHostQml(dark), QUrl(QStringLiteral("qrc:/dashboardtest/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        if (errors)
            *errors = component.errorString();
        return nullptr;
    }
    object.release();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QObject::connect(&window, &QQuickWindow::widthChanged, item,
                     [item, &window] { item->setWidth(window.width()); });
    QObject::connect(&window, &QQuickWindow::heightChanged, item,
                     [item, &window] { item->setHeight(window.height()); });
    return std::unique_ptr<QQuickItem>(item);
}

}  // namespace dashboardtest
