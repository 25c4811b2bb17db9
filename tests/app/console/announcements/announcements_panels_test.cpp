// What the home page's panels show for each state of the stored notices, and that they follow
// changes live and hide on a failing query.
#include <gtest/gtest.h>

#include "announcements_fixture.h"
#include "shell/announcement_panels.h"

using announcementstest::NoticesFixture;
using ostrel::GlobalAnnouncementsPanel;
using ostrel::MaintenanceNoticePanel;

namespace {

// One day in milliseconds: 24 * 60 * 60 * 1000. It spaces seeded notices so that their order is
// unambiguous.
constexpr long long kDay = 86'400'000;
constexpr long long kBase = 1'750'000'000'000;

QStringList titles(const GlobalAnnouncementsPanel& panel) {
    QStringList out;
    for (const QVariant& row : panel.announcements())
        out << row.toMap()["title"].toString();
    return out;
}

// One stored state and the titles expected from it, in display order. The seed takes the base
// fixture because the test class below needs this struct as its parameter type and so comes later.
struct AnnouncementState {
    const char* name;
    std::function<void(NoticesFixture&)> seed;
    QStringList titles;
};

// The using declaration makes the protected helper public, so the seed lambdas outside the class
// can call it. Their downcasts hold because this suite's own test is what runs them.
class AnnouncementsPanelTest : public NoticesFixture,
                               public ::testing::WithParamInterface<AnnouncementState> {
public:
    using NoticesFixture::seedAnnouncement;
};

TEST_P(AnnouncementsPanelTest, ShowsPublishedNewestFirst) {
    GetParam().seed(*this);
    GlobalAnnouncementsPanel panel(newService());
    // A fixed wait rather than a condition: for the states that expect no titles, a condition
    // would already be true before the first query result arrives.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(titles(panel), GetParam().titles);
    EXPECT_EQ(panel.shown(), !GetParam().titles.isEmpty());
}

// Each state is seeded before the panel exists, so these cases check the first result; following
// later changes is tested separately below.
INSTANTIATE_TEST_SUITE_P(
    States, AnnouncementsPanelTest,
    ::testing::Values(
        AnnouncementState{"none", [](NoticesFixture&) {}, {}},
        AnnouncementState{"draftOnly",
                          [](NoticesFixture& f) {
                              static_cast<AnnouncementsPanelTest&>(f).seedAnnouncement("d", "Draft",
                                                                                      "draft");
                          },
                          {}},
        AnnouncementState{"sixPublished",
                          [](NoticesFixture& f) {
                              auto& t = static_cast<AnnouncementsPanelTest&>(f);
                              // Publication times run from kBase + 1 day for P1 to kBase + 6 days
                              // for P6. The panel keeps the five newest, so P1 drops out, and the
                              // draft takes no place among them.
                              for (int i = 1; i <= 6; ++i)
                                  t.seedAnnouncement("p" + std::to_string(i),
                                                     "P" + std::to_string(i), "published",
                                                     kBase + i * kDay);
                              t.seedAnnouncement("d", "Draft", "draft");
                          },
                          {"P6", "P5", "P4", "P3", "P2"}},
        // Not yet confirmed by the store: after the dated ones.
        AnnouncementState{"pendingTimeLast",
                          [](NoticesFixture& f) {
                              auto& t = static_cast<AnnouncementsPanelTest&>(f);
                              // No time is passed, so publishedAt is stored as null although the
                              // status is published. It is seeded first, so coming last cannot be
                              // due to insertion order.
                              t.seedAnnouncement("a", "Pending", "published");
                              t.seedAnnouncement("b", "Dated", "published", kBase);
                          },
                          {"Dated", "Pending"}},
        // The status is compared exactly, as the query does.
        AnnouncementState{"otherStatusText",
                          [](NoticesFixture& f) {
                              // Capital P and a valid time: the status text is the one thing that
                              // keeps this notice out.
                              static_cast<AnnouncementsPanelTest&>(f).seedAnnouncement(
                                  "x", "Caps", "Published", kBase);
                          },
                          {}}),
    [](const auto& info) { return std::string(info.param.name); });

class PanelsTest : public NoticesFixture {};

TEST_F(PanelsTest, PublishedLineOnlyWithAConfirmedTime) {
    seedAnnouncement("a", "Pending", "published");
    seedAnnouncement("b", "Dated", "published", kBase);
    GlobalAnnouncementsPanel panel(newService());
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel.announcements().size() == 2; }));
    // Formatted in local time like the panel's line, so the expectation holds in whatever time
    // zone the test runs.
    const QString expected =
        "Published: " + QDateTime::fromMSecsSinceEpoch(kBase).toLocalTime().toString("dd/MM/yyyy");
    EXPECT_EQ(panel.announcements()[0].toMap()["publishedLine"], expected);
    // The undated notice is still listed, with an empty line instead of a placeholder date.
    EXPECT_EQ(panel.announcements()[1].toMap()["publishedLine"], "");
    EXPECT_EQ(panel.announcements()[0].toMap()["message"], "About Dated");
}

