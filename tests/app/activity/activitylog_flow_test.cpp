// The screen over the store: who reads what, the search, load failures, overlapping loads and
// a screen closed while it waits.
#include <gtest/gtest.h>

#include <cloud/embedded/embedded_backend.h>
#include <cloud/exception.h>

#include "activitylog_fixture.h"

using ostrel::ActivityLogScreen;

namespace {

// Compared word for word with the recorded messages in the staff, missing role and unknown role
// rows.
constexpr const char* kNoPermission = "You do not have permission to view the Activity Log.";

// Each test seeds the store, signs in through member(), which writes the profile a load depends on
// for company, role and branch, and then drives the screen. Loads are asynchronous, so tests
// either await _loadLogs() or start refresh() and steer the backend with hooks(): deferNext holds
// one call until it is released or failed, and failNext makes one fail.
class ActivityLogTest : public activitylogtest::ActivityLogFixture {
protected:
    // Three records of two branches and a restore (which carries no branch scope key).
    void seedThree() {
        // The days run 5, 7, 6 for a, b, c, so newest first is b, c, a. That order matches neither
        // the ids nor the order of writing, so a list left unsorted fails the tests.
        log("a", activitylogtest::record("customer_deleted", "Ada", "2025-03-05T10:00:00.000", "b1"));
        log("b", activitylogtest::record("transaction_created", "Musa", "2025-03-07T10:00:00.000", "b2"));
        auto restored = activitylogtest::record("customer_restored", "Ada", "2025-03-06T10:00:00.000");
        // The record still has performedByBranchId b1, yet the b1 manager below gets only "a".
        // Scoping therefore goes by customerBranchId, and a record without it reaches only roles
        // that read the whole company.
        restored.erase("customerBranchId");
        log("c", std::move(restored));
    }
};

struct RoleCase {
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    const char* role;  // "" leaves the profile without a role
    const char* branch;
    // The expected record ids in list order, newest first.
    QStringList ids;
    QStringList messages;
};

class ActivityLogRoleTest : public ActivityLogTest,
                            public ::testing::WithParamInterface<RoleCase> {};

// Checks records, cards and messages together, because a refusal and an empty result leave the
// same empty list and differ only in the message.
TEST_P(ActivityLogRoleTest, ReadsWhatTheRoleMay) {
    seedThree();
    member(GetParam().role, GetParam().branch);
    auto screen = open();
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(shownIds(*screen), GetParam().ids);
    EXPECT_EQ(screen->cards().size(), GetParam().ids.size());
    EXPECT_EQ(messages(), GetParam().messages);
    // No search is set here, so an empty list reads as "nothing recorded" even when the role was
    // refused.
    if (GetParam().ids.isEmpty()) {
        EXPECT_EQ(screen->emptyText(), "No activity recorded yet.");
    }
}

// Owner and admin read every branch: the admin of b2 still gets all three. A manager gets just the
// own branch, and one without a branch gets nothing but is not refused, so no message appears. A
// missing or unknown role is treated like staff.
INSTANTIATE_TEST_SUITE_P(
    Roles, ActivityLogRoleTest,
    ::testing::Values(
        RoleCase{"owner", "owner", "", {"b", "c", "a"}, {}},
        RoleCase{"admin", "admin", "b2", {"b", "c", "a"}, {}},
        RoleCase{"managerOwnBranch", "manager", "b1", {"a"}, {}},
        RoleCase{"managerOtherBranch", "manager", "b2", {"b"}, {}},
        RoleCase{"managerWithoutBranch", "manager", "", {}, {}},
        RoleCase{"staff", "staff", "b1", {}, {kNoPermission}},
        RoleCase{"missingRoleIsStaff", "", "b1", {}, {kNoPermission}},
        RoleCase{"unknownRole", "cashier", "b1", {}, {kNoPermission}}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty company argument leaves companyId out of the profile. The load then ends normally with
// a message, although records exist under c1.
TEST_F(ActivityLogTest, AProfileWithoutCompanyShowsAnEmptyListAndTheMessage) {
    seedThree();
    member("owner", "", "");
    auto screen = open();
    EXPECT_TRUE(screen->records().empty());
    EXPECT_EQ(messages(), QStringList{"Company information is missing."});
}

// The second load fails after a good first one. The three old rows must go, so that stale data
// does not stand beside the error, and the message joins code and text as "[code] text".
TEST_F(ActivityLogTest, AFailedRefreshEmptiesTheListAndShowsTheError) {
    seedThree();
    member("owner");
    auto screen = open();
    ASSERT_EQ(screen->records().size(), 3u);
    hooks().failNext("query", cloud::Exception("unavailable", "The service is unavailable."));
    testsupport::await(screen->_loadLogs());
    EXPECT_FALSE(screen->loading());
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(messages(), QStringList{"[unavailable] The service is unavailable."});
}

TEST_F(ActivityLogTest, TheLoadingFlagHoldsUntilTheLoadEnds) {
    seedThree();
    member("owner");
    auto screen = makeScreen();
    // The flag is already set before any load has started, so a new screen does not show the empty
    // text first.
    EXPECT_TRUE(screen->loading());
    auto held = hooks().deferNext("query");
    screen->refresh();
    // Waiting until the query is really held makes the checks below run in the middle of the load.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(screen->loading());
    EXPECT_TRUE(screen->cards().isEmpty());
    held.release();
    settle(*screen);
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(screen->cards().size(), 3);
}

// An older load that ends after a newer one must not replace what the newer one showed.
TEST_F(ActivityLogTest, AnOlderLoadEndingLastDoesNotOverwriteTheNewerList) {
    seedThree();
    member("owner");
    auto screen = makeScreen();
    // Only the first load's query is caught by the hold; the second load passes and fills the list
    // while the first still waits.
    auto held = hooks().deferNext("query");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    testsupport::await(screen->_loadLogs());
    ASSERT_EQ(screen->records().size(), 3u);
    // Failing the old load is the stricter ending: neither its emptied list nor its error message
    // may get through.
    held.fail(cloud::Exception("unavailable", "late failure"));
    settle(*screen);
    EXPECT_EQ(screen->records().size(), 3u);
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(ActivityLogTest, ANewerLoadKeepsTheFlagWhileAnOlderOneEnds) {
    seedThree();
    member("owner");
    auto screen = makeScreen();
    hooks().resetCounts();
    screen->refresh();
    // The first query must have been issued before the hold is set, or the hold would catch the
    // older load instead of the newer one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return hooks().callCount("query") == 1; }));
    auto held = hooks().deferNext("query");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // Gives the older load time to finish. Its end must not clear the flag, since the newer load
    // is still held.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(screen->loading());
    held.release();
    settle(*screen);
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(screen->records().size(), 3u);
}

TEST_F(ActivityLogTest, AScreenClosedBeforeItsRefusalShowsNothing) {
    seedThree();
    member("staff");
    auto screen = makeScreen();
    // Holds the profile read, the step before the staff role can be refused.
    auto held = hooks().deferNext("get", "users/");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // Destroys the screen while its load is suspended, so the continuation must not use it.
    screen.reset();
    held.release();
    // With the screen gone there is no runningTasks() to wait on, so events are run for a fixed
    // time instead.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(ActivityLogTest, AScreenClosedWhileItsReadIsHeldShowsNoError) {
    seedThree();
    member("owner");
    auto screen = makeScreen();
    // An owner gets past the role check, so here the load is held at the records query and ends in
    // an error rather than a refusal.
    auto held = hooks().deferNext("query");
    screen->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    screen.reset();
    held.fail(cloud::Exception("unavailable", "gone"));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(messages(), QStringList{});
}

// ---- Search ----

struct SearchCase {
    const char* name;
    // The text as typed, before trimming and lower-casing.
    const char* field;
    QStringList ids;
};

class ActivityLogSearchTest : public ActivityLogTest,
                              public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ActivityLogSearchTest, Filters) {
    auto deleted = activitylogtest::record("customer_deleted", "Chinedu Okafor", "2025-03-07T10:00:00.000");
    deleted.set("customerPhone", "08031234567");
    deleted.set("reason", "Duplicate account");
    log("del", std::move(deleted));
    auto sale = activitylogtest::record("transaction_created", "Funke Ade", "2025-03-06T10:00:00.000");
    sale.set("performedByName", "Musa Bello");
    sale.set("performedByEmail", "musa@shop.ng");
    sale.set("performedByRole", "manager");
    sale.set("performedByBranchName", "Yaba");
    // Replaces the default id, which contains the customer's name, with text found in no other
    // field.
    sale.set("entityId", "secret-id-77");
    log("sale", std::move(sale));
    auto note = activitylogtest::record("product_restocked", "Rice", "2025-03-05T10:00:00.000");
    // Holds the words "customer deleted" with a space, while the stored action of "del" has an
    // underscore. The search for those words therefore finds "stock" and not "del".
    note.set("reason", "Customer deleted by mistake, stock recounted");
    // Stored as a number, so it is found only if values are turned into text before matching.
    note.set("customerPhone", 8099990000LL);
    log("stock", std::move(note));

    member("owner");
    auto screen = open();
    // Filtering works on the loaded records and is done when the call returns, so nothing is
    // awaited.
    screen->setSearchField(GetParam().field);
    EXPECT_EQ(shownIds(*screen), GetParam().ids);
    EXPECT_EQ(screen->cards().size(), GetParam().ids.size());
    EXPECT_EQ(screen->searchText(), QString(GetParam().field).trimmed().toLower());
    if (GetParam().ids.isEmpty()) {
        EXPECT_EQ(screen->emptyText(), "No matching activity found.");
    }
}

// Matching is by part of a single field, ignoring case and outer blanks. "okafor 0803" finds
// nothing because the name ends and the phone begins there, and "Product Restocked" fails because
// the stored action, not its label, is searched.
INSTANTIATE_TEST_SUITE_P(
    Searches, ActivityLogSearchTest,
    ::testing::Values(
        SearchCase{"empty", "", {"del", "sale", "stock"}},
        SearchCase{"blanksOnly", "   ", {"del", "sale", "stock"}},
        SearchCase{"nameCaseAndBlanks", "  cHINEDU ", {"del"}},
        SearchCase{"phone", "0803123", {"del"}},
        SearchCase{"numericPhone", "80999", {"stock"}},
        SearchCase{"performer", "musa bello", {"sale"}},
        SearchCase{"email", "@SHOP.NG", {"sale"}},
        SearchCase{"role", "manager", {"sale"}},
        SearchCase{"branch", "yaba", {"sale"}},
        SearchCase{"reason", "duplicate", {"del"}},
        SearchCase{"actionAsStored", "customer_deleted", {"del"}},
        SearchCase{"actionWordsMatchOnlyOtherFields", "customer deleted", {"stock"}},
        SearchCase{"labelIsNotSearched", "Product Restocked", {}},
        SearchCase{"entityIdIsNotSearched", "secret-id", {}},
        SearchCase{"timestampIsNotSearched", "2025-03", {}},
        SearchCase{"noAcrossFieldMatch", "okafor 0803", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLogTest, ClearingTheSearchShowsAllAgainWithoutAQuery) {
    seedThree();
    member("owner");
    auto screen = open();
    // Drops the count of the opening load, so the zero below covers just the search and its
    // clearing.
    hooks().resetCounts();
    screen->setSearchField("musa");
    EXPECT_EQ(shownIds(*screen), QStringList{"b"});
    screen->clearSearch();
    EXPECT_EQ(screen->searchField(), "");
    EXPECT_EQ(shownIds(*screen), QStringList({"b", "c", "a"}));
    EXPECT_EQ(hooks().callCount("query"), 0);
}

}  // namespace
