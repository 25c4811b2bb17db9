// The expenses screen over the store: loading and its failures, adding (only the new expense
// is written), deleting, failed writes, and a screen closed while its work runs.
#include <gtest/gtest.h>

#include "expenses_fixture.h"

using expensestest::expense;
using expensestest::ExpensesFixture;
using expensestest::unavailable;
using ostrel::ExpensesScreen;

namespace {

using Ids = std::vector<std::string>;

// The text that unavailable() becomes on the page: its code in brackets, then its message. Tests
// append it to a prefix such as kSaveFailed to get the whole message the user sees.
const QString kUnavailable = "[unavailable] The service is unavailable.";

// ---- Loading ---------------------------------------------------------------------------

TEST_F(ExpensesFixture, LoadsTheExpensesInScopeAndTheirTotal) {
    // The owner sees all three: 1500.25 + 0.5 + 99.25 = 1600.00. The manager of b1 sees only e1
    // and e3, so the second total is 1599.50.
    seed(expense("e1", 1500.25, "b1"));
    seed(expense("e2", 0.5, "b2"));
    seed(expense("e3", 99.25, "b1"));
    member("owner");
    auto owner = open();
    EXPECT_EQ(ids(*owner), (Ids{"e1", "e2", "e3"}));
    EXPECT_DOUBLE_EQ(owner->totalExpenses(), 1600.0);
    EXPECT_EQ(owner->totalText(), "\u20a61600.00");
    ASSERT_EQ(owner->rows().size(), 3);
    // Rows carry display text, not numbers: the amount 0.5 arrives as "0.50" behind the currency
    // sign, always with two decimals like the total.
    const QVariantMap row = owner->rows().at(1).toMap();
    EXPECT_EQ(row["title"].toString(), "Expense e2");
    EXPECT_EQ(row["category"].toString(), "Fuel");
    EXPECT_EQ(row["notes"].toString(), "Notes e2");
    EXPECT_EQ(row["amount"].toString(), "\u20a60.50");
    EXPECT_EQ(owner->companyId(), "c1");

    // Only the profile changes here, the account stays the same. A screen reads its scope while it
    // loads, so a second screen has to be opened to see the manager's view.
    setProfile({{"companyId", "c1"}, {"role", "manager"}, {"branchId", "b1"}});
    auto manager = open();
    EXPECT_EQ(ids(*manager), (Ids{"e1", "e3"}));
    EXPECT_EQ(manager->totalText(), "\u20a61599.50");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ExpensesFixture, AnEmptyListShowsAZeroTotal) {
    member("staff", "b1");
    auto screen = open();
    EXPECT_FALSE(screen->hasExpenses());
    EXPECT_EQ(screen->totalText(), "\u20a60.00");
    EXPECT_TRUE(messages().isEmpty());
}

// No signIn() or member() comes first, so the load has no user to read for. It must still end, or
// the page would stay in its loading state, and it is not treated as an error worth a message.
TEST_F(ExpensesFixture, WithoutAnAccountTheLoadEndsQuietly) {
    auto screen = open();
    EXPECT_FALSE(screen->loading());
    EXPECT_FALSE(screen->hasExpenses());
    EXPECT_TRUE(messages().isEmpty());
}

// Each open() runs one load that breaks at a different point, and the messages add up in the
// fixture. A failure must be set up before open(), because constructing the screen starts the
// load.
TEST_F(ExpensesFixture, LoadFailuresAreReportedAndLeaveTheListEmpty) {
    signIn();
    {
        auto screen = open();  // no profile document
        EXPECT_FALSE(screen->hasExpenses());
    }
    setProfile({});
    open();  // a profile without fields
    // A company id of blanks counts as missing, so this load ends with the company message rather
    // than building a path from the blanks.
    setProfile({{"role", "owner"}, {"companyId", "  "}});
    open();
    setProfile({{"role", "owner"}, {"companyId", "c1"}});
    hooks().failNext("get", unavailable(), 1, "companies/c1");
    open();  // the company document
    hooks().failNext("query", unavailable(), 1, "companies/c1/branches");
    open();
    hooks().failNext("query", unavailable(), 1, "companies/c1/expenses");
    // This screen is kept because its state is checked below. By the time the expenses query
    // fails, the owner's branches may already have been read, yet they must not show up in the
    // screen.
    auto last = open();
    EXPECT_FALSE(last->hasExpenses());
    EXPECT_TRUE(last->branches().empty()) << "nothing of a failed load is taken over";
    const QString prefix = ExpensesScreen::kLoadFailed;
    // One message for each of the six loads, in order. A missing profile and an empty one give the
    // same text, and the three service errors differ only in which read failed.
    EXPECT_EQ(messages(), QStringList({prefix + "Exception: User profile not found.",
                                       prefix + "Exception: User profile not found.",
                                       prefix + "Exception: Company information was not found.",
                                       prefix + kUnavailable, prefix + kUnavailable,
                                       prefix + kUnavailable}));
}

// ---- Adding ----------------------------------------------------------------------------

TEST_F(ExpensesFixture, AnAddWritesOnlyTheNewExpense) {
    // The manager of b1 gets both expenses on the list although no branch is passed here, so the
    // default branch of expense() lies in that scope.
    seed(expense("e1", 100));
    seed(expense("e2", 200));
    member("manager", "b1", "Ikeja");
    auto screen = open();
    // Another till changes one expense and deletes the other after this screen loaded them.
    put(path("e1"), expense("e1", 150).toMap());
    // The removal is awaited so that the store has really changed before the add starts. A save
    // that wrote the whole loaded list back would revive e2 and reset e1 to 100.
    testsupport::await(db.doc(path("e2")).remove());

    screen->_addExpense();
    // Index 2 is "Rent" in the category list (0 Transport, 1 Electricity, 2 Rent).
    screen->chooseCategory(2);
    // Taken before the save, so it is a lower bound for both the date and the id of the new
    // expense.
    const auto before = ostrel::DateTime::now().microsecondsSinceEpoch();
    // An empty result means the input was accepted. It does not mean the write is done: that goes
    // on in the background until settle() returns. Title and amount are trimmed, and notes of
    // blanks only become an empty text.
    EXPECT_EQ(screen->saveAddDialog("  Shop rent  ", " 45000 ", "   "), QString());
    EXPECT_EQ(screen->expenses().size(), 3u) << "on the list while its write runs";
    EXPECT_TRUE(screen->rows().front().toMap()["saving"].toBool());
    settle(*screen);

    EXPECT_FALSE(screen->addDialogOpen());
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kSaved}));
    ASSERT_EQ(screen->expenses().size(), 3u);
    const ostrel::BusinessExpense added = screen->expenses().front();
    EXPECT_FALSE(screen->rows().front().toMap()["saving"].toBool());
    EXPECT_EQ(added.title(), "Shop rent");
    EXPECT_EQ(added.category(), "Rent");
    EXPECT_EQ(added.amount(), 45000.0);
    EXPECT_EQ(added.notes(), "");
    EXPECT_EQ(added.branchId(), "b1");
    EXPECT_GE(added.date().microsecondsSinceEpoch(), before);
    EXPECT_FALSE(added.date().isUtc());
    // The id is a decimal number of milliseconds since the epoch, while before is in microseconds,
    // hence the division by 1000.
    EXPECT_GE(std::stoll(added.id()), before / 1000);
    EXPECT_EQ(screen->rows().front().toMap()["notes"].toString(), "");

    EXPECT_EQ(stored(added.id()), added);
    EXPECT_EQ(stored("e1").amount(), 150.0) << "the other till's change stays";
    EXPECT_FALSE(exists(path("e2"))) << "the other till's deletion stays";
    // The screen still counts what it loaded: 45000 + 100 + 200 = 45300. The store by now holds
    // 150 for e1 and no e2, which only a new load would show.
    EXPECT_EQ(screen->totalText(), "\u20a645300.00") << "the screen's own list is unchanged";
}

