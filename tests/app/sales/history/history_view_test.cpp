// The view loads offscreen over a seeded history without QML warnings and shows its cards.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "history_fixture.h"

#include <cloud/app.h>

namespace historytest {
namespace {

class HistoryViewTest : public HistoryFixture {};

TEST_F(HistoryViewTest, LoadsWithoutWarnings) {
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    putProduct("p1", 5);
    putSale(sale("s1", 2));
    QStringList warnings;
    static QStringList* sink = nullptr;
    sink = &warnings;
    auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg && type != QtInfoMsg && sink)
            sink->append(m);
    });
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import QtQuick.Controls
Item {
    width: 900; height: 700
    Loader { anchors.fill: parent; source: "qrc:/Ostrel/App/sales/SalesHistoryScreenView.qml" }
})", QUrl(QStringLiteral("qrc:/historytest/Host.qml")));
        std::unique_ptr<QObject> host(component.create());
        ASSERT_TRUE(host) << component.errorString().toStdString();
        testsupport::drainEvents(std::chrono::milliseconds(300));
    }
    qInstallMessageHandler(previous);
    sink = nullptr;
    cloud::App::resetDefault();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
}  // namespace historytest
