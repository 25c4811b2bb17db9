#pragma once
// Loads ProductsScreenView inside a page themed as the root themes its home page, with the
// bottom message host.
#include <QtQml/qqmlextensionplugin.h>
#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace productstest {

inline std::unique_ptr<QQuickItem> createProductsHost(QQmlEngine& engine, QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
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
    Loader {
        objectName: "productsLoader"
        anchors.fill: parent
        source: "qrc:/Ostrel/App/products/ProductsScreenView.qml"
    }
    TransientMessageHost {}
}
)",
                      QUrl(QStringLiteral("qrc:/productstest/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        if (errors)
            *errors = component.errorString();
        return nullptr;
    }
    object.release();
    return std::unique_ptr<QQuickItem>(item);
}

}  // namespace productstest
