// Every view of the platform notices loads offscreen without a QML warning and shows its
// screen's state; the panels take no room when there is nothing to show.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "announcements_fixture.h"
#include "console/platform_announcements_screen.h"
#include "console/platform_configuration_screen.h"
#include "shell/announcement_panels.h"
#include "support/screen_view_host.h"

namespace {

// Points at the running test's list. A Qt message handler is a plain function and cannot carry
// state of its own, so the list has to be reached through a global.
QStringList* g_warnings = nullptr;
// Keeps warnings and anything graver, and drops debug and info output. Nothing is passed on to the
// earlier handler, so the texts are seen only through the list, which each test prints when it is
// not empty.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

// Hosts one QML view in a real window and records what Qt complains about meanwhile. The store is
// filled before load() is called, and the list is checked once the events have been drained.
class ViewTest : public announcementstest::NoticesFixture {
protected:
    // The members are already built when this body runs, so messages from creating the engine or
    // the window are not recorded.
    ViewTest() {
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
        window.resize(1000, 760);
    }
    // The order matters. The view goes first, while engine, window and handler are still there;
    // then the old handler returns, and only then is the pointer cleared. After that no message
    // can reach the list that is about to be destroyed.
    ~ViewTest() override {
        host.reset();
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    QQuickItem* load(const QString& file) {
        QString errors;
        host = testsupport::createScreenHost(engine, window, file, &errors);
        // An EXPECT, because the fatal ASSERT forms cannot be used in a function that returns a
        // value. A failed load therefore gives null, and the callers assert on it before going on.
        EXPECT_TRUE(host) << errors.toStdString();
        window.show();
        return host ? testsupport::hostedView(host.get()) : nullptr;
    }
    // Two notices and an active maintenance message: enough for two cards on the page and for both
    // panels to have something to show.
    void seedNotices() {
        seedAnnouncement("a1", "Published one", "published", 1'765'000'000'000);
        seedAnnouncement("a2", "Draft one", "draft");
        put("platformMaintenance/status", {{"enabled", true}, {"message", "Upgrade tonight"}});
    }

    QStringList warnings;
    // Declared before the window and the host, and so destroyed after them: QML items must not
    // outlive the engine that made them.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;

private:
    QtMessageHandler m_previous = nullptr;
};

// Opens and closes each dialog in turn. Most of its worth lies in the last line, since a broken
// binding shows itself as a warning and not as an exception.
TEST_F(ViewTest, AnnouncementsPageListsAndOpensItsDialogs) {
    platformOwner();
    seedNotices();
    QQuickItem* view = load("PlatformAnnouncementsScreenView.qml");
    ASSERT_TRUE(view);
    auto* screen = testsupport::hostedScreen<ostrel::PlatformOwnerAnnouncementsScreen>(host.get());
    ASSERT_TRUE(screen);
    // The page lists the draft as well as the published notice, hence two cards.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 2; }));
    // The cards are in the model by now, but their delegates still need the event loop to be
    // built. Warnings from their bindings appear only then.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    screen->_createAnnouncement();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    // Submits blank texts, so that the dialog is also run through a refused submit before it is
    // cancelled.
    screen->submitDialog("", "");
    testsupport::drainEvents(std::chrono::milliseconds(50));
    screen->cancelDialog();
    screen->_editAnnouncement("a1");
    testsupport::drainEvents(std::chrono::milliseconds(100));
    screen->cancelDialog();
    screen->_deleteAnnouncement("a1");
    testsupport::drainEvents(std::chrono::milliseconds(100));
    screen->cancelDelete();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(ViewTest, AnnouncementsPageEmpty) {
    platformOwner();
    ASSERT_TRUE(load("PlatformAnnouncementsScreenView.qml"));
    auto* screen = testsupport::hostedScreen<ostrel::PlatformOwnerAnnouncementsScreen>(host.get());
    ASSERT_TRUE(screen);
    // Waits for the state that follows the load, so the check for warnings covers the empty page
    // and not just its loading phase.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->listState() == "empty"; }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(ViewTest, ConfigurationPageAndItsPicker) {
    platformOwner();
    seedNotices();
    ASSERT_TRUE(load("PlatformConfigurationScreenView.qml"));
    auto* screen = testsupport::hostedScreen<ostrel::PlatformConfigurationScreen>(host.get());
    ASSERT_TRUE(screen);
    // Settings and maintenance load separately and may end in either order, so both flags are
    // awaited.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !screen->settingsLoading() && !screen->maintenanceLoading(); }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    screen->_selectMaintenanceReturnTime();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    // Confirms the date the picker itself proposes, so only the time is the test's choice.
    screen->confirmReturnTime(screen->pickerDate(), 23, 59);
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(screen->hasReturnTime());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

struct PanelCase {
    const char* file;
    bool seeded;
};

class PanelViewTest : public ViewTest, public ::testing::WithParamInterface<PanelCase> {};

// An unseeded panel must have no height and be invisible, or it would leave a gap in the layout
// around it.
TEST_P(PanelViewTest, PanelTakesRoomOnlyWithSomethingToShow) {
    if (GetParam().seeded)
        seedNotices();
    QQuickItem* view = load(GetParam().file);
    ASSERT_TRUE(view);
    // A fixed drain instead of a wait on a condition: in the unseeded cases nothing changes that
    // could be waited for.
    testsupport::drainEvents(std::chrono::milliseconds(150));
    EXPECT_EQ(view->implicitHeight() > 0, GetParam().seeded);
    EXPECT_EQ(view->isVisible(), GetParam().seeded);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelViewTest,
                         ::testing::Values(PanelCase{"AnnouncementsPanelView.qml", true},
                                           PanelCase{"AnnouncementsPanelView.qml", false},
                                           PanelCase{"MaintenanceNoticePanelView.qml", true},
                                           PanelCase{"MaintenanceNoticePanelView.qml", false}));

}  // namespace
