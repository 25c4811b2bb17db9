#pragma once

// Loads ReportsScreenView inside a page themed as the dashboard's content area (its background
// and shade), with the bottom message host, in a given window.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

#include "reports_screen.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace reportstest {

inline constexpr const char* kHostQml = R"(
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
    property alias view: loader.item
    // For a look at the dark theme.
    property bool darkTheme: false
    onDarkThemeChanged: AppTheme.dark = darkTheme
    DashboardBackground { anchors.fill: parent }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.18) }
    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/Ostrel/App/screens/ReportsScreenView.qml"
    }
    TransientMessageHost {}
}
)";

// The page filling `window`; null with the errors in `errors` when it cannot be created.
inline std::unique_ptr<QQuickItem> createReportsHost(QQmlEngine& engine, QQuickWindow& window,
                                                     QString* errors) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kHostQml, QUrl(QStringLiteral("qrc:/reportstest/Host.qml")));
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
                     [item, &window] { item->setSize(window.size()); });
    QObject::connect(&window, &QQuickWindow::heightChanged, item,
                     [item, &window] { item->setSize(window.size()); });
    return std::unique_ptr<QQuickItem>(item);
}

inline QQuickItem* viewOf(QQuickItem* host) {
    return host ? qobject_cast<QQuickItem*>(host->property("view").value<QObject*>()) : nullptr;
}

// The screen object of the loaded view, or null.
inline ostrel::ReportsScreen* screenOf(QQuickItem* host) {
    auto* view = viewOf(host);
    return view ? qobject_cast<ostrel::ReportsScreen*>(view->property("screen").value<QObject*>())
                : nullptr;
}

}  // namespace reportstest
