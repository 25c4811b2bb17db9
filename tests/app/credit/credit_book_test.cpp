// The credit book: its figures over every loaded account, the search, the load failure with
// "Try Again", the role scope, the refresh rule and a closed screen.
#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

#include "credit_fixture.h"

namespace credittest {
namespace {

using ostrel::CreditAccount;
using ostrel::CreditBookScreen;
using testsupport::await;

// Accounts as pairs of amounts, with the three texts expected for their totals. The texts are
// compared whole, so the currency sign and the two decimals count too.
struct SummaryCase {
    const char* name;
    std::vector<std::pair<double, double>> accounts;  // {totalCredit, totalPaid}
    const char* outstanding;
    const char* credit;
    const char* paid;
};

class CreditSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

// Calls the static summarize() on accounts built in memory, so neither a screen nor the store
// takes part.
TEST_P(CreditSummaryTest, FiguresOverAllAccounts) {
    const SummaryCase& c = GetParam();
    std::vector<CreditAccount> accounts;
    for (size_t i = 0; i < c.accounts.size(); ++i)
        accounts.push_back(CreditFixture::account("a" + std::to_string(i), "A", "",
                                                  c.accounts[i].first, c.accounts[i].second));
    const auto summary = CreditBookScreen::summarize(accounts);
    EXPECT_EQ(summary.accountCount, static_cast<int>(c.accounts.size()));
    EXPECT_EQ(summary.totalOutstanding.toStdString(), c.outstanding);
    EXPECT_EQ(summary.creditTotal.toStdString(), c.credit);
    EXPECT_EQ(summary.paidTotal.toStdString(), c.paid);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Outstanding is summed account by account and is not credit minus paid: in "overpaid" the first
// account adds 0 and the second 150, giving 150, while 300 - 180 would give 120. Each amount is
// rounded to kobo before it is added, so ten times 0.1 is ten times 10 kobo, exactly ₦1.00. In
// "notANumber" the bad credit spoils both the credit and the outstanding figure, but paid stays
// ₦0.00 because both paid amounts are usable.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditSummaryTest,
    ::testing::Values(
        SummaryCase{"none", {}, "₦0.00", "₦0.00", "₦0.00"},
        SummaryCase{"one", {{500, 150.25}}, "₦349.75", "₦500.00", "₦150.25"},
        // An overpaid account adds 0, never a negative amount.
        SummaryCase{"overpaid", {{100, 130}, {200, 50}}, "₦150.00", "₦300.00", "₦180.00"},
        // Ten accounts of 0.1 each: a plain sum of reals is 0.9999999999999999.
        SummaryCase{"tenths",
                    {{0.1, 0}, {0.1, 0}, {0.1, 0}, {0.1, 0}, {0.1, 0},
                     {0.1, 0}, {0.1, 0}, {0.1, 0}, {0.1, 0}, {0.1, 0}},
                    "₦1.00", "₦1.00", "₦0.00"},
        // Each account shows ₦1.00; the plain sum 3.0149999999999997 would show ₦3.01.
        SummaryCase{"sumOfShown", {{1.005, 0}, {1.005, 0}, {1.005, 0}}, "₦3.00", "₦3.00", "₦0.00"},
        // Paid with the 299.97 shown after three sales of 99.99: nothing is outstanding.
        SummaryCase{"settledDrift", {{99.99 + 99.99 + 99.99, 299.97}}, "₦0.00", "₦299.97", "₦299.97"},
        // An unusable stored amount shows as such rather than being left out.
        SummaryCase{"notANumber", {{100, 0}, {kNaN, 0}}, "₦NaN", "₦NaN", "₦0.00"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

class CreditBookTest : public CreditFixture {};

TEST_F(CreditBookTest, ListsInStoreOrderWithTheirStatusAndAmounts) {
    putAccount("cust1", "Ada Obi", "08031112222", 500, 150.25);
    putAccount("cust2", "Bola Ade", "", 100, 130);  // overpaid
    // As reals 0.1 + 0.2 is slightly more than 0.3; both are 30 kobo, so the account must count as
    // paid rather than active with ₦0.00 left.
    putAccount("cust3", "Chidi Eze", "07065554444", 0.1 + 0.2, 0.3);  // settled in kobo
    auto book = openBook();
    ASSERT_EQ(book->status(), "loaded");
    EXPECT_EQ(book->accountCount(), 3);
    // Only Ada's 500 - 150.25 is open; the overpaid and the settled account add 0. Credit is 500 +
    // 100 + 0.30, and paid is 150.25 + 130 + 0.30.
    EXPECT_EQ(book->totalOutstandingText(), "₦349.75");
    EXPECT_EQ(book->creditTotalText(), "₦600.30");
    EXPECT_EQ(book->paidTotalText(), "₦280.55");

    const QVariantList rows = book->rows();
    ASSERT_EQ(rows.size(), 3);
    const auto row = [&](int i) { return rows[i].toMap(); };
    EXPECT_EQ(row(0)["name"], "Ada Obi");
    EXPECT_EQ(row(0)["phone"], "08031112222");
    EXPECT_EQ(row(0)["status"], "Active");
    EXPECT_EQ(row(0)["totalCreditText"], "₦500.00");
    EXPECT_EQ(row(0)["totalPaidText"], "₦150.25");
    EXPECT_EQ(row(0)["outstandingText"], "₦349.75");
    EXPECT_EQ(row(1)["status"], "Paid");
    EXPECT_EQ(row(1)["outstandingText"], "₦0.00");
    EXPECT_EQ(row(2)["status"], "Paid");
    EXPECT_EQ(row(2)["outstandingText"], "₦0.00");
}

// The text is trimmed and matched without regard to case, anywhere in the name or the phone.
// Blanks alone match everyone.
TEST_F(CreditBookTest, SearchFiltersByNameOrPhoneButNotTheFigures) {
    putAccount("cust1", "Ada Obi", "08031112222", 500, 0);
    putAccount("cust2", "Bola ADE", "07012345678", 100, 0);
    putAccount("cust3", "Chidi Eze", "09080001111", 50, 0);
    auto book = openBook();
    struct Case {
        const char* query;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"", {"Ada Obi", "Bola ADE", "Chidi Eze"}},
        {"   ", {"Ada Obi", "Bola ADE", "Chidi Eze"}},
        {"ade", {"Bola ADE"}},
        {"  OBI ", {"Ada Obi"}},
        {"080", {"Ada Obi", "Chidi Eze"}},  // phone only: "0803...", "0908000..."
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        book->setSearchText(c.query);
        std::vector<std::string> names;
        for (const auto& row : book->rows())
            names.push_back(row.toMap()["name"].toString().toStdString());
        // Compares the names in order as well, so a filter that reshuffled the rows would fail.
        EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end())) << c.query;
        EXPECT_EQ(book->accountCount(), 3) << c.query;
        // 500 + 100 + 50, the same for each query, even for the one that shows no rows.
        EXPECT_EQ(book->totalOutstandingText(), "₦650.00") << c.query;
    }
    // Blanks are kept as typed (the clear button shows for them); clearing empties the text.
    book->setSearchText("  ");
    EXPECT_EQ(book->searchText(), "  ");
    book->clearSearch();
    EXPECT_EQ(book->searchText(), "");
    EXPECT_EQ(book->rows().size(), 3);
}

TEST_F(CreditBookTest, OpeningACardCarriesThatShownAccount) {
    putAccount("cust1", "Ada Obi", "0803", 500, 0);
    putAccount("cust2", "Bola Ade", "0701", 100, 0);
    auto book = openBook();
    // Leaves Bola as the only row, so index 0 now means cust2; without the search it would be
    // cust1.
    book->setSearchText("bola");
    std::vector<CreditAccount> opened;
    QObject::connect(book.get(), &CreditBookScreen::detailsRequested,
                     [&](const QVariant& v) { opened.push_back(v.value<CreditAccount>()); });
    // The index counts the rows shown, not all loaded accounts. Index 1 would exist in the full
    // list, but is past the end of the filtered one.
    book->openAccount(0);
    book->openAccount(1);  // out of the shown range: ignored
    ASSERT_EQ(opened.size(), 1u);
    // The signal carries the whole account inside a QVariant, equal to the stored one in every
    // compared field.
    EXPECT_EQ(opened[0], storedAccount("cust2"));
}

TEST_F(CreditBookTest, AFailedLoadShowsTheErrorAndTryAgainLoads) {
    putAccount("cust1", "Ada Obi", "0803", 500, 0);
    // Without companyId in the profile the load fails before any account is shown, and the reason
    // appears on the screen itself.
    setProfile({{"role", "owner"}});  // no company
    auto book = openBook();
    EXPECT_EQ(book->status(), "failed");
    EXPECT_EQ(book->errorText(), "Credit Book error: Exception: Company information is missing.");
    EXPECT_TRUE(shown.isEmpty()) << "no transient message";

    setProfile({{"companyId", kCompany}, {"role", "owner"}});
    // Fails one query only, so the first retry fails with a different error and the second one
    // succeeds.
    hooks().failNext("query", cloud::Exception("unavailable", "link down"));
    book->tryAgain();
    // The status turns to loading within tryAgain() itself. The wait below relies on this:
    // otherwise it would end at once on the old "failed".
    EXPECT_EQ(book->status(), "loading");
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() != "loading"; }));
    EXPECT_EQ(book->errorText(), "Credit Book error: [unavailable] link down");

    book->tryAgain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return book->status() != "loading"; }));
    EXPECT_EQ(book->status(), "loaded");
    EXPECT_EQ(book->accountCount(), 1);
}

