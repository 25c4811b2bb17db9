// The security page over the store: the exact owner check, the account's facts, the requests it
// sends, the followed events, failures and a page closed while it waits.
#include <QPointer>

#include <gtest/gtest.h>

#include <cloud/exception.h>

#include "platform_fixture.h"

using ostrel::PlatformSecuritySettingsScreen;

namespace {

// Runs the security screen against the embedded backend, with a registered function that notes
// each request the screen sends. A test signs in an account, opens the screen, which starts its
// verification at once, and waits until no task is running before it compares the page, the sent
// requests and the events. Events come in by following the store, so tests wait for them
// separately. Anything that must affect the opening, such as the role, a failing function or a
// store hook, has to be set before the screen is built.
class SecurityTest : public platformtest::PlatformFixture {
protected:
    SecurityTest() {
        backend->registerFunction(PlatformSecuritySettingsScreen::kFunction,
                                  [this](cloud::Map data) -> QCoro::Task<cloud::Value> {
                                      // Noted before the failure is thrown, so a request that
                                      // fails still counts as sent.
                                      sent.push_back(data.get("eventType").asString());
                                      if (functionFails)
                                          throw cloud::Exception("internal", "Function failed.");
                                      co_return cloud::Value();
                                  });
    }
    // Opened as the view opens it (verifying and recording the opening), then settled.
    std::unique_ptr<PlatformSecuritySettingsScreen> open() {
        // The last argument makes the screen start its work on construction, so the caller's
        // account and hooks must already be in place.
        auto screen = std::make_unique<PlatformSecuritySettingsScreen>(
            shared, backend->services().functions, true);
        settle(*screen);
        return screen;
    }
    // Returns void because ASSERT_TRUE needs that. A timeout ends only this helper: the failure is
    // recorded, but the calling test carries on.
    void settle(PlatformSecuritySettingsScreen& screen) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }));
        testsupport::drainEvents();
    }
    void event(const std::string& id, cloud::Map data) {
        put(std::string("platformSecurityEvents/") + id, std::move(data));
    }
    std::vector<std::string> sent;
    // Read on each call, so a test can switch it on after the fixture is built.
    bool functionFails = false;
};

// One row of the role test: the stored role and the page it must lead to. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct RoleCase {
    const char* name;
    const char* role;  // "" leaves the account without a platformOwners document
    const char* page;
};

class SecurityRoleTest : public SecurityTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(SecurityRoleTest, OnlyTheExactRoleIsVerifiedAndRecordsTheOpening) {
    account(GetParam().role);
    auto screen = open();
    EXPECT_EQ(screen->page(), GetParam().page);
    // The expected page decides the other expectations too: "verified" goes with one opening
    // request and followed events, anything else with neither.
    const bool verified = std::string(GetParam().page) == "verified";
    EXPECT_EQ(screen->verified(), verified);
    EXPECT_EQ(sent, verified ? std::vector<std::string>{"security_screen_open_requested"}
                             : std::vector<std::string>{});
    // The events are read only for a verified owner.
    EXPECT_EQ(screen->following(), verified);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SecurityRoleTest,
    ::testing::Values(RoleCase{"exact", "platform_owner", "verified"},
                      RoleCase{"noRecord", "", "denied"},
                      RoleCase{"surroundingBlanks", " platform_owner ", "denied"},
                      RoleCase{"capitals", "Platform_Owner", "denied"},
                      RoleCase{"companyOwner", "owner", "denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecurityTest, ShowsTheAccountsFacts) {
    // Declared before the screen so that the zone is set before any date is formatted and restored
    // only after the screen is gone.
    platformtest::LagosTime lagos;
    const std::string id = owner();
    auto screen = open();
    ASSERT_EQ(screen->page(), "verified");
    EXPECT_EQ(screen->userId().toStdString(), id);
    EXPECT_TRUE(screen->accountEmail().startsWith("owner"));
    EXPECT_EQ(screen->emailVerification(), "Not verified");
    // The creation time differs on each run, so the expected text is made from the account's own
    // value with the screen's formatter; the format itself is checked with fixed dates in the next
    // test.
    EXPECT_EQ(screen->accountCreated(),
              PlatformSecuritySettingsScreen::_formatDate(
                  ostrel::DateTime::fromTimestamp(cloud::Timestamp::fromMillisecondsSinceEpoch(
                      screen->_user()->creationTimeMs()))));
    EXPECT_NE(screen->lastSignIn(), "Not available");
}

TEST_F(SecurityTest, FormatsDatesInLocalTimeOnTheTwentyFourHourClock) {
    platformtest::LagosTime lagos;
    EXPECT_EQ(PlatformSecuritySettingsScreen::_formatDate(std::nullopt), "Not available");
    // With the zone one hour ahead of UTC, 08:05 becomes 09:05, and 23:59 on 31 December rolls
    // over into the next day, month and year.
    EXPECT_EQ(PlatformSecuritySettingsScreen::_formatDate(
                  ostrel::DateTime::fromTimestamp(platformtest::utc(2025, 11, 7, 8, 5))),
              "07/11/2025 09:05");
    EXPECT_EQ(PlatformSecuritySettingsScreen::_formatDate(
                  ostrel::DateTime::fromTimestamp(platformtest::utc(2025, 12, 31, 23, 59))),
              "01/01/2026 00:59");
}

TEST_F(SecurityTest, ListsTheThirtyNewestEventsWithTheirLabels) {
    platformtest::LagosTime lagos;
    // Days wrap after 28 and hours after 24, so e28 falls on 1 January at 04:00. With "newest"
    // there are 33 records, three more than the list takes; the oldest three are e0, e28 and e1,
    // which leaves both event types in the list.
    for (int i = 0; i < 32; ++i)
        event("e" + std::to_string(i),
              cloud::Map{{"eventType", i % 2 ? "security_status_refresh_requested"
                                             : "security_screen_open_requested"},
                         {"createdAt", platformtest::utc(2025, 1, 1 + i % 28, i % 24, 0)}});
    event("newest", cloud::Map{{"eventType", "password_changed"},
                               {"createdAt", platformtest::utc(2026, 2, 3, 4, 5)}});
    owner();
    auto screen = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->eventsState() == "list"; }));
    ASSERT_EQ(screen->events().size(), 30);
    const QVariantMap first = screen->events().at(0).toMap();
    // "password_changed" has no label of its own and gets the general one.
    EXPECT_EQ(first.value("label").toString(), "Other security event");
    EXPECT_EQ(first.value("time").toString(), "03/02/2026 05:05");
    QStringList labels;
    for (const QVariant& e : screen->events())
        labels.append(e.toMap().value("label").toString());
    EXPECT_TRUE(labels.contains("Opened Security Settings"));
    EXPECT_TRUE(labels.contains("Refreshed Security Status"));

    // A new record arrives without a refresh; one whose time is no store timestamp says so.
    event("odd", cloud::Map{{"createdAt", cloud::Value(platformtest::utc(2027, 1, 1))}});
    // This record has no eventType, so it gets the general label. The previous first entry had
    // that label as well, so it is the time, midnight UTC shown as 01:00, that proves the new
    // record has arrived on top.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return screen->events().at(0).toMap().value("label").toString() == "Other security event" &&
               screen->events().at(0).toMap().value("time").toString() == "01/01/2027 01:00";
    }));
}