TEST_F(ExpensesFixture, TwoQuickSavesAddTwoExpensesOnTop) {
    seed(expense("e1", 10));
    member("staff", "b1");
    auto screen = open();
    screen->_addExpense();
    EXPECT_EQ(screen->saveAddDialog("Fuel", "10", ""), QString());
    // The second save comes while the first write may still run, with the dialog still open. Both
    // can fall into the same millisecond, so the ids have to be kept apart, or the second document
    // would overwrite the first.
    EXPECT_EQ(screen->saveAddDialog("Fuel", "20", ""), QString());
    settle(*screen);
    const Ids list = ids(*screen);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[0], list[1]);
    EXPECT_EQ(list[2], "e1");
    EXPECT_EQ(screen->expenses()[0].amount(), 20.0) << "newest first";
    EXPECT_EQ(storedIds().size(), 3u);
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kSaved, ExpensesScreen::kSaved}));
}

TEST_F(ExpensesFixture, AFailedAddIsReportedAndLeavesNothingUnsavedOnTheList) {
    seed(expense("e1", 10));
    member("owner");
    auto screen = open();
    screen->_addExpense();
    // The failure is limited to commits below the expenses path and must be in place before the
    // save starts its write.
    hooks().failNext("commit", unavailable(), 1, expensestest::kExpenses);
    EXPECT_EQ(screen->saveAddDialog("Generator fuel", "7000", "Diesel"), QString());
    settle(*screen);
    // The row was put on the list before its write ran, so the failure has to take it off again,
    // and the total goes back to 10.00 with it.
    EXPECT_EQ(ids(*screen), (Ids{"e1"}));
    EXPECT_EQ(screen->totalText(), "\u20a610.00");
    EXPECT_TRUE(screen->addDialogOpen()) << "the typed texts stay for another try";
    EXPECT_EQ(storedIds(), (Ids{"e1"}));
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kSaveFailed + kUnavailable}));

    // The next try stores exactly one expense.
    EXPECT_EQ(screen->saveAddDialog("Generator fuel", "7000", "Diesel"), QString());
    settle(*screen);
    // Two, not three: e1 and the successful retry. A third row would mean that the failed attempt
    // was still on the list.
    EXPECT_EQ(screen->expenses().size(), 2u);
    EXPECT_EQ(storedIds().size(), 2u);
    EXPECT_FALSE(screen->addDialogOpen());
}

