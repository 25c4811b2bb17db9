// The platform owner's announcements page: the dialog's checks, each operation's effect and
// message, the failure paths and a page closed while its write runs.
#include <gtest/gtest.h>

#include "announcements_fixture.h"
#include "console/platform_announcements_screen.h"

using announcementstest::NoticesFixture;
using ostrel::PlatformOwnerAnnouncementsScreen;
using Screen = PlatformOwnerAnnouncementsScreen;

namespace {

class AnnouncementsScreenTest : public NoticesFixture {
protected:
    // A page whose first query result has arrived.
    std::unique_ptr<Screen> open() {
        auto screen = std::make_unique<Screen>(newService());
        // Leaving "waiting" is enough, so a failed query also ends the wait; the query error test
        // relies on that.
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->listState() != "waiting"; }));
        return screen;
    }
    // Looks a card up by title, so tests do not depend on list order. An unknown title gives an
    // empty map, and the label checks that follow then fail.
    static QVariantMap cardTitled(const Screen& screen, const QString& title) {
        for (const QVariant& card : screen.cards())
            if (card.toMap()["title"] == title)
                return card.toMap();
        return {};
    }
    // Needed besides settle: the write's task may be finished before the live query has delivered
    // the new list.
    static void waitForCards(const Screen& screen, int n) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.cards().size() == n; }))
            << "cards: " << screen.cards().size();
    }
};

TEST_F(AnnouncementsScreenTest, CreatesDraftAndPublishedWithTheirMessages) {
    platformOwner();
    auto screen = open();
    EXPECT_EQ(screen->listState(), "empty");

    screen->_createAnnouncement();
    EXPECT_EQ(screen->dialog()["heading"], "Create Announcement");
    // The padding must be gone from the stored title, since the card is looked up below as
    // "First".
    EXPECT_TRUE(screen->submitDialog("  First  ", " Body ", "draft"));
    settle(*screen);
    screen->_createAnnouncement();
    EXPECT_TRUE(screen->submitDialog("Second", "Body", "published"));
    // Settling between the two operations keeps their messages in a known order for the exact
    // comparison below.
    settle(*screen);
    waitForCards(*screen, 2);

    EXPECT_EQ(shown, QStringList({Screen::kDraftCreated, Screen::kPublishedCreated}));
    EXPECT_EQ(screen->heading(), "2 announcement(s)");
    const QVariantMap draft = cardTitled(*screen, "First");
    EXPECT_EQ(draft["statusLabel"], "DRAFT");
    EXPECT_EQ(draft["publishedLine"], "");
    EXPECT_EQ(draft["statusAction"], "Publish");
    const QVariantMap live = cardTitled(*screen, "Second");
    EXPECT_EQ(live["statusLabel"], "PUBLISHED");
    EXPECT_TRUE(live["publishedLine"].toString().startsWith("Published: "));
    EXPECT_EQ(live["statusAction"], "Unpublish");
    EXPECT_FALSE(screen->busy());
}