TEST_F(SecurityTest, EventsWithoutATimeAndNoEventsAtAll) {
    owner();
    auto screen = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->eventsState() == "empty"; }));
    // A text time orders before every store timestamp (descending).
    event("text", cloud::Map{{"eventType", "security_screen_open_requested"}, {"createdAt", "today"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->eventsState() == "list"; }));
    const QVariantMap first = screen->events().at(0).toMap();
    EXPECT_EQ(first.value("label").toString(), "Opened Security Settings");
    // A createdAt that is text keeps the event in the list with its label; only the time is
    // replaced.
    EXPECT_EQ(first.value("time").toString(), "Time not available");
}

TEST_F(SecurityTest, RefreshRecordsItsRequestAndVerifiesAgainWithoutLoading) {
    owner();
    auto screen = open();
    // Drops the opening request so that only the refresh is compared below.
    sent.clear();
    screen->refreshSecurityStatus();
    // Checked before the event loop runs again, while the refresh is still under way; after
    // settling it would prove nothing.
    EXPECT_FALSE(screen->loading());
    settle(*screen);
    EXPECT_EQ(sent, std::vector<std::string>{"security_status_refresh_requested"});
    EXPECT_EQ(screen->page(), "verified");
}

TEST_F(SecurityTest, AFailingFunctionIsIgnored) {
    functionFails = true;
    owner();
    auto screen = open();
    // The opening was attempted once, and its failure changed neither the page nor the error text.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(screen->page(), "verified");
    EXPECT_TRUE(screen->errorText().isEmpty());
    // Awaits the refresh's own task, so the last check comes after the second failing request.
    auto refresh = screen->_refreshSecurityStatus();
    testsupport::await(std::move(refresh));
    EXPECT_EQ(screen->page(), "verified");
}

TEST_F(SecurityTest, WithoutCallableFunctionsThePageStillWorks) {
    owner();
    auto screen = std::make_unique<PlatformSecuritySettingsScreen>(shared, nullptr, true);
    settle(*screen);
    EXPECT_EQ(screen->page(), "verified");
}

TEST_F(SecurityTest, AFailedVerificationShowsTheErrorAndTryAgainRecordsNothing) {
    owner();
    // Fails a single read of platformOwners, so the opening meets the error and the retry gets
    // through.
    hooks().failNext("get", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "platformOwners");
    auto screen = open();
    EXPECT_EQ(screen->page(), "error");
    EXPECT_EQ(screen->errorText(), "Unable to verify Platform Owner access.");
    EXPECT_FALSE(screen->following());
    EXPECT_TRUE(sent.empty());
    screen->retry();
    settle(*screen);
    EXPECT_EQ(screen->page(), "verified");
    // Still empty although the retry verified the owner: the opening request belongs to the first
    // verification and is not made up for later.
    EXPECT_TRUE(sent.empty());
}

TEST_F(SecurityTest, NoSignedInAccountIsAFailedVerification) {
    // With nobody signed in there is no account to refuse, so the page is "error" and not
    // "denied".
    auto screen = open();
    EXPECT_EQ(screen->page(), "error");
    EXPECT_EQ(screen->errorText(), "Unable to verify Platform Owner access.");
}

TEST_F(SecurityTest, AVerificationFinishingAfterThePageClosedIsDropped) {
    owner();
    // Set before the screen exists, because its construction already starts the read that is to be
    // held back.
    auto slow = hooks().deferNext("get", "platformOwners");
    // A QPointer, since the test deletes the screen itself and then checks that the pointer has
    // cleared.
    QPointer<PlatformSecuritySettingsScreen> screen =
        new PlatformSecuritySettingsScreen(shared, backend->services().functions, true);
    // The screen must be waiting inside the read when it is deleted; deleting it earlier would not
    // test a late result.
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.reached(); }));
    delete screen.data();
    slow.release();
    // Gives the released read time to come back, so that a continuation still running for the
    // deleted screen would show up as a sent request.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(sent.empty());
}

}  // namespace