TEST_F(ExpensesFixture, AnExpenseCannotBeDeletedWhileItsWriteRuns) {
    member("staff", "b1");
    auto screen = open();
    screen->_addExpense();
    // Holds the next commit below the expenses path until release(), which keeps the new row in
    // its saving state for as long as the test needs.
    auto write = hooks().deferNext("commit", expensestest::kExpenses);
    EXPECT_EQ(screen->saveAddDialog("Fuel", "10", ""), QString());
    // Waits until the write is really under way, so that the deletion below meets a running write
    // and not one that has yet to start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return write.reached(); }));
    // Ignored while the row is saving. If it went through, the deletion could reach the store
    // before the write, and the write would then bring the expense back.
    screen->_deleteExpense(0);
    EXPECT_EQ(screen->expenses().size(), 1u);
    write.release();
    settle(*screen);
    // Now it can go, and it stays gone.
    const std::string id = screen->expenses().front().id();
    screen->_deleteExpense(0);
    settle(*screen);
    EXPECT_TRUE(screen->expenses().empty());
    EXPECT_FALSE(exists(path(id)));
    // The ignored deletion leaves no message of its own, so only the save and the second deletion
    // are reported.
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kSaved, ExpensesScreen::kDeleted}));
}

TEST_F(ExpensesFixture, ADialogOpenedWhileLoadingTakesTheBranchOnceLoaded) {
    member("manager", "b1", "Ikeja");
    auto profileRead = hooks().deferNext("get", "users/");
    // Built directly instead of through open(), which returns only after loading and so could not
    // return while the profile read is held.
    auto screen = std::make_unique<ExpensesScreen>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return profileRead.reached(); }));
    screen->_addExpense();
    // The profile is not read yet, so there is no branch to preselect. The load has to fill it in
    // for the open dialog, otherwise the save below would be refused for want of a branch.
    EXPECT_EQ(screen->addDialogBranchId(), "");
    profileRead.release();
    settle(*screen);
    EXPECT_EQ(screen->addDialogBranchId(), "b1");
    EXPECT_EQ(screen->saveAddDialog("Fuel", "10", ""), QString());
    settle(*screen);
    EXPECT_EQ(storedIds().size(), 1u);
}

// ---- Deleting --------------------------------------------------------------------------

TEST_F(ExpensesFixture, DeletingRemovesThatExpenseFromListAndStore) {
    seed(expense("e1", 1));
    seed(expense("e2", 2));
    seed(expense("e3", 3));
    member("staff", "b1");
    auto screen = open();
    screen->_deleteExpense(1);
    // Checked before settle(): the row leaves the list at once, and the removal in the store
    // follows.
    EXPECT_EQ(ids(*screen), (Ids{"e1", "e3"}));
    // Two rows are left, so index 5 is out of range. It is ignored without a message, which is why
    // just one deletion is reported at the end.
    screen->_deleteExpense(5);  // no such row
    settle(*screen);
    EXPECT_EQ(storedIds(), (Ids{"e1", "e3"}));
    EXPECT_EQ(screen->totalText(), "\u20a64.00");
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kDeleted}));
    // A fresh screen reads the store again, so this catches a deletion that changed only the list
    // in memory.
    EXPECT_EQ(ids(*open()), (Ids{"e1", "e3"})) << "a deleted expense does not come back";
}

