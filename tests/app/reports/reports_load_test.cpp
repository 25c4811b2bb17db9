// The screen's load over the store: what each role sees, the figures it shows, reloads that
// replace everything at once, failures that are reported and keep what was shown, and loads
// that overlap.
#include <QSignalSpy>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports_fixture.h"

namespace reportstest {
namespace {

using ostrel::ReportsScreen;

class ReportsLoadTest : public ReportsFixture {
protected:
    // Two branches, records of each, of the company itself and of no branch.
    void seedCompany() {
        putBranch("b1", "Ikeja");
        putBranch("b2", "Yaba");
        putCustomer("cu1", "b1");
        putCustomer("cu2", "b2");
        putCustomer("cu3", "b1", true);  // soft-deleted: not counted
        putProduct("p1", "b1");
        putProduct("p2", "b2");
        // The six amounts, 100 + 200 + 300 + 400 + 50 + 60, make 1110 for the company. Branch b1
        // has 100 + 50 + 60 = 210 of it, and b2 has 200.
        putSale(sale("1741000000001", 100.0, "b1", "2025-03-04T09:00:00", 2));
        putSale(sale("1741000000002", 200.0, "b2", "2025-03-04T10:00:00", 1));
        // This sale and the next lie a minute apart on either side of midnight, which pins the
        // daily report's boundary: 23:59 still belongs to 4 March, 00:00 already to 5 March.
        putSale(sale("1741000000003", 300.0, kCompany, "2025-03-04T23:59:00", 3));
        putSale(sale("1741000000004", 400.0, "", "2025-03-05T00:00:00", 1));
        putSale(sale("1741000000005", 50.0, "b1", "2025-03-05T08:00:00", 1));
        putSale(sale("1741000000006", 60.0, "b1", "2025-03-06T08:00:00", 1));
        putExpense(expense("e1", 1000.0, "b1", "2025-03-04T12:00:00"));
        // The empty title is deliberate input for the tables, which treat it differently in the
        // daily and the branch rows.
        putExpense(expense("e2", 20.0, "b2", "2025-03-05T12:00:00", ""));
    }
};

TEST_F(ReportsLoadTest, OwnerSeesTheWholeCompany) {
    member("owner");
    seedCompany();
    auto s = screen();
    // A screen that has not loaded yet already counts as loading, and its figures are formatted
    // zeros rather than missing entries.
    EXPECT_TRUE(s->loading());
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A60.00");
    testsupport::await(s->_loadReports());
    ASSERT_FALSE(s->loading());

    const auto summary = s->summary();
    EXPECT_EQ(summary["customers"].toString(), "2");
    EXPECT_EQ(summary["products"].toString(), "2");
    EXPECT_EQ(summary["transactions"].toString(), "6");
    EXPECT_EQ(summary["totalSales"].toString(), "\u20A61110.00");
    EXPECT_EQ(summary["totalExpenses"].toString(), "\u20A61020.00");
    // Sales of 1110 less expenses of 1000 + 20 leave 90.
    EXPECT_EQ(summary["profit"].toString(), "\u20A690.00");
    // This entry is the expense sum as a bare number, not the count of expenses, which would be 2.
    EXPECT_EQ(summary["expenses"].toString(), "1020");

    // Branches in store order; the company's and branchless sales are in none.
    const auto branches = s->branches();
    ASSERT_EQ(branches.size(), 2);
    const auto b1 = branches[0].toMap();
    EXPECT_EQ(b1["name"].toString(), "Ikeja");
    EXPECT_EQ(b1["sales"].toString(), "\u20A6210.00");
    EXPECT_EQ(b1["expenses"].toString(), "\u20A61000.00");
    // 210 less the 1000 of e1 is -790, and the minus sign follows the currency sign.
    EXPECT_EQ(b1["profit"].toString(), "\u20A6-790.00");
    EXPECT_TRUE(b1["profitNegative"].toBool());
    EXPECT_EQ(b1["transactions"].toString(), "3");
    EXPECT_EQ(branches[1].toMap()["sales"].toString(), "\u20A6200.00");

    // The newest five, newest first; "Qty" in the subtitle.
    const auto recent = s->recentRows();
    // Six sales are stored, so the oldest, ending in 1, drops out. The last row is then the one
    // ending in 2, from 4 March at 10:00.
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent[0].toMap()["title"].toString(), "Rice 1741000000006");
    EXPECT_EQ(recent[0].toMap()["subtitle"].toString(), "Ada Obi \u2022 Qty: 1");
    EXPECT_EQ(recent[0].toMap()["amount"].toString(), "\u20A660.00");
    EXPECT_EQ(recent[4].toMap()["title"].toString(), "Rice 1741000000002");
}

TEST_F(ReportsLoadTest, ChosenDayFromMemoryAndBranchDetails) {
    member("owner");
    seedCompany();
    auto s = open();
    // Only the day of this time matters: the sales at 09:00, 10:00 and 23:59 are all counted,
    // although the last is later than 18:30.
    s->setSelectedDate(ostrel::DateTime::parse("2025-03-04T18:30:00"));
    EXPECT_EQ(s->selectedDateText(), "Report Date: 4/3/2025");
    auto daily = s->daily();
    // 100 + 200 + 300 = 600, which less the 1000 of e1 gives -400. The quantities 2 + 1 + 3 make
    // the 6 items sold.
    EXPECT_EQ(daily["sales"].toString(), "\u20A6600.00");
    EXPECT_EQ(daily["expenses"].toString(), "\u20A61000.00");
    EXPECT_EQ(daily["profit"].toString(), "\u20A6-400.00");
    EXPECT_EQ(daily["transactionCount"].toString(), "3");
    EXPECT_EQ(daily["itemsSold"].toString(), "6");
    const auto rows = s->dailySaleRows()->toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].toMap()["date"].toString(), "4/3/2025");
    EXPECT_EQ(rows[2].toMap()["quantity"].toString(), "3");
    EXPECT_EQ(rows[2].toMap()["amount"].toString(), "\u20A6300.00");

    // Choosing another day reads nothing from the store.
    hooks().resetCounts();
    s->selectDate(2025, 3, 5);
    // The sale at midnight and the one at 08:00 fall on 5 March; the latest sale is a day later.
    EXPECT_EQ(s->daily()["transactionCount"].toString(), "2");
    // The daily table passes the empty title of e2 through unchanged, unlike the branch table
    // further down.
    EXPECT_EQ(s->dailyExpenseRows()->get(0)["title"].toString(), "");
    EXPECT_EQ(hooks().callCount("query") + hooks().callCount("get"), 0);

    // Rows only for an opened card; a missing title reads "Expense" there.
    auto* b2Expenses = s->branchExpenseRows("b2");
    auto* b2Sales = s->branchSaleRows("b2");
    // The models are fetched while the card is closed. The same objects are filled by the first
    // toggle and emptied by the second, so a view can keep its pointer to them.
    EXPECT_EQ(b2Expenses->count(), 0);
    s->toggleBranch("b2");
    auto b2 = s->branches()[1].toMap();
    EXPECT_TRUE(b2["expanded"].toBool());
    ASSERT_EQ(b2Expenses->count(), 1);
    EXPECT_EQ(b2Expenses->get(0)["title"].toString(), "Expense");
    EXPECT_EQ(b2Sales->count(), 1);
    EXPECT_EQ(s->branchSaleRows("b2"), b2Sales);
    s->toggleBranch("b2");
    EXPECT_FALSE(s->branches()[1].toMap()["expanded"].toBool());
    EXPECT_EQ(b2Sales->count(), 0);
}