// An owner sees both branches, 400 + 200 outstanding. A manager or a staff member sees only the
// branch they are assigned to, and without a branch they get an empty book that still counts as
// loaded, not an error.
TEST_F(CreditBookTest, RoleScope) {
    putAccount("cust1", "Ada Obi", "0803", 500, 100, "b1");
    putAccount("cust2", "Bola Ade", "0701", 200, 0, "b2");
    struct Case {
        const char* role;
        const char* branch;
        int count;
        const char* outstanding;
    };
    for (const Case& c : {Case{"owner", "", 2, "₦600.00"}, Case{"manager", "b1", 1, "₦400.00"},
                          Case{"staff", "b2", 1, "₦200.00"}, Case{"manager", "", 0, "₦0.00"},
                          Case{"staff", "", 0, "₦0.00"}}) {
        signInAs(c.role, c.branch);
        // A new screen for each role, since a book already open keeps the accounts it loaded.
        auto book = openBook();
        EXPECT_EQ(book->status(), "loaded") << c.role << c.branch;
        EXPECT_EQ(book->accountCount(), c.count) << c.role << c.branch;
        EXPECT_EQ(book->rows().size(), c.count) << c.role << c.branch;
        EXPECT_EQ(book->totalOutstandingText(), c.outstanding) << c.role << c.branch;
    }
}