TEST_F(AnnouncementsScreenTest, BlankFieldsKeepTheDialogOpenAndWriteNothing) {
    platformOwner();
    auto screen = open();
    screen->_createAnnouncement();
    // Both fields are reported in one go: three spaces count as blank just like the empty text,
    // and asking for "published" does not get round the check.
    EXPECT_FALSE(screen->submitDialog("   ", "", "published"));
    const QVariantMap dialog = screen->dialog();
    EXPECT_TRUE(dialog["open"].toBool());
    EXPECT_EQ(dialog["titleError"], "Please enter an announcement title.");
    EXPECT_EQ(dialog["messageError"], "Please enter an announcement message.");
    // Gives a write started by mistake time to land before the collection is counted.
    settle(*screen);
    EXPECT_EQ(count("platformAnnouncements"), 0u);
    screen->cancelDialog();
    EXPECT_FALSE(screen->dialog()["open"].toBool());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(AnnouncementsScreenTest, EditKeepsStatusAndPublicationTime) {
    platformOwner();
    // The publication time is 500 seconds after the default creation time, so a mix-up of the two,
    // or a fresh timestamp, would show in the comparison below.
    seedAnnouncement("a1", "Old", "published", 1'700'000'500'000);
    auto screen = open();
    screen->_editAnnouncement("a1");
    const QVariantMap dialog = screen->dialog();
    EXPECT_EQ(dialog["heading"], "Edit Announcement");
    EXPECT_EQ(dialog["title"], "Old");
    EXPECT_EQ(dialog["status"], "published");
    // "Save Changes" passes no status: the stored one stays.
    EXPECT_TRUE(screen->submitDialog("New", "Text"));
    settle(*screen);
    const cloud::Map stored = read("platformAnnouncements/a1");
    EXPECT_EQ(stored.get("title").asString(), "New");
    EXPECT_EQ(stored.get("status").asString(), "published");
    // Milliseconds times 1000 gives the stored microseconds: 1'700'000'500'000 becomes
    // 1'700'000'500'000'000.
    EXPECT_EQ(stored.get("publishedAt").asTimestamp().micros, 1'700'000'500'000'000);
    EXPECT_EQ(shown, QStringList({Screen::kUpdated}));
}

TEST_F(AnnouncementsScreenTest, StatusChangesAndDeletionWithConfirmation) {
    platformOwner();
    seedAnnouncement("a1", "One", "draft");
    auto screen = open();
    screen->_changeStatus("a1", "published");
    settle(*screen);
    // Publishing sets the time and unpublishing resets it to null, so a withdrawn notice keeps no
    // old date.
    EXPECT_TRUE(read("platformAnnouncements/a1").get("publishedAt").isTimestamp());
    screen->_changeStatus("a1", "draft");
    settle(*screen);
    EXPECT_TRUE(read("platformAnnouncements/a1").get("publishedAt").isNull());

    screen->_deleteAnnouncement("a1");
    EXPECT_TRUE(screen->deleteConfirmationOpen());
    // Cancelling must leave the document and raise no message. The final list of messages confirms
    // it by holding a single kDeleted.
    screen->cancelDelete();
    settle(*screen);
    EXPECT_TRUE(exists("platformAnnouncements/a1"));
    screen->_deleteAnnouncement("a1");
    screen->confirmDelete();
    settle(*screen);
    EXPECT_FALSE(exists("platformAnnouncements/a1"));
    EXPECT_EQ(shown, QStringList({Screen::kPublished, Screen::kUnpublished, Screen::kDeleted}));
    // The list empties through the live query, which may arrive after the deletion's own task has
    // ended, hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return screen->listState() == "empty"; }));
}

// One write operation: act drives the page up to its commit, and prefix is how the reported
// message must begin.
struct FailureCase {
    const char* name;
    std::function<void(Screen&)> act;
    const char* prefix;
};

class AnnouncementsFailureTest : public AnnouncementsScreenTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// Each failed write names itself, carries the error and leaves the page idle.
TEST_P(AnnouncementsFailureTest, FailedWriteIsReportedAndThePageIdles) {
    platformOwner();
    seedAnnouncement("a1", "One", "draft");
    auto screen = open();
    // Armed after seeding and opening, so the commit that fails is the one act triggers.
    hooks().failNext("commit", cloud::Exception("unavailable", "The store is offline."));
    GetParam().act(*screen);
    settle(*screen);
    ASSERT_EQ(shown.size(), 1);
    // The prefix tells which operation failed and the rest carries the store's own text, so both
    // parts are checked.
    EXPECT_TRUE(shown[0].startsWith(GetParam().prefix)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("The store is offline.")) << shown[0].toStdString();
    EXPECT_FALSE(screen->busy());
    // One check for all four operations: a create would make the count 2, a delete would make it
    // 0, and an edit would change the title to "T".
    EXPECT_EQ(count("platformAnnouncements"), 1u);
    EXPECT_EQ(read("platformAnnouncements/a1").get("title").asString(), "One");
}

INSTANTIATE_TEST_SUITE_P(
    Writes, AnnouncementsFailureTest,
    ::testing::Values(
        FailureCase{"create",
                    [](Screen& s) {
                        s._createAnnouncement();
                        s.submitDialog("T", "M", "published");
                    },
                    Screen::kCreateFailed},
        FailureCase{"edit",
                    [](Screen& s) {
                        s._editAnnouncement("a1");
                        s.submitDialog("T", "M");
                    },
                    Screen::kUpdateFailed},
        FailureCase{"status", [](Screen& s) { s._changeStatus("a1", "published"); },
                    Screen::kStatusFailed},
        FailureCase{"delete",
                    [](Screen& s) {
                        s._deleteAnnouncement("a1");
                        s.confirmDelete();
                    },
                    Screen::kDeleteFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnnouncementsScreenTest, CompanyAccountIsRefusedWithItsOwnMessage) {
    companyOwner();
    auto screen = open();
    screen->_createAnnouncement();
    // The fields are valid, so the dialog's own checks do not stop this; the refusal comes from
    // the operation itself.
    screen->submitDialog("T", "M", "published");
    settle(*screen);
    ASSERT_EQ(shown.size(), 1);
    // The full text is the operation's prefix, the error code in square brackets, a space and then
    // the reason.
    EXPECT_EQ(shown[0], QString(Screen::kCreateFailed) + "[permission-denied] " +
                            ostrel::announcements::kNotPlatformOwner)
        << shown[0].toStdString();
    EXPECT_EQ(count("platformAnnouncements"), 0u);
}

TEST_F(AnnouncementsScreenTest, SignedOutStopsBeforeWriting) {
    platformOwner();
    seedAnnouncement("a1", "One", "draft");
    auto screen = open();
    // Signed out after the page has loaded, so the operations start from a working page and must
    // check the account themselves.
    signOut();
    screen->_createAnnouncement();
    screen->submitDialog("T", "M", "draft");
    screen->_changeStatus("a1", "published");
    settle(*screen);
    // Both attempts report separately, so the same text appears twice, and neither a new document
    // nor a publication time is written.
    EXPECT_EQ(shown, QStringList({Screen::kSignInAgain, Screen::kSignInAgain}));
    EXPECT_EQ(count("platformAnnouncements"), 1u);
    EXPECT_TRUE(read("platformAnnouncements/a1").get("publishedAt").isNull());
}

TEST_F(AnnouncementsScreenTest, ClosedPageLetsTheWriteFinishAndSaysNothing) {
    platformOwner();
    auto screen = open();
    // Holds the next commit back, so the page can be destroyed at a known point in the middle of
    // its write.
    auto deferred = hooks().deferNext("commit");
    screen->_createAnnouncement();
    screen->submitDialog("Later", "Body", "published");
    // Without this wait the page could be closed before the write had started, and the test would
    // not cover a running one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    EXPECT_TRUE(screen->busy());
    screen.reset();
    deferred.release();
    // The screen is gone and has no task count left to ask, so a fixed time is allowed for the
    // write to finish and for a stray message to appear.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(count("platformAnnouncements"), 1u);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(AnnouncementsScreenTest, QueryErrorReplacesTheList) {
    platformOwner();
    // Set before the page opens, so its very first query fails and there is no earlier list to
    // fall back on.
    hooks().setOffline(true);
    auto screen = open();
    EXPECT_EQ(screen->listState(), "error");
    EXPECT_TRUE(screen->loadError().contains("offline")) << screen->loadError().toStdString();
    EXPECT_TRUE(screen->cards().isEmpty());
}

// Needs no fixture: the card is built from a hand-made snapshot without a store. The only field is
// an unresolved server timestamp, so the title falls back to "Untitled", the status to draft and
// the date to "Date pending".
TEST(AnnouncementCard, PendingTimesAndMissingFields) {
    cloud::DocumentSnapshot pending(
        nullptr, cloud::DocumentData{cloud::ResourcePath::fromString("platformAnnouncements/x"), true,
                                     cloud::Map{{"createdAt", cloud::Value::serverTimestamp()}}});
    const QVariantMap card = Screen::_cardOf(pending);
    EXPECT_EQ(card["title"], "Untitled");
    EXPECT_EQ(card["message"], "");
    EXPECT_EQ(card["statusLabel"], "DRAFT");
    EXPECT_EQ(card["createdLine"], "Created: Date pending");
    // Single-digit values show the format: day and month stay unpadded, hour and minute get two
    // digits. Starting from local time keeps the result the same in every time zone.
    const QDateTime local(QDate(2025, 7, 3), QTime(9, 5));
    EXPECT_EQ(ostrel::announcements::cardTime(
                  cloud::Value(ostrel::announcements::timestampOf(local))),
              "3/7/2025 09:05");
    EXPECT_EQ(ostrel::announcements::cardTime(cloud::Value::serverTimestamp()), "Date pending");
}

}  // namespace
