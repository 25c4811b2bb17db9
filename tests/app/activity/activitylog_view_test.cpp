// The view offscreen: it loads without a QML warning, shows the cards, searches, opens the
// restore question and shows its empty pages. With OSTREL_SHOT_DIR set (under xvfb-run) it saves
// what it shows there.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "activitylog_fixture.h"
#include "activitylog_view_host.h"
#include "support/typing.h"

namespace {

// Does nothing unless the environment variable names a directory, so a normal run pays neither the
// wait nor the grab. The path is built from the directory, the name and ".png", so a repeated name
// overwrites the earlier picture.
void shoot(QQuickWindow& window, const char* name) {
    const QString dir = qEnvironmentVariable("OSTREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Gives layout and animations 300 ms of event processing, so the grab shows the settled page
    // and not a frame in between.
    testsupport::drainEvents(std::chrono::milliseconds(300));
    window.grabWindow().save(dir + "/" + name + ".png");
}

// Qt's message handler is a plain function pointer with no user data, so the list it fills must be
// reached through a global. It points at the running test's list and is null between tests.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Keeps warnings and anything more severe. Nothing is passed on to the previous handler, so a
    // failing check has to print the list itself.
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class ActivityLogViewTest : public activitylogtest::ActivityLogFixture {
protected:
    ActivityLogViewTest() {
        // The pointer is set before the handler goes in, so the first message already has a list
        // to land in. Messages raised while the base fixture is being constructed come earlier and
        // are not recorded.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~ActivityLogViewTest() override {
        // Runs before the members and the base fixture are destroyed: the handler is taken out
        // while the list still exists, and messages from the fixture's own teardown go to the
        // previous handler again.
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // Writes four records: a deletion that can be restored, a sale, a restock and a malformed one.
    // The tests rely on that count and on "Funke" appearing in a single record.
    void seedRecords() {
        deletedCustomer("k1", "Chinedu Okafor");
        auto sale = activitylogtest::record("transaction_created", "Funke Ade", "2025-03-06T14:30:00.000");
        sale.set("customerPhone", "08031234567");
        log("s1", std::move(sale));
        log("p1", activitylogtest::record("product_restocked", "Rice 50kg", "2025-03-05T08:15:00.000"));
        // Each value has the wrong shape: a number as action, an array as name and a timestamp
        // that is no date. The view must still make a card of it without a QML warning.
        log("odd", cloud::Map{{"action", 7}, {"entityName", cloud::Array{"a", "b"}}, {"timestamp", "soon"}});
    }
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ActivityLogViewTest, ShowsSearchesAndAsksWithoutWarnings) {
    seedRecords();
    member("owner");
    // The engine, window and host are declared in this order so that they are destroyed in
    // reverse: the hosted item goes first, then its window, and the engine last.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 800);
    QString errors;
    auto host = activitylogtest::createActivityLogHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = activitylogtest::screenOf(host.get());
    // A QML load problem shows up as recorded messages, so they are printed here as the likely
    // reason for a missing screen.
    ASSERT_TRUE(screen) << warnings.join("\n").toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(screen->cards().size(), 4);
    testsupport::drainEvents(std::chrono::milliseconds(50));
    auto* list = host->findChild<QQuickItem*>("activityList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->property("count").toInt(), 4);
    shoot(window, "activitylog_wide");

    // The same content is laid out again at less than half the width. A binding that breaks in the
    // narrow layout is caught by the warnings check at the end.
    window.resize(600, 800);
    shoot(window, "activitylog_narrow");

    auto* dialog = host->findChild<QObject*>("restoreDialog");
    ASSERT_TRUE(dialog);
    // The odd record's text "soon" sorts before the dates, so the deletion is second.
    ASSERT_TRUE(screen->cards().at(1).toMap()["canRestore"].toBool());
    screen->requestRestore(1);
    // In a Qt Quick popup, opened turns true after the enter transition and visible stays true
    // until the exit transition ends. Waiting on these two keeps the second request from
    // overlapping the first closing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->property("opened").toBool(); }));
    shoot(window, "activitylog_restore");
    screen->cancelRestore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->property("visible").toBool(); }));
    // It opens again after an answer.
    screen->requestRestore(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->property("opened").toBool(); }));
    screen->cancelRestore();

    // Lower case finds "Funke Ade", so one of the four cards stays. The next search matches none,
    // which must bring up the empty page in place of the list.
    screen->setSearchField("funke");
    testsupport::drainEvents();
    EXPECT_EQ(list->property("count").toInt(), 1);
    screen->setSearchField("nothing like this");
    testsupport::drainEvents();
    EXPECT_EQ(list->property("count").toInt(), 0);
    auto* empty = host->findChild<QQuickItem*>("emptyState");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    shoot(window, "activitylog_nomatch");
    screen->clearSearch();
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    // Covers the whole run, from loading and both widths to the dialog, the searches and the
    // reload, so it has to stay the last check.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Pulling the list down past its top reloads it, also when the list is shorter than the page.
