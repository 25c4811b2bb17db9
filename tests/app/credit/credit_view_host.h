#pragma once

// Loads a credit view inside a page themed as the root themes its home page, under a page
// stack as the root's navigator, with the bottom message host.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/app_view_url.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace credittest {

inline QByteArray hostQml(const QString& view) {
    return QStringLiteral(R"(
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
    property alias stack: navigator
    function goBack() { navigator.pop() }
    StackView {
        id: navigator
        anchors.fill: parent
        initialItem: Item {
            Loader {
                id: loader
                anchors.fill: parent
                source: "%1"
            }
        }
    }
    TransientMessageHost {}
}
)").arg(testsupport::appViewUrl(view + QStringLiteral(".qml"))).toUtf8();
}

// The page filling `window`; null with the errors in `errors` when it cannot be created.
inline std::unique_ptr<QQuickItem> createCreditHost(QQmlEngine& engine, QQuickWindow& window,
                                                    const QString& view, QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(hostQml(view), QUrl(QStringLiteral("qrc:/credittest/Host.qml")));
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
    return std::unique_ptr<QQuickItem>(item);
}

inline QObject* viewOf(QQuickItem* host) {
    return host ? host->property("view").value<QObject*>() : nullptr;
}

template <typename Screen>
Screen* screenOf(QObject* view) {
    return view ? qobject_cast<Screen*>(view->property("screen").value<QObject*>()) : nullptr;
}

}  // namespace credittest