TEST_F(PanelsTest, FollowsUnpublishingAndDisappearsWithTheLast) {
    platformOwner();
    seedAnnouncement("a", "Only", "published", kBase);
    GlobalAnnouncementsPanel panel(newService());
    // The panel must be showing before the change; otherwise the later wait for it to hide could
    // succeed before anything was loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel.shown(); }));
    // Goes through the real status operation with the owner's uid, and the panel is never told: it
    // has to notice through its own query.
    testsupport::await(ostrel::announcements::changeAnnouncementStatus(db, uid, "a", "draft"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !panel.shown(); }));
    EXPECT_TRUE(panel.announcements().isEmpty());
}

TEST_F(PanelsTest, FailingQueriesHideBothPanels) {
    seedAnnouncement("a", "Only", "published", kBase);
    put("platformMaintenance/status", {{"enabled", true}, {"message", "Down"}});
    // Switched off after seeding, so both documents exist and would be shown if the queries
    // worked. Hiding is then due to the failure.
    hooks().setOffline(true);
    GlobalAnnouncementsPanel announcements(newService());
    MaintenanceNoticePanel maintenance(newService());
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_FALSE(announcements.shown());
    EXPECT_FALSE(maintenance.shown());
    // The failure stays silent too: no transient message is raised for it.
    EXPECT_TRUE(shown.isEmpty());
}

// One state of the maintenance document. With present false nothing is written and data is
// ignored. The expected message also decides visibility: an empty one means the panel must be
// hidden.
struct NoticeState {
    const char* name;
    bool present;
    cloud::Map data;
    QString message;     // "" when nothing is shown
    bool withReturn;
};

class MaintenancePanelTest : public NoticesFixture,
                             public ::testing::WithParamInterface<NoticeState> {};

constexpr long long kReturnMs = 1'760'000'000'000;

TEST_P(MaintenancePanelTest, ShowsOnlyAnEnabledNoticeWithAMessage) {
    if (GetParam().present)
        put("platformMaintenance/status", GetParam().data);
    MaintenanceNoticePanel panel(newService());
    testsupport::drainEvents(std::chrono::milliseconds(50));
    // Visibility is derived from the expected text, so a case cannot ask for a hidden panel that
    // still has a message.
    EXPECT_EQ(panel.shown(), !GetParam().message.isEmpty());
    EXPECT_EQ(panel.message(), GetParam().message);
    // An empty expectation also checks that no return line appears when the document has no
    // expectedReturnAt.
    const QString expected =
        GetParam().withReturn
            ? "Expected return: " + QDateTime::fromMSecsSinceEpoch(kReturnMs)
                                        .toLocalTime()
                                        .toString("dd/MM/yyyy 'at' HH:mm")
            : QString();
    EXPECT_EQ(panel.returnLine(), expected);
}

// A notice shows when enabled is the boolean true and the message is not blank after trimming: "
// Upgrade  " becomes "Upgrade", while three spaces count as no message. The text "true" and the
// number 1 do not switch it on.
INSTANTIATE_TEST_SUITE_P(
    States, MaintenancePanelTest,
    ::testing::Values(
        NoticeState{"missing", false, {}, "", false},
        NoticeState{"emptyDocument", true, {}, "", false},
        NoticeState{"off", true, {{"enabled", false}, {"message", "Upgrade"}}, "", false},
        NoticeState{"on", true, {{"enabled", true}, {"message", "  Upgrade  "}}, "Upgrade", false},
        NoticeState{"onWithReturn", true,
                    {{"enabled", true},
                     {"message", "Upgrade"},
                     {"expectedReturnAt", cloud::Timestamp::fromMillisecondsSinceEpoch(kReturnMs)}},
                    "Upgrade", true},
        NoticeState{"onBlankMessage", true, {{"enabled", true}, {"message", "   "}}, "", false},
        NoticeState{"enabledAsText", true, {{"enabled", "true"}, {"message", "Upgrade"}}, "",
                    false},
        NoticeState{"enabledAsNumber", true, {{"enabled", 1}, {"message", "Upgrade"}}, "", false},
        // Shown as it stands: the view writes it as plain text.
        NoticeState{"markupStaysText", true,
                    {{"enabled", true}, {"message", "<b>Down</b>"}}, "<b>Down</b>", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelsTest, MaintenanceFollowsTheSwitch) {
    platformOwner();
    // Created before any maintenance document exists, so the panel has to pick up the document's
    // creation as well as its later change.
    MaintenanceNoticePanel panel(newService());
    testsupport::drainEvents();
    EXPECT_FALSE(panel.shown());
    testsupport::await(ostrel::announcements::saveMaintenance(db, uid, {true, "Upgrade", std::nullopt}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return panel.shown(); }));
    // Switching off also clears the message, and the document stays in place, so the panel hides
    // on an update rather than a deletion.
    testsupport::await(ostrel::announcements::saveMaintenance(db, uid, {false, "", std::nullopt}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !panel.shown(); }));
}

}  // namespace
