// The report computations over records in memory: totals, branch entries, the recent sales
// and the chosen day, as tables of cases.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports_fixture.h"

namespace reportstest {
namespace {

using ostrel::BusinessExpense;
using ostrel::BusinessTransaction;
using ostrel::DateTime;
namespace reports = ostrel::reports;

// Reduces records to their ids in list order, so that one comparison checks both which records
// were picked and how they are ordered.
std::vector<std::string> ids(const std::vector<BusinessTransaction>& sales) {
    std::vector<std::string> out;
    for (const auto& s : sales)
        out.push_back(s.id());
    return out;
}
std::vector<std::string> ids(const std::vector<BusinessExpense>& expenses) {
    std::vector<std::string> out;
    for (const auto& e : expenses)
        out.push_back(e.id());
    return out;
}

// ---- Totals and their display ----

struct TotalCase {
    const char* name;
    std::vector<double> amounts;
    // Expected display with the currency sign and two decimals.
    const char* text;
    // Expected display rounded to a whole number, without the sign of the currency.
    const char* whole;
    // Must agree with the rounded display: a sum that comes to zero is not negative, even if
    // adding the same doubles would leave a tiny remainder.
    bool negative;
};

class MoneyTotalTest : public ::testing::TestWithParam<TotalCase> {};

// Adds the amounts one at a time, as the rounding cases depend on the running sum and not on a
// single conversion at the end.
TEST_P(MoneyTotalTest, SumsAndShows) {
    const auto& c = GetParam();
    reports::MoneyTotal total;
    for (double a : c.amounts)
        total.add(a);
    EXPECT_EQ(total.text(), c.text);
    EXPECT_EQ(total.wholeText(), c.whole);
    EXPECT_EQ(total.isNegative(), c.negative);
}

// The amounts are chosen so that a naive sum of doubles, or a rounding done too early, shows.
// 14.25 + 518.67 + 443.91 + 224.82 + 15.85 is exactly 1217.50, so the whole text must be 1218.
// 0.001 + 0.004 is 0.005, which reads 0.01; rounding each amount to two decimals first would give
// 0.00. The last two cases cover sums too large for the exact form and an infinite amount, which
// must still give a text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyTotalTest,
    ::testing::Values(
        TotalCase{"Empty", {}, "\u20A60.00", "0", false},
        TotalCase{"WholeNumberOfNoDecimals", {100.0, 149.6}, "\u20A6249.60", "250", false},
        // A plain sum of reals gives 1217.4999999999998 here, shown as 1217.
        TotalCase{"HalfRoundsUpExactly",
                  {14.25, 518.67, 443.91, 224.82, 15.85},
                  "\u20A61217.50",
                  "1218",
                  false},
        TotalCase{"TenThousandTenths", std::vector<double>(10000, 0.1), "\u20A61000.00", "1000",
                  false},
        TotalCase{"Negative", {100.0, -250.0}, "\u20A6-150.00", "-150", true},
        TotalCase{"RoundsToZeroHasNoSign", {0.1, 0.2, -0.3}, "\u20A60.00", "0", false},
        TotalCase{"SixDecimalsKept", {0.001, 0.004}, "\u20A60.01", "0", false},
        TotalCase{
            "HugeFallsBackToReals", {2e12, 1.0}, "\u20A62000000000001.00", "2000000000001", false},
        TotalCase{"NotFinite",
                  {1.0, std::numeric_limits<double>::infinity()},
                  "\u20A6Infinity",
                  "Infinity",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// In doubles 0.1 + 0.2 is slightly more than 0.3, so a plain subtraction would leave about 5.5e-17
// one way and a negative remainder the other way. Both directions are checked, since just one of
// them would show a wrong minus sign.
TEST(MoneyTotalDifference, ProfitIsExactAndSigned) {
    reports::MoneyTotal sales, expenses;
    sales.add(0.1);
    sales.add(0.2);
    expenses.add(0.3);
    EXPECT_EQ((sales - expenses).value(), 0.0);
    EXPECT_FALSE((expenses - sales).isNegative());
    reports::MoneyTotal more(250.0);
    EXPECT_EQ((reports::MoneyTotal(100.0) - more).text(), "\u20A6-150.00");
    EXPECT_TRUE((reports::MoneyTotal(100.0) - more).isNegative());
}

// ---- Branch entries and the recent sales ----

TEST(BranchReports, EachBranchGetsOnlyItsOwnRecords) {
    // Deliberately not in id order: the entries have to follow the order of this list, so b2 comes
    // first below.
    const std::vector<cloud::Map> branches = {branch("b2", "Yaba"), branch("b1", "Ikeja"),
                                              branch("b3", "Lekki")};
    const std::vector<BusinessTransaction> sales = {
        sale("1", 100.0, "b1"), sale("2", 50.5, "b2"),
        sale("3", 25.25, "b1"), sale("4", 900.0, kCompany),  // the company's own: totals only
        sale("5", 70.0, ""),                                 // no branch: totals only
    };
    const std::vector<BusinessExpense> expenses = {
        expense("e1", 30.0, "b1"), expense("e2", 80.0, "b2"), expense("e3", 5.0, kCompany)};
    const auto entries = reports::branchReports(branches, sales, expenses);
    // Fatal on a mismatch, because the lines below index into the entries.
    ASSERT_EQ(entries.size(), 3u);

    EXPECT_EQ(entries[0].id, "b2");
    EXPECT_EQ(entries[0].name, "Yaba");
    EXPECT_EQ(entries[0].sales.text(), "\u20A650.50");
    EXPECT_EQ(entries[0].expenses.text(), "\u20A680.00");
    // 50.50 of sales less 80.00 of expenses: a loss keeps its minus sign after the currency sign.
    EXPECT_EQ(entries[0].profit.text(), "\u20A6-29.50");
    EXPECT_EQ(entries[0].transactions, 1);

    EXPECT_EQ(entries[1].name, "Ikeja");
    // Records stay in the order they were given, with the sale of b2 between them left out.
    EXPECT_EQ(ids(entries[1].transactionList), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(ids(entries[1].expenseList), (std::vector<std::string>{"e1"}));
    // 100.00 + 25.25 gives 125.25, and taking off the 30.00 of e1 leaves 95.25.
    EXPECT_EQ(entries[1].sales.text(), "\u20A6125.25");
    EXPECT_EQ(entries[1].profit.text(), "\u20A695.25");

    // A branch without records still gets an entry, with zero figures.
    EXPECT_EQ(entries[2].sales.text(), "\u20A60.00");
    EXPECT_EQ(entries[2].expenses.text(), "\u20A60.00");
    EXPECT_EQ(entries[2].profit.text(), "\u20A60.00");
    EXPECT_EQ(entries[2].transactions, 0);

    // The totals cover the whole lists. The branch entries add up to 125.25 + 50.50 = 175.75, and
    // the remaining 970.00 is the company's 900.00 plus the 70.00 without a branch.
    EXPECT_EQ(reports::totalSales(sales).text(), "\u20A61145.75");
    EXPECT_EQ(reports::totalExpenses(expenses).text(), "\u20A6115.00");
}

TEST(BranchReports, MissingIdOrNameAndNoBranches) {
    // The entries come from the branches, not from the sales: a sale naming b1 creates none by
    // itself.
    EXPECT_TRUE(reports::branchReports({}, {sale("1", 10.0)}, {}).empty());
    // A branch without an id takes no record (not those without a branch).
    const auto entries = reports::branchReports({cloud::Map{{"name", cloud::Value()}}},
                                                {sale("1", 10.0, "")}, {expense("e", 1.0, "")});
    // The branch here has a name key with an empty value and no id key at all. Its id reads as "",
    // which equals the branch id of both records, so a plain comparison of ids would wrongly hand
    // them over.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, "");
    EXPECT_EQ(entries[0].name, "Unnamed Branch");
    EXPECT_EQ(entries[0].transactions, 0);
    EXPECT_TRUE(entries[0].expenseList.empty());
}

// The builder gives all these sales the same date, so the expected order can't come from their
// dates. Of seven sales appended as 1 to 7, the tail 3 to 7 is taken and turned round; a shorter
// list is returned whole.
TEST(RecentSales, LastFiveLastFirst) {
    struct Case {
        int count;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {}},
        {3, {"3", "2", "1"}},
        {7, {"7", "6", "5", "4", "3"}},
    };
    for (const auto& c : cases) {
        std::vector<BusinessTransaction> sales;
        for (int i = 1; i <= c.count; ++i)
            sales.push_back(sale(std::to_string(i), 1.0));
        EXPECT_EQ(ids(reports::recentSales(sales)), c.expected) << c.count << " sales";
    }
}

// ---- The chosen day ----

struct DayCase {
    const char* name;
    // Any moment of the chosen day; its time of day must make no difference.
    const char* selected;
    // Expected ids in the order of the fixture's list.
    std::vector<std::string> saleIds;
    std::vector<std::string> expenseIds;
    const char* sales;
    const char* expenses;
    const char* profit;
    // Sum of the quantities, not the number of sales.
    int64_t itemsSold;
};

// The records sit on both edges of the day: midnight at its start belongs to it, and midnight at
// its end belongs to the next day. The quantities 1 to 6 differ from sale to sale, so a record
// wrongly taken or left out changes the item count as well as the ids.
class DailyReportTest : public ::testing::TestWithParam<DayCase> {
protected:
    // Around 4 March 2025, local time.
    const std::vector<BusinessTransaction> sales = {
        sale("before", 1.0, "b1", "2025-03-03T23:59:59.999999", 1),
        sale("first", 10.0, "b1", "2025-03-04T00:00:00", 2),
        sale("company", 20.0, kCompany, "2025-03-04T12:00:00", 3),
        sale("nobranch", 30.0, "", "2025-03-04T18:00:00", 4),
        sale("last", 40.0, "b2", "2025-03-04T23:59:59.999999", 5),
        sale("after", 50.0, "b1", "2025-03-05T00:00:00", 6),
    };
    const std::vector<BusinessExpense> expenses = {
        expense("e-before", 7.0, "b1", "2025-03-03T23:59:00"),
        expense("e-day", 250.0, "b1", "2025-03-04T08:00:00"),
        expense("e-after", 9.0, "b1", "2025-03-05T00:00:01"),
    };
};

TEST_P(DailyReportTest, CountsTheLocalCalendarDay) {
    const auto& c = GetParam();
    // The report gets the full lists and does the picking of the day itself.
    const auto report = reports::dailyReport(sales, expenses, DateTime::parse(c.selected));
    EXPECT_EQ(ids(report.transactions), c.saleIds);
    EXPECT_EQ(ids(report.expenses), c.expenseIds);
    EXPECT_EQ(report.sales.text(), c.sales);
    EXPECT_EQ(report.expensesTotal.text(), c.expenses);
    EXPECT_EQ(report.profit.text(), c.profit);
    // The count is derived from the expected ids, so the table has no separate column for it.
    EXPECT_EQ(report.transactionCount, static_cast<int64_t>(c.saleIds.size()));
    EXPECT_EQ(report.itemsSold, c.itemsSold);
}

// The sales of 4 March. The company's own and the one without a branch count here, unlike in the
// branch entries: 10 + 20 + 30 + 40 gives 100.00, and the quantities 2 + 3 + 4 + 5 give 14.
const std::vector<std::string> kFourth = {"first", "company", "nobranch", "last"};

// The first two cases choose the first and the last microsecond of the same day and must give
// identical reports, 100.00 less 250.00 being -150.00. The next day holds the sale at its very
// first moment, with 50.00 - 9.00 = 41.00. A day without records gives zeros and empty lists.
INSTANTIATE_TEST_SUITE_P(Cases, DailyReportTest,
                         ::testing::Values(DayCase{"Midnight",
                                                   "2025-03-04T00:00:00",
                                                   kFourth,
                                                   {"e-day"},
                                                   "\u20A6100.00",
                                                   "\u20A6250.00",
                                                   "\u20A6-150.00",
                                                   14},
                                           DayCase{"LastMicrosecond",
                                                   "2025-03-04T23:59:59.999999",
                                                   kFourth,
                                                   {"e-day"},
                                                   "\u20A6100.00",
                                                   "\u20A6250.00",
                                                   "\u20A6-150.00",
                                                   14},
                                           DayCase{"NextDay",
                                                   "2025-03-05T09:00:00",
                                                   {"after"},
                                                   {"e-after"},
                                                   "\u20A650.00",
                                                   "\u20A69.00",
                                                   "\u20A641.00",
                                                   6},
                                           DayCase{"EmptyDay",
                                                   "2025-06-01T12:00:00",
                                                   {},
                                                   {},
                                                   "\u20A60.00",
                                                   "\u20A60.00",
                                                   "\u20A60.00",
                                                   0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With nothing to pick from, the chosen date is irrelevant, so the current time does no harm here.
TEST(DailyReportEmpty, NoRecords) {
    const auto report = reports::dailyReport({}, {}, DateTime::now());
    EXPECT_TRUE(report.transactions.empty());
    EXPECT_EQ(report.sales.text(), "\u20A60.00");
    EXPECT_EQ(report.profit.text(), "\u20A60.00");
    EXPECT_EQ(report.itemsSold, 0);
}

// In a zone away from UTC, a sale stored with a zone is counted (and dated) on its local day,
// and a day shortened by a clock change still ends at the next local midnight.
class ZoneTest : public ::testing::Test {
protected:
    // Changing the variable is not enough: tzset makes the C library read it again, and DateTime
    // is told afterwards, when the new zone is in force. Call it before building records or
    // parsing dates, so that they are read in the new zone.
    void use(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        ostrel::DateTime::localZoneChanged();
    }
    // The zone belongs to the whole process, so it is put back in the same three steps for the
    // tests that run later. A variable that was not set before is removed, not left empty.
    ~ZoneTest() override {
        if (m_previous)
            ::setenv("TZ", m_saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        ostrel::DateTime::localZoneChanged();
    }
    // Runs before any use(), while the variable still has its original value. The text is copied,
    // as the pointer from getenv may not survive a later setenv.
    ZoneTest() {
        if (const char* tz = std::getenv("TZ")) {
            m_previous = true;
            m_saved = tz;
        }
    }

private:
    // Tells a variable that was set to an empty text from one that was not set.
    bool m_previous = false;
    std::string m_saved;
};

TEST_F(ZoneTest, UtcStampCountsOnItsLocalDay) {
    use("Africa/Lagos");  // UTC+1 all year
    // 23:30 UTC on 4 March is 00:30 on 5 March in Lagos.
    const std::vector<BusinessTransaction> sales = {
        sale("late", 5.0, "b1", "2025-03-04T23:30:00Z")};
    // Its UTC date is 4 March, but that day must not count it.
    EXPECT_TRUE(reports::dailyReport(sales, {}, DateTime::parse("2025-03-04T12:00:00"))
                    .transactions.empty());
    EXPECT_EQ(
        reports::dailyReport(sales, {}, DateTime::parse("2025-03-05T12:00:00")).transactions.size(),
        1u);
    // The text is taken from the local date as well: day, month and year without leading zeros.
    EXPECT_EQ(reports::dateText(sales[0].date()), "5/3/2025");
}

TEST_F(ZoneTest, ShortDayOfAClockChange) {
    // The day starts at UTC-5 and ends at UTC-4. An end computed as the start plus 24 hours would
    // fall at 01:00 on 10 March and take in sale "b", which lies exactly on the true end.
    use("America/New_York");  // 9 March 2025 has 23 hours
    const std::vector<BusinessTransaction> sales = {sale("a", 1.0, "b1", "2025-03-09T23:59:00"),
                                                    sale("b", 1.0, "b1", "2025-03-10T00:00:00")};
    const auto report = reports::dailyReport(sales, {}, DateTime::parse("2025-03-09T01:00:00"));
    EXPECT_EQ(ids(report.transactions), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace reportstest
