#pragma once

// Loads ExpensesScreenView inside a page themed as the root themes its home page, with the
// bottom message host, in a given window.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "expenses_screen.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace expensestest {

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
        source: "qrc:/Ostrel/App/screens/ExpensesScreenView.qml"
    }
    TransientMessageHost {}
}
)";

// The page filling `window`; null with the errors in `errors` when it cannot be created.
inline std::unique_ptr<QQuickItem> createExpensesHost(QQmlEngine& engine, QQuickWindow& window,
                                                      QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kHostQml, QUrl(QStringLiteral("qrc:/expensestest/Host.qml")));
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
    return host ? host->property("view").value<QQuickItem*>() : nullptr;
}

// The screen object of the loaded view, or null.
inline ostrel::ExpensesScreen* screenOf(QQuickItem* host) {
    auto* view = viewOf(host);
    return view ? qobject_cast<ostrel::ExpensesScreen*>(view->property("screen").value<QObject*>())
                : nullptr;
}

}  // namespace expensestest
