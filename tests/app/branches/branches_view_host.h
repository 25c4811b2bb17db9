#pragma once

// Loads BranchesScreenView inside a page themed as the root themes its home page, with the
// bottom message host, in a given window.

#include <QtQml/qqmlextensionplugin.h>
#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

#include "branches_screen.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace branchestest {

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
    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/Ostrel/App/screens/BranchesScreenView.qml"
    }
    TransientMessageHost {}
}
)";

// The page filling `window`; null with the errors in `errors` when it cannot be created.
inline std::unique_ptr<QQuickItem> createBranchesHost(QQmlEngine& engine, QQuickWindow& window,
                                                      QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kHostQml, QUrl(QStringLiteral("qrc:/branchestest/Host.qml")));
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

// The screen object of the loaded view, or null.
inline ostrel::BranchesScreen* screenOf(QQuickItem* host) {
    auto* view = host ? host->property("view").value<QObject*>() : nullptr;
    return view ? qobject_cast<ostrel::BranchesScreen*>(view->property("screen").value<QObject*>())
                : nullptr;
}

}  // namespace branchestest