TEST_F(ExpensesFixture, ADeletedLegacyExpenseDoesNotComeBack) {
    member("owner");
    // This expense lies under the user and not under the company, and has an empty branch. The
    // load picks it up from there too, so a deletion that covered only the company's collection
    // would let it return on the next load.
    put("users/" + uid + "/expenses/old1", expense("old1", 5, "").toMap());
    auto first = open();
    ASSERT_EQ(ids(*first), (Ids{"old1"}));
    first->_deleteExpense(0);
    settle(*first);
    EXPECT_TRUE(open()->expenses().empty());
}

TEST_F(ExpensesFixture, AFailedDeletionPutsTheExpenseBackAndSaysSo) {
    seed(expense("e1", 1));
    seed(expense("e2", 2));
    seed(expense("e3", 3));
    member("owner");
    auto screen = open();
    // The removal is held so that the list can change before it fails. The row is already gone
    // from the list at that point.
    auto removal = hooks().deferNext("commit", expensestest::kExpenses);
    screen->_deleteExpense(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return removal.reached(); }));
    // The list changes meanwhile: a new expense on top.
    screen->_addExpense();
    EXPECT_EQ(screen->saveAddDialog("Fuel", "10", ""), QString());
    removal.fail(unavailable());
    settle(*screen);
    const Ids list = ids(*screen);
    ASSERT_EQ(list.size(), 4u);
    // While the removal is held the list is new, e1, e3. Putting e2 back at its old index 1 would
    // give new, e2, e1, e3, so its place has to be found relative to its neighbours.
    EXPECT_EQ(Ids(list.begin() + 1, list.end()), (Ids{"e1", "e2", "e3"}))
        << "back in its place";
    EXPECT_TRUE(exists(path("e2")));
    // Tested with contains() because the list of messages also holds the one for the added
    // expense.
    EXPECT_TRUE(messages().contains(ExpensesScreen::kDeleteFailed + kUnavailable));
}

TEST_F(ExpensesFixture, AnIdThatIsNoPathSegmentIsRefusedNotDeletedElsewhere) {
    // A legacy document can carry an id field that differs from its document id.
    member("owner");
    auto bad = expense("x", 1).toMap();
    // The deletion builds its path from the id field. Joined unchecked, "../e9" would no longer
    // name a document directly below the expenses, so the id has to be refused before anything is
    // removed.
    bad.set("id", "../e9");
    put(path("x"), std::move(bad));
    seed(expense("e9", 9));
    auto screen = open();
    ASSERT_EQ(screen->expenses().size(), 2u);
    screen->_deleteExpense(1);  // "../e9" is listed second (document x after e9)
    settle(*screen);
    // The refused expense is still on the list afterwards, and neither document is touched.
    EXPECT_EQ(screen->expenses().size(), 2u);
    EXPECT_TRUE(exists(path("e9")));
    EXPECT_TRUE(exists(path("x")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(ExpensesScreen::kDeleteFailed));
}

// ---- A closed screen -------------------------------------------------------------------

TEST_F(ExpensesFixture, AScreenClosedWhileLoadingTakesNothingAndSaysNothing) {
    seed(expense("e1", 1));
    member("owner");
    auto read = hooks().deferNext("query", expensestest::kExpenses);
    auto screen = std::make_unique<ExpensesScreen>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return read.reached(); }));
    // The screen goes away while its query is still open. The failure that follows finds no screen
    // and must neither touch it nor report anything.
    screen.reset();
    read.fail(unavailable());
    // Gives a late callback time to run. Without this wait the check below would pass even if a
    // message were still on its way.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ExpensesFixture, WritesStartedBeforeClosingStillFinishQuietly) {
    seed(expense("e1", 1));
    member("owner");
    auto screen = open();
    auto removal = hooks().deferNext("commit", expensestest::kExpenses);
    screen->_deleteExpense(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return removal.reached(); }));
    screen->_addExpense();
    EXPECT_EQ(screen->saveAddDialog("Fuel", "10", ""), QString());
    screen.reset();
    removal.release();
    // Both conditions are needed: the store also holds exactly one expense at the start, namely
    // e1. Only one document without e1 proves that the removal and the add have both finished.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedIds().size() == 1 && !exists(path("e1")); }));
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
