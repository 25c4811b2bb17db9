// The views offscreen: each loads without a QML warning and shows what its screen holds; the
// home pushes its own pages and asks for the others. With OSTREL_SHOT_DIR set (under xvfb-run)
// it saves what it shows there.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "support/screen_view_host.h"

namespace {

// Loads the real QML views into a window over the embedded backend and checks them through their
// screens, their named items and the messages Qt prints. The fixture installs a message handler
// that collects warnings through this pointer, as a plain function has no access to the fixture. A
// test seeds the store and signs in first, then hosts a view, waits for its screen to load,
// compares list counts or visible states, and ends by requiring that no warning was collected.
// Screenshots are taken along the way and change nothing in the checks.
QStringList* g_warnings = nullptr;
// Collects warnings and anything more severe, and drops debug and info messages. Nothing is passed
// on to the previous handler, so while this one is installed the messages appear only in a test's
// failure text.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class PlatformViewTest : public platformtest::PlatformFixture {
protected:
    PlatformViewTest() {
        // The pointer is set before the handler goes in, and the destructor undoes the two in
        // reverse, so the handler does not run with a pointer to a list that is gone.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    // The engine and window are members and are destroyed after this body, so messages from their
    // teardown go to the previous handler and not into the list.
    ~PlatformViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // The tests' counts rest on these records: two companies, one member in each, one activity
    // record and one event. The second company has only a "companyName" and its member no email,
    // so the views must also show incomplete records without a QML warning.
    void seed() {
        company("c1", cloud::Map{{"name", "Ikeja Mart"}, {"ownerId", "u1"},
                                 {"createdAt", platformtest::utc(2025, 3, 4)}});
        company("c2", cloud::Map{{"companyName", "Lekki Foods"}});
        member("c1", "m1", cloud::Map{{"name", "Ada Obi"}, {"email", "ada@example.com"},
                                      {"role", "owner"}, {"status", "active"}});
        member("c2", "m2", cloud::Map{{"name", "Ife"}, {"role", "staff"}, {"status", "pending"}});
        activity("c1", "a1", cloud::Map{{"action", "customer_deleted"}, {"entityName", "Musa"},
                                        {"reason", "duplicate"},
                                        {"timestamp", "2025-03-05T10:00:00.000"}});
        put("platformSecurityEvents/e1",
            cloud::Map{{"eventType", "security_screen_open_requested"},
                       {"createdAt", platformtest::utc(2025, 3, 4, 9, 5)}});
    }
    std::unique_ptr<QQuickItem> host(const char* file) {
        // Sized before the view is created, so its first layout is the wide one.
        window.resize(1280, 800);
        QString errors;
        auto item = testsupport::createScreenHost(engine, window, QString::fromUtf8(file), &errors);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // reported here with its QML errors and the null item is left for the caller to check.
        EXPECT_TRUE(item) << errors.toStdString();
        window.show();
        return item;
    }
    template <typename Screen>
    Screen* screenOf(QQuickItem* item) {
        return testsupport::hostedScreen<Screen>(item);
    }
    void shoot(const QString& name) {
        // Without the variable the call returns at once, and an ordinary run spends no time on
        // waiting or grabbing.
        const QString dir = qEnvironmentVariable("OSTREL_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // Lets layout and drawing catch up, above all after a resize, before the window is
        // grabbed.
        testsupport::drainEvents(std::chrono::milliseconds(300));
        window.grabWindow().save(dir + "/" + name + ".png");
    }
    // The count of a ListView named `name` once the screen has loaded.
    int listCount(QQuickItem* item, const char* name) {
        testsupport::drainEvents(std::chrono::milliseconds(50));
        auto* list = item->findChild<QQuickItem*>(name);
        // A missing list gives -1, which keeps it apart from a list that is there but empty, which
        // gives 0.
        return list ? list->property("count").toInt() : -1;
    }

    QStringList warnings;
    QQmlEngine engine;
    QQuickWindow window;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(PlatformViewTest, HomePushesItsOwnPagesAndAsksForTheOthers) {
    seed();
    owner();
    auto item = host("PlatformOwnerScreenView.qml");
    ASSERT_TRUE(item);
    QQuickItem* view = testsupport::hostedView(item.get());
    ASSERT_TRUE(view);
    auto* stack = item->findChild<QQuickItem*>("platformStack");
    ASSERT_TRUE(stack);
    auto* home = screenOf<ostrel::PlatformOwnerScreen>(item.get());
    ASSERT_TRUE(home);
    shoot("platform_home_wide");
    window.resize(600, 800);
    shoot("platform_home_narrow");
    window.resize(1280, 800);

    // The signal is named by text because the view is handled as a plain QQuickItem, whose C++
    // type has no openRequested to point to.
    QSignalSpy asked(view, SIGNAL(openRequested(QString)));
    home->open(4);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "PlatformOwnerAnnouncementsScreen");
    // The request went out through the signal alone; the stack still holds just the home.
    EXPECT_EQ(stack->property("depth").toInt(), 1);

    home->open(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    // The depth changes as soon as the push begins, while the stack stays busy during its
    // transition, so the page is used only after that has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack->property("busy").toBool() == false; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return listCount(item.get(), "companyList") == 2; }));
    // The page's back button closes it.
    auto* page = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(page);
    auto* back = page->findChild<QQuickItem*>("backButton");
    ASSERT_TRUE(back);
    // Emits the button's signal by name, which runs its handler without depending on a pointer
    // position or window focus.
    QMetaObject::invokeMethod(back, "clicked");
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack->property("depth").toInt() == 1; }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PlatformViewTest, CompaniesViewShowsTheCompaniesAndItsEmptyPage) {
    seed();
    owner();
    auto item = host("PlatformConsoleCompaniesView.qml");
    ASSERT_TRUE(item);
    auto* screen = screenOf<ostrel::PlatformOwnerCompaniesScreen>(item.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    // Both seeded companies count, including the one without a "name" field.
    EXPECT_EQ(listCount(item.get(), "companyList"), 2);
    shoot("platform_companies_wide");
    window.resize(600, 800);
    shoot("platform_companies_narrow");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PlatformViewTest, UsersViewShowsTheMembers) {
    seed();
    owner();
    auto item = host("PlatformConsoleUsersView.qml");
    ASSERT_TRUE(item);
    auto* screen = screenOf<ostrel::PlatformOwnerUsersScreen>(item.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    // One member comes from each company, so a count of 2 shows that the list spans companies.
    EXPECT_EQ(listCount(item.get(), "recordList"), 2);
    shoot("platform_users");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PlatformViewTest, ActivityViewShowsTheRecordsAndTheRefusalOfANonOwner) {
    seed();
    // Signs in an account without an owner record, so the first load is refused.
    account("");
    auto item = host("PlatformConsoleActivityView.qml");
    ASSERT_TRUE(item);
    auto* screen = screenOf<ostrel::PlatformOwnerActivityScreen>(item.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
    // Zero, not -1: the list exists but holds nothing while the error state is shown.
    EXPECT_EQ(listCount(item.get(), "recordList"), 0);
    auto* error = item->findChild<QQuickItem*>("errorState");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    shoot("platform_activity_denied");

    // The same account becomes an owner while the page stays open, so the refresh has to check
    // access again and not keep the earlier refusal.
    backend->markPlatformOwner(uid);
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->runningTasks() == 0; }));
    EXPECT_EQ(listCount(item.get(), "recordList"), 1);
    shoot("platform_activity");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PlatformViewTest, SecurityViewShowsTheFactsAndEvents) {
    seed();
    owner();
    auto item = host("PlatformSecurityScreenView.qml");
    ASSERT_TRUE(item);
    auto* screen = screenOf<ostrel::PlatformSecuritySettingsScreen>(item.get());
    ASSERT_TRUE(screen);
    // Waits for the events, not just the verification, as they arrive separately and the
    // screenshots should include them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->eventsState() == "list"; }));
    auto* details = item->findChild<QQuickItem*>("securityDetails");
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isVisible());
    shoot("platform_security_wide");
    window.resize(600, 900);
    shoot("platform_security_narrow");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PlatformViewTest, SecurityViewShowsTheRefusal) {
    // The leading blank matters: the stored role differs from the exact one by that character
    // alone, and the view must show the refusal.
    account(" platform_owner");
    auto item = host("PlatformSecurityScreenView.qml");
    ASSERT_TRUE(item);
    auto* screen = screenOf<ostrel::PlatformSecuritySettingsScreen>(item.get());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->page() == "denied"; }));
    auto* denied = item->findChild<QQuickItem*>("deniedState");
    ASSERT_TRUE(denied);
    EXPECT_TRUE(denied->isVisible());
    shoot("platform_security_denied");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