TEST_F(CreditBookTest, KeepsItsFiguresUntilRefreshed) {
    putAccount("cust1", "Ada Obi", "0803", 500, 0);
    auto book = openBook();
    // Writes to the store behind the open book's back; 500 - 200 = 300 may show only after the
    // refresh.
    putAccount("cust1", "Ada Obi", "0803", 500, 200);  // a payment made elsewhere
    book->setSearchText("ada");
    book->clearSearch();
    // Gives a reload started by the search time to finish, so that it would be noticed here.
    testsupport::drainEvents();
    EXPECT_EQ(book->totalOutstandingText(), "₦500.00") << "searching does not reload";

    await(book->_refresh());
    EXPECT_EQ(book->status(), "loaded");
    EXPECT_EQ(book->totalOutstandingText(), "₦300.00");
    EXPECT_EQ(book->paidTotalText(), "₦200.00");
}

// A request overtaken by a newer one does not overwrite the newer result.
TEST_F(CreditBookTest, OnlyTheNewestRequestIsShown) {
    putAccount("cust1", "Ada Obi", "0803", 500, 0);
    // Holds the first query, the one the screen starts on its own when constructed. The refresh
    // below makes a second query, which is not held.
    auto first = hooks().deferNext("query");
    auto book = std::make_unique<CreditBookScreen>(service_, true);
    // The first query has to be under way before the second account is stored and the refresh
    // starts, or the order of the two requests would not be certain.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.reached(); }));
    putAccount("cust2", "Bola Ade", "0701", 100, 0);
    await(book->_refresh());
    EXPECT_EQ(book->accountCount(), 2);
    first.release();
    // The overtaken answer comes in during this wait; the two checks after it show that it was
    // dropped.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(book->accountCount(), 2);
    EXPECT_EQ(book->status(), "loaded");
}

TEST_F(CreditBookTest, ClosingWhileLoadingTouchesNothing) {
    putAccount("cust1", "Ada Obi", "0803", 500, 0);
    auto pending = hooks().deferNext("query");
    auto book = std::make_unique<CreditBookScreen>(service_, true);
    // Closing makes sense as a test only once the load is really in progress.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pending.reached(); }));
    auto refreshing = book->_refresh();  // its waiter outlives the screen too
    book.reset();
    pending.release();
    // The task taken before the screen was destroyed must still finish; a waiter left hanging
    // would block the test here.
    await(std::move(refreshing));
    // Time for a late continuation to run and post a message, which must not happen for a closed
    // screen.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace credittest
