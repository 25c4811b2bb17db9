#pragma once

// Loads the gate chain's top view the way the root places it, with stand-ins for the sign-in,
// onboarding and dashboard screens (plain items named "loginStub", "onboardingStub" and
// "dashboardStub"; the onboarding stand-in declares the completion signal `completed()`).

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace gatetest {

class StubScreens {
public:
    StubScreens() {
        write("LoginStub.qml", "import QtQuick\nRectangle { objectName: \"loginStub\"; color: \"#263238\" }\n");
        write("OnboardingStub.qml",
              "import QtQuick\nRectangle { objectName: \"onboardingStub\"; color: \"#e0f2f1\"\n"
              "    signal completed() }\n");
        write("DashboardStub.qml",
              "import QtQuick\nRectangle { objectName: \"dashboardStub\"; color: \"#e3f2fd\" }\n");
    }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private:
    void write(const char* name, const char* text) {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QTemporaryDir m_dir;
};

// `wrapper` is QML that places `%1` (the chain) inside a themed page, or just "%1".
// `stubs` null: the real screens of the module.
inline QByteArray chainQml(const StubScreens* stubs, int width, int height,
                           const QString& wrapper = QStringLiteral("%1")) {
    const QString chain =
        stubs ? QStringLiteral("AuthGateView { objectName: \"chain\"; anchors.fill: parent; "
                               "loginScreenUrl: \"%1\"; onboardingScreenUrl: \"%2\"; "
                               "dashboardScreenUrl: \"%3\" }")
                    .arg(stubs->url("LoginStub.qml").toString(),
                         stubs->url("OnboardingStub.qml").toString(),
                         stubs->url("DashboardStub.qml").toString())
              : QStringLiteral("AuthGateView { objectName: \"chain\"; anchors.fill: parent }");
    return QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                          "import Ostrel.App\n"
                          "Item { width: %1; height: %2\n%3\n}\n")
        .arg(width)
        .arg(height)
        .arg(wrapper.arg(chain))
        .toUtf8();
}

inline std::unique_ptr<QQuickItem> createChain(QQmlEngine& engine, const QByteArray& qml,
                                               QString* errors) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/gatetest/Host.qml")));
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

}  // namespace gatetest
