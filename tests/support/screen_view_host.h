#pragma once

// Loads one of the app's screen views inside a page themed as the root themes its home page,
// with the bottom message host, in a given window: the host of the view tests and previews.

#include <QtQml/qqmlextensionplugin.h>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

#include "support/app_view_url.h"
#include "support/find_item.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace testsupport {

// `viewFile` is a view's file name (its folder is looked up); `extra` is QML placed in the page under
// the view (a background, a property for previews).
inline std::unique_ptr<QQuickItem> createScreenHost(QQmlEngine& engine, QQuickWindow& window,
                                                    const QString& viewFile, QString* errors,
                                                    const QString& extra = {}) {
    const QString qml = QStringLiteral(R"(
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
    %1
    Loader {
        id: loader
        anchors.fill: parent
        source: "%2"
    }
    TransientMessageHost {}
}
)")
                            .arg(extra, appViewUrl(viewFile));
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/screentest/Host.qml")));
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

inline QQuickItem* hostedView(QQuickItem* host) {
    return host ? host->property("view").value<QQuickItem*>() : nullptr;
}

// The screen object of the hosted view, or null.
template <typename Screen>
Screen* hostedScreen(QQuickItem* host) {
    QQuickItem* view = hostedView(host);
    return view ? qobject_cast<Screen*>(view->property("screen").value<QObject*>()) : nullptr;
}

}  // namespace testsupport
