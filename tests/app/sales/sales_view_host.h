/*
 * Creates a page around the sales view, sizes it to the given window and hands it to the caller,
 * or returns null and the QML errors.
 */
#pragma once
// Loads TransactionsScreenView inside a themed page with the bottom message host.
#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>

// Must stand outside any namespace; it links in the static plugin that `import Ostrel.App` needs.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace salestest {

inline std::unique_ptr<QQuickItem> createSalesHost(QQmlEngine& engine, QQuickWindow& window,
                                                   QString* errors) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App
Page {
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Loader {
        objectName: "salesLoader"
        anchors.fill: parent
        source: "qrc:/Ostrel/App/sales/TransactionsScreenView.qml"
    }
    TransientMessageHost {}
}
)",
                      QUrl(QStringLiteral("qrc:/salestest/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // Also true when creation failed, since casting a null object gives null.
    if (!item) {
        if (errors)
            *errors = component.errorString();
        return nullptr;
    }
    object.release();
    // This sets the visual parent only; ownership stays with the returned pointer. The size is
    // copied once and does not follow later window changes.
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    return std::unique_ptr<QQuickItem>(item);
}

}  // namespace salestest