// A reload brings the tables' rows to the new lists: a changed sale is one changed row, a new
// one an inserted row, and nothing is rebuilt whole.
TEST_F(ReportsLoadTest, AReloadChangesOnlyTheTablesRowsThatDiffer) {
    member("owner");
    seedCompany();
    auto s = open();
    s->setSelectedDate(ostrel::DateTime::parse("2025-03-04T18:30:00"));
    s->toggleBranch("b1");
    auto* daily = s->dailySaleRows();
    auto* branchSales = s->branchSaleRows("b1");
    ASSERT_EQ(daily->count(), 3);
    ASSERT_EQ(branchSales->count(), 3);
    // The spies are attached after the day is chosen and the card opened, so the first filling of
    // the tables does not count as a change.
    QSignalSpy resets(daily, &QAbstractItemModel::modelReset);
    QSignalSpy changes(daily, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(daily, &QAbstractItemModel::rowsInserted);
    QSignalSpy branchResets(branchSales, &QAbstractItemModel::modelReset);
    QSignalSpy branchInserts(branchSales, &QAbstractItemModel::rowsInserted);

    // Storing under an existing id overwrites that sale, here from 200 to 250. It belongs to b2,
    // so the b1 table must not see it, while the new sale on the next line is due in both tables.
    putSale(sale("1741000000002", 250.0, "b2", "2025-03-04T10:00:00", 1));
    putSale(sale("1741000000007", 70.0, "b1", "2025-03-04T11:00:00", 1));
    testsupport::await(s->_loadReports());

    EXPECT_EQ(resets.count() + branchResets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The signal's first two arguments are the top left and bottom right index. Both being in row
    // 1 means that just the second of the three rows was reported as changed.
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(daily->get(1)["amount"].toString(), "\u20A6250.00");
    ASSERT_EQ(inserts.count(), 1);
    ASSERT_EQ(daily->count(), 4);
    // The new sale was made at 11:00, before the one at 23:59, and still comes last, so these rows
    // are not ordered by time.
    EXPECT_EQ(daily->get(3)["product"].toString(), "Rice 1741000000007");
    EXPECT_EQ(branchInserts.count(), 1);
    EXPECT_EQ(branchSales->count(), 4);
}

TEST_F(ReportsLoadTest, DatePickerBoundsAndRefusedDays) {
    member("owner");
    // Fixes today at 5 March 2025, which the last selectable day and the initially chosen day both
    // follow.
    ostrel::ClockOverride clock(ostrel::DateTime::parse("2025-03-05T10:00:00"));
    auto s = screen();
    const auto bounds = s->datePickerBounds();
    // Joins a bound's year, month and day without padding. Months count from 1, so the first bound
    // reads "2000-1-1".
    const auto day = [](const QVariant& v) {
        const auto m = v.toMap();
        return QString("%1-%2-%3")
            .arg(m["year"].toInt())
            .arg(m["month"].toInt())
            .arg(m["day"].toInt());
    };
    EXPECT_EQ(day(bounds["first"]), "2000-1-1");
    EXPECT_EQ(day(bounds["last"]), "2025-3-5");
    EXPECT_EQ(day(bounds["initial"]), "2025-3-5");
    s->selectDate(2025, 3, 6);    // after today
    s->selectDate(1999, 12, 31);  // before the first day
    s->selectDate(2025, 2, 30);   // no such day
    // A refused day leaves the selection as it was, so after three refusals it is still today.
    EXPECT_EQ(s->selectedDateText(), "Report Date: 5/3/2025");
    // The first day itself is allowed, and the picker then opens on the chosen day instead of
    // today.
    s->selectDate(2000, 1, 1);
    EXPECT_EQ(s->selectedDateText(), "Report Date: 1/1/2000");
    EXPECT_EQ(day(s->datePickerBounds()["initial"]), "2000-1-1");
}

// One role and branch with the figures its screen should show. An empty branchId means a profile
// without a branch; recent is capped at 5 even where there are more transactions.
struct ScopeCase {
    const char* role;
    const char* branchId;
    int branches;
    const char* totalSales;
    int transactions;
    int recent;
};

// Deriving from ReportsLoadTest gives the cases the same seeded company, so the differences
// between them come from the profile alone.
class ReportsScopeTest : public ReportsLoadTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ReportsScopeTest, SeesWhatTheRoleMay) {
    const auto& c = GetParam();
    member(c.role, c.branchId);
    seedCompany();
    auto s = open();
    ASSERT_FALSE(s->loading());
    EXPECT_EQ(s->branches().size(), c.branches);
    EXPECT_EQ(s->summary()["totalSales"].toString(), c.totalSales);
    EXPECT_EQ(s->summary()["transactions"].toString().toInt(), c.transactions);
    EXPECT_EQ(s->recentRows().size(), c.recent);
    // Having no branch is not an error: that member's load finishes with zeros and without a
    // message.
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The owner and the admin get the company's 1110 from 6 sales. The manager of b1 gets 100 + 50 +
// 60 = 210 from 3, and the staff member of b2 gets 200 from 1. Sales of the company itself or of
// no branch reach neither of those two.
INSTANTIATE_TEST_SUITE_P(Roles, ReportsScopeTest,
                         ::testing::Values(ScopeCase{"owner", "", 2, "\u20A61110.00", 6, 5},
                                           ScopeCase{"admin", "", 2, "\u20A61110.00", 6, 5},
                                           ScopeCase{"manager", "b1", 1, "\u20A6210.00", 3, 3},
                                           ScopeCase{"staff", "b2", 1, "\u20A6200.00", 1, 1},
                                           ScopeCase{"staff", "", 0, "\u20A60.00", 0, 0}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, and "staff" occurs
                             // twice, so the suffix tells them apart. An empty branchId starts
                             // with the terminating zero and takes the "NoBranch" side.
                             return std::string(info.param.role) +
                                    (*info.param.branchId ? "WithBranch" : "NoBranch");
                         });

TEST_F(ReportsLoadTest, ReloadReplacesEverythingAtOnce) {
    member("owner");
    putBranch("b1", "Ikeja");
    putSale(sale("1", 100.0, "b1"));
    auto s = open();
    putSale(sale("2", 50.0, "b1"));
    putExpense(expense("e1", 30.0, "b1"));
    QSignalSpy changed(s.get(), &ReportsScreen::reportsChanged);
    QSignalSpy loading(s.get(), &ReportsScreen::loadingChanged);
    testsupport::await(s->_loadReports());
    // One signal for a reload that brought both a sale and an expense: a view never sees the new
    // sales beside the old expenses.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(loading.count(), 0);  // never back on
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A6150.00");
    // 100 + 50 less the new expense of 30.
    EXPECT_EQ(s->summary()["profit"].toString(), "\u20A6120.00");
    EXPECT_EQ(s->branches()[0].toMap()["transactions"].toString(), "2");
}

TEST_F(ReportsLoadTest, FailedReloadKeepsTheFiguresAndSaysSo) {
    member("owner");
    putSale(sale("1", 100.0, "b1"));
    auto s = open();
    putSale(sale("2", 50.0, "b1"));
    // Only the query for expenses fails, so the new sale may well have been read. The total must
    // still be 100.00 and not 150.00, since a load's results are taken over together or not at
    // all.
    hooks().failNext("query", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     companyPath("expenses"));
    testsupport::await(s->_loadReports());
    EXPECT_FALSE(s->loading());
    EXPECT_FALSE(s->loadFailed());
    EXPECT_FALSE(s->refreshing());
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A6100.00");
    EXPECT_EQ(messages(),
              QStringList{"Error loading reports: [unavailable] The service is unavailable."});
}

TEST_F(ReportsLoadTest, FailedFirstLoadOffersARetry) {
    signIn("nobody@example.com");  // no profile
    auto s = open();
    // With no earlier figures to fall back on, a failed first load keeps loading on and sets
    // loadFailed beside it. A failed reload leaves both off.
    EXPECT_TRUE(s->loading());
    EXPECT_TRUE(s->loadFailed());
    EXPECT_EQ(s->loadErrorText(), "Error loading reports: Exception: User profile was not found.");
    EXPECT_EQ(messages(), QStringList{s->loadErrorText()});

    // The missing profile was the cause, so the same screen can load once it exists. Success then
    // clears both flags.
    setProfile({{"companyId", kCompany}, {"role", "owner"}});
    putSale(sale("1", 100.0, "b1"));
    testsupport::await(s->_loadReports());
    EXPECT_FALSE(s->loading());
    EXPECT_FALSE(s->loadFailed());
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A6100.00");
}

TEST_F(ReportsLoadTest, SignedOutFails) {
    auto s = open();
    EXPECT_TRUE(s->loadFailed());
    EXPECT_EQ(messages(),
              QStringList{"Error loading reports: Exception: No user is currently logged in."});
}

// A load overtaken by a later one must not put its older figures back.
TEST_F(ReportsLoadTest, OvertakenLoadChangesNothing) {
    member("owner");
    putSale(sale("1", 100.0, "b1"));
    auto s = open();
    // The first reload has read the sales and waits at its last read, the branches.
    auto held = hooks().deferNext("query", companyPath("branches"));
    // The future is kept and not awaited, because this load cannot finish until the held query is
    // released.
    auto first = s->_loadReports();
    // Without this wait the new sale could be stored before the first load reads the sales, and
    // that load would then have no older figures to put back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(s->refreshing());
    putSale(sale("2", 50.0, "b1"));
    // The hold applies to a single query, so this later load passes its own read of the branches
    // and finishes first, with 100 + 50.
    testsupport::await(s->_loadReports());
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A6150.00");
    // The flag stays on as long as one load is still running, even though the newer figures are
    // already shown.
    EXPECT_TRUE(s->refreshing());
    held.release();
    // Awaiting the overtaken load to its end gives its outdated 100.00 the chance to appear before
    // the last check.
    testsupport::await(std::move(first));
    EXPECT_FALSE(s->refreshing());
    EXPECT_EQ(s->summary()["totalSales"].toString(), "\u20A6150.00");
}

// The screen closed during its load: nothing is touched, nothing shown.
TEST_F(ReportsLoadTest, ClosedDuringLoad) {
    member("owner");
    auto held = hooks().deferNext("query", companyPath("transactions"));
    auto s = screen();
    auto loading = s->_loadReports();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // Destroys the screen while its load is suspended in the transactions query. The test holds
    // the future separately, so the load can still be awaited.
    s.reset();
    // The query is made to fail rather than released, because a failure is the outcome that would
    // otherwise show a message.
    held.fail(cloud::Exception("unavailable", "gone"));
    // The future has to complete although its screen is gone; otherwise this wait would not end
    // normally.
    testsupport::await(std::move(loading));
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
}  // namespace reportstest
