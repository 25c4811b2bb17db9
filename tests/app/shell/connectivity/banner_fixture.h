#pragma once

// Creates the connectivity banner at the top of a column, above a stand-in page, as the root
// places it.

#include <QtQml/qqmlextensionplugin.h>
#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace bannertest {

inline QByteArray hostQml(int width) {
    return QByteArray(R"(
import QtQuick
import Ostrel.App

Column {
    width: )") +
           QByteArray::number(width) +
           R"(
    ConnectivityStatusBanner {
        objectName: "banner"
        width: parent.width
    }
    Rectangle {
        objectName: "page"
        width: parent.width
        height: 200
        color: "#fafafa"
        Text {
            anchors.centerIn: parent
            text: "Sign in"
        }
    }
}
)";
}

// The column (owned by the caller), or null with the component's errors in `errors`.
inline std::unique_ptr<QQuickItem> createHost(QQmlEngine& engine, int width, QString* errors) {
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(hostQml(width), QUrl(QStringLiteral("qrc:/bannertest/Host.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        if (errors)
            *errors = component.errorString();
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item)
        return nullptr;
    object.release();
    return std::unique_ptr<QQuickItem>(item);
}

}  // namespace bannertest
