// The view loads offscreen over a seeded history without QML warnings and shows its cards.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QTest>

#include "history_fixture.h"
#include "support/find_item.h"
#include "support/typing.h"

#include <cloud/app.h>

namespace historytest {
namespace {

class HistoryViewTest : public HistoryFixture {};

// Collects what Qt prints above info level while the view is created, shown and destroyed, and
// expects nothing. The message handler is global to the process, so the previous one is put back
// before the result is judged.
TEST_F(HistoryViewTest, LoadsWithoutWarnings) {
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    putProduct("p1", 5);
    putSale(sale("s1", 2));
    QStringList warnings;
    // A message handler is a plain function pointer, so the lambda cannot capture `warnings`; a
    // static pointer is reachable without a capture. It is assigned in a separate statement
    // because a static is initialized only once, even if the test runs repeatedly.
    static QStringList* sink = nullptr;
    sink = &warnings;
    auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg && type != QtInfoMsg && sink)
            sink->append(m);
    });
    {
        // The inner block ends the host and the engine while the handler is still installed, so
        // warnings during teardown count too.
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
        // Gives the load and the delayed creation of items time to run, as their warnings come
        // only with the event loop.
        testsupport::drainEvents(std::chrono::milliseconds(300));
    }
    qInstallMessageHandler(previous);
    sink = nullptr;
    cloud::App::resetDefault();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Typing into the search goes on while the list narrows, empties and reloads under it.
TEST_F(HistoryViewTest, TypingInTheSearchKeepsTheFocusThroughReloads) {
    // Makes the fixture's backend the default app for the screen that QML creates; the reset at
    // the end keeps it from leaking into later tests.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    putProduct("p1", 500);
    for (int i = 0; i < 12; ++i)
        putSale(sale("s" + std::to_string(i), 1 + i));
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Keyboard focus needs a real window, unlike the loading test. Declared before `host`, it
        // outlives the item placed in it.
        QQuickWindow window;
        window.resize(900, 700);
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
Loader { source: "qrc:/Ostrel/App/sales/SalesHistoryScreenView.qml" })",
                          QUrl(QStringLiteral("qrc:/historytest/Typing.qml")));
        std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(host) << component.errorString().toStdString();
        // The root is a bare Loader with no window of its own: without a visual parent it would
        // not be drawn, and without a size the view would not fill the window.
        host->setParentItem(window.contentItem());
        host->setSize(QSizeF(900, 700));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* screen = host->findChild<ostrel::SalesHistoryScreen*>();
        ASSERT_TRUE(screen);
        // The first load must be over before typing starts, so that the reloads below are the only
        // ones running.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->isLoading(); }));
        testsupport::drainEvents();
        const QString typed = "ada obi rice x";
        // The helper returns a description of what went wrong, empty on success. The callback
        // reloads at every key count divisible by three, so the list is rebuilt in the middle of a
        // word, and the query is compared afterwards to show that no key was lost.
        const std::string failure = testsupport::typeKeepingFocus(
            window, testsupport::findItem(host.get(), "searchField"), typed, [&](int keys) {
                if (keys % 3 == 0)
                    testsupport::await(screen->_loadData());
            });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(screen->searchQuery(), typed);
    }
    cloud::App::resetDefault();
}

}  // namespace
}  // namespace historytest
