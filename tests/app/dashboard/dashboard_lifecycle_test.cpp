// Sign-out, and a dashboard closed while its loads are still running.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "dashboard_fixture.h"

namespace dashboardtest {
namespace {

using ostrel::DashboardScreen;

// Exercises signing out through the confirmation dialog, and destroying a dashboard while one of
// its reads is held in the backend. The logout tests call _logout() and then confirmLogout() or
// cancelLogout(), and read the outcome from the dialog state, the current user and the recorded
// messages. The closing test arms a hook before the screen exists, destroys the screen once the
// read is reached, and only then lets the read finish. It compares call counts and console lines
// with a snapshot taken between those two steps, so the order of the steps carries the result.
class LogoutTest : public DashboardFixture {};

TEST_F(LogoutTest, ConfirmationNamesTheAccountAndCancelKeepsItSignedIn) {
    member("owner");
    auto screen = openDashboard();

    screen->_logout();
    ASSERT_TRUE(screen->logoutDialogOpen());
    EXPECT_EQ(screen->logoutDialogText(),
              "Are you sure you want to log out?\n\nYou are currently signed in as:\n"
              "owner@example.com");

    screen->cancelLogout();
    EXPECT_FALSE(screen->logoutDialogOpen());
    // Gives a sign-out that was queued by mistake the chance to run before the checks below
    // conclude that none happened.
    testsupport::drainEvents();
    EXPECT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(hooks().callCount("auth.signOut"), 0);
}

TEST_F(LogoutTest, LogOutSignsTheAccountOut) {
    member("owner");
    auto screen = openDashboard();
    screen->_logout();
    screen->confirmLogout();
    EXPECT_FALSE(screen->logoutDialogOpen());
    // The dialog closes within the call, but the sign-out itself completes later, so its result
    // has to be awaited.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !auth.currentUser().has_value(); }));
    EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
}

TEST_F(LogoutTest, ConfirmWithoutOpenDialogDoesNothing) {
    member("owner");
    auto screen = openDashboard();
    screen->confirmLogout();
    testsupport::drainEvents();
    EXPECT_TRUE(auth.currentUser().has_value());
}

// Without member() there is no current user, so the dialog has no account to name and stays
// closed.
TEST_F(LogoutTest, SignedOutAccountGetsNoDialog) {
    auto screen = openDashboard();
    screen->_logout();
    EXPECT_FALSE(screen->logoutDialogOpen());
}

TEST_F(LogoutTest, FailedSignOutIsReported) {
    member("owner");
    auto screen = openDashboard();
    // Armed after the dashboard has loaded. The expected message joins the exception's code and
    // text as "[unavailable] offline".
    hooks().failNext("auth.signOut", cloud::Exception("unavailable", "offline"));
    screen->_logout();
    screen->confirmLogout();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shownMessages.isEmpty(); }));
    EXPECT_EQ(shownMessages, QStringList{"Could not log out: [unavailable] offline"});
    EXPECT_TRUE(auth.currentUser().has_value());
}

// Closing the dashboard while a read is held: the read completes (or fails) later, and
// nothing is shown, written to the screen or read further.
struct ClosedCase {
    const char* name;
    const char* operation;
    const char* pathPrefix;
    // True ends the held read with an exception, false lets it complete normally.
    bool fail;
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedMidLoadTest : public DashboardFixture,
                          public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedMidLoadTest, NothingHappensAfterClosing) {
    const ClosedCase& c = GetParam();
    member("owner");
    put(companyPath(), cloud::Map{{"name", "Acme"}});
    // The hook has to be in place before the screen is built, because building it starts the
    // loads.
    auto held = hooks().deferNext(c.operation, c.pathPrefix);
    // Built directly, since openDashboard() would wait for loads that cannot finish while the read
    // is held.
    auto screen = std::make_unique<DashboardScreen>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));

    screen.reset();
    // Lets work that was already queued settle first, so the counts taken next are a stable
    // baseline.
    testsupport::drainEvents();
    const int gets = hooks().callCount("get");
    const int queries = hooks().callCount("query");
    const int aggregations = hooks().callCount("aggregation");
    const qsizetype lines = console.lines().size();
    if (c.fail)
        held.fail(cloud::Exception("unavailable", "offline"));
    else
        held.release();
    // Leaves a late continuation time to run; without this the comparisons below would pass
    // trivially.
    testsupport::drainEvents(std::chrono::milliseconds(100));

    EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
    EXPECT_EQ(hooks().callCount("get"), gets);
    EXPECT_EQ(hooks().callCount("query"), queries);
    EXPECT_EQ(hooks().callCount("aggregation"), aggregations);
    // Only the data service's own lines may follow; none of the dashboard's.
    for (qsizetype i = lines; i < console.lines().size(); ++i) {
        const QString& line = console.lines()[i];
        EXPECT_FALSE(line.startsWith("USER ROLE") || line.startsWith("PLATFORM OWNER") ||
                     line.startsWith("BUSINESS NAME") || line == "DASHBOARD DATA ERROR")
            << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ClosedMidLoadTest,
    ::testing::Values(ClosedCase{"roleRead", "get", "platformOwners", false},
                      ClosedCase{"roleReadFails", "get", "platformOwners", true},
                      ClosedCase{"counterRead", "aggregation", "companies/c1/customers", false},
                      ClosedCase{"counterReadFails", "aggregation", "companies/c1/customers",
                                 true},
                      ClosedCase{"businessNameRead", "get", "companies/c1", false},
                      ClosedCase{"businessNameReadFails", "get", "companies/c1", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dashboardtest