TEST_F(ActivityLogViewTest, PullingDownReloads) {
    log("p1", activitylogtest::record("product_added", "Rice", "2025-03-05T08:15:00.000"));
    member("owner");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 700);
    QString errors;
    auto host = activitylogtest::createActivityLogHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    // The synthetic mouse events below need a window that is really shown; without this wait the
    // press could come before the view can take it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* screen = activitylogtest::screenOf(host.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    log("p2", activitylogtest::record("product_added", "Beans", "2025-03-06T08:15:00.000"));
    // The second record is written after the first load, and the counters are cleared so that a
    // query counted from here on comes from the pull and not from opening the screen.
    hooks().resetCounts();

    // Drags from y 250 in 20 steps of 15 pixels, 300 in all, and ends at y 550, still inside the
    // 700 pixel high window. Small steps 16 ms apart look like a real drag, where one jump might
    // not.
    QPoint at(450, 250);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    for (int step = 0; step < 20; ++step) {
        at.ry() += 15;
        QTest::mouseMove(&window, at, 16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 16);
    ASSERT_TRUE(testsupport::waitUntil([&] { return hooks().callCount("query") > 0; }));
    // A counted query only shows that a reload began; two records show that its result reached the
    // screen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->records().size() == 2; }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(ActivityLogViewTest, TheEmptyLogShowsItsPageWithoutWarnings) {
    member("owner");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 700);
    QString errors;
    auto host = activitylogtest::createActivityLogHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = activitylogtest::screenOf(host.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    testsupport::drainEvents();
    EXPECT_EQ(screen->emptyText(), "No activity recorded yet.");
    shoot(window, "activitylog_empty");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// Typing into the search field goes on uninterrupted while the list narrows, empties and
// reloads under it: every key lands and the field keeps the keyboard.
TEST_F(ActivityLogViewTest, TypingInTheSearchKeepsTheFocusThroughReloads) {
    // The 30 records go round these five names, so each name gets six. The final check for six
    // Okonkwo cards depends on this.
    const char* names[] = {"Adaeze Okonkwo", "Adaeze Obi", "Ada Nwosu", "Bola Ade", "Adamu Sani"};
    for (int i = 0; i < 30; ++i) {
        // Days run from 01 to 28 and start again, so record 28 is on day 01 and record 29 on day
        // 02. The zero padding keeps every timestamp a valid date of equal length.
        const QString day = QString("2025-03-%1T08:15:00.000").arg(1 + i % 28, 2, 10, QChar('0'));
        log("r" + std::to_string(i),
            activitylogtest::record("product_added", names[i % 5], day.toStdString()));
    }
    member("owner");
    // The first load waits while the user starts typing: its end must not take the keyboard.
    auto firstLoad = hooks().deferNext("query", "companies/c1/activityLogs");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 700);
    QString errors;
    auto host = activitylogtest::createActivityLogHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* screen = activitylogtest::screenOf(host.get());
    ASSERT_TRUE(screen);
    testsupport::drainEvents(std::chrono::milliseconds(50));
    // Confirms that the held query really keeps the first load open; otherwise the typing below
    // would not overlap with it.
    ASSERT_TRUE(screen->loading());
    auto* field = host->findChild<QQuickItem*>("searchField");
    ASSERT_TRUE(field);
    ASSERT_EQ(testsupport::typeKeepingFocus(window, field, "ada"), "");
    firstLoad.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    testsupport::drainEvents();
    ASSERT_TRUE(field->hasActiveFocus()) << "the first load took the keyboard";

    // Narrows to the Okonkwo records, then to none; every other key a reload runs.
    const QString typed = "adaeze okonkwox";
    // The field already holds "ada", so the remaining keys are sent from the fourth letter on. The
    // helper returns an empty string when nothing went wrong.
    const std::string failure =
        testsupport::typeKeepingFocus(window, field, typed.mid(3), [&](int keys) {
            if (keys % 2 == 0) {
                screen->refresh();
                // A failed ASSERT here leaves the lambda and not the test, which is why the lambda
                // returns nothing. The wait makes the reload finish before the next key.
                ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
            }
        });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(screen->searchField(), typed);
    EXPECT_EQ(screen->cards().size(), 0);
    // Back out to the Okonkwo records: the list fills again under the field.
    QTest::keyClick(&window, Qt::Key_Backspace);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 6; }));
    testsupport::drainEvents();
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
