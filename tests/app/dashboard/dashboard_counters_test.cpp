// The home page's counters, lists and business name over seeded company records.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/dashboard_menu.h"
#include "dashboard_fixture.h"
#include "models/date_time.h"

namespace dashboardtest {
namespace {

using ostrel::BusinessExpense;
using ostrel::BusinessTransaction;
using ostrel::Customer;
using ostrel::DashboardScreen;
using ostrel::DateTime;
using ostrel::Product;

// Writes each record through its model's own toMap(), so the screen reads the stored form that the
// models define. Putting a record under an id that is already there replaces it, which the role
// test relies on.
class CountersTest : public DashboardFixture {
protected:
    void product(const std::string& id, int64_t stock, int64_t limit, const std::string& branch = "") {
        put(companyPath("products/" + id),
            Product({.id = id, .name = "Product " + id, .stockQuantity = stock,
                     .lowStockLimit = limit, .branchId = branch})
                .toMap());
    }
    void customer(const std::string& id, const std::string& branch = "", bool deleted = false) {
        put(companyPath("customers/" + id),
            Customer({.id = id, .name = "Customer " + id, .branchId = branch, .isDeleted = deleted})
                .toMap());
    }
    // Sale ids are millisecond times of equal length, like the sales screen's.
    void sale(int n, double amount, const std::string& branch = "") {
        // Equal length makes the text order of ids the same as their number order; with plain
        // numbers "9" would sort after "10". All sales here share one date, so "newest first" can
        // only come from the id: sale 7 is 1741180000007 and comes before sale 6.
        const std::string id = std::to_string(1741180000000LL + n);
        put(companyPath("transactions/" + id),
            BusinessTransaction({.id = id, .customerName = "Ada", .productName = "Sale " + std::to_string(n),
                                 .quantity = n, .totalAmount = amount,
                                 .date = DateTime::parse("2025-03-05T14:07:09"), .branchId = branch})
                .toMap());
    }
    void expense(const std::string& id, double amount, const std::string& branch = "") {
        put(companyPath("expenses/" + id),
            BusinessExpense({.id = id, .title = "Expense " + id, .amount = amount, .branchId = branch})
                .toMap());
    }
    // Keeps the order of the input, so comparing the result checks the sorting as well as the
    // content.
    static std::vector<std::string> ids(const std::vector<BusinessTransaction>& sales) {
        std::vector<std::string> out;
        for (const auto& s : sales)
            out.push_back(s.id());
        return out;
    }
    static std::vector<std::string> ids(const std::vector<Product>& products) {
        std::vector<std::string> out;
        for (const auto& p : products)
            out.push_back(p.id());
        return out;
    }
    // Takes one column out of the rows handed to QML. A row without the key gives an empty text,
    // which shows up as a mismatch in the comparison.
    static QStringList field(const QVariantList& rows, const char* name) {
        QStringList out;
        for (const QVariant& r : rows)
            out.append(r.toMap().value(name).toString());
        return out;
    }
};

TEST_F(CountersTest, SeededCompanyGivesCountersAndLists) {
    member("owner");
    product("p1", 5, 5);  // at the limit: listed
    product("p2", 6, 5);  // one above: not listed
    product("p3", 0, 2);
    customer("c1");
    customer("c2");
    customer("c3");
    // The fourth customer is stored but marked deleted, so the counter must say 3.
    customer("c4", "", /*deleted=*/true);
    const double amounts[] = {10.5, 20.25, 30, 40, 50, 60, 70.1};
    // Summed alongside the writes: 10.5 + 20.25 + 30 + 40 + 50 + 60 + 70.1 = 280.85, the figure
    // that the first card shows below. It covers all seven sales, though just five are listed.
    double expectedSales = 0;
    for (int n = 1; n <= 7; ++n) {
        sale(n, amounts[n - 1]);
        expectedSales += amounts[n - 1];
    }
    expense("e1", 12.5);
    expense("e2", 7.25);

    auto screen = openDashboard();

    EXPECT_EQ(screen->totalCustomers(), 3);
    EXPECT_EQ(screen->totalTransactions(), 7);
    EXPECT_DOUBLE_EQ(screen->totalSales(), expectedSales);
    EXPECT_DOUBLE_EQ(screen->totalExpenses(), 19.75);
    // The five newest sales, newest first.
    EXPECT_EQ(ids(screen->recentTransactions()),
              (std::vector<std::string>{"1741180000007", "1741180000006", "1741180000005",
                                        "1741180000004", "1741180000003"}));
    // A product is listed when its stock is at or below its own limit: p1 has 5 of 5 and p3 has 0
    // of 2, while p2 has 6 of 5.
    EXPECT_EQ(ids(screen->lowStockProducts()), (std::vector<std::string>{"p1", "p3"}));

    EXPECT_EQ(field(screen->cards(), "title"),
              (QStringList{"Total Sales", "Transactions", "Total Customers", "Expenses"}));
    EXPECT_EQ(field(screen->cards(), "value"),
              (QStringList{"\u20A6280.85", "7", "3", "\u20A619.75"}));
    EXPECT_EQ(field(screen->cards(), "icon"),
              (QStringList{"trending_up", "receipt_long", "people", "money_off"}));

    // The front row is sale 7, whose quantity equals its number. The date is written day first
    // without leading zeros, so 2025-03-05 becomes 5/3/2025, and the amount 70.1 gets two
    // decimals.
    const QVariantMap newest = screen->recentTransactionRows().front().toMap();
    EXPECT_EQ(newest.value("title").toString(), "Sale 7");
    EXPECT_EQ(newest.value("subtitle").toString(), "Ada \u2022 Qty: 7");
    EXPECT_EQ(newest.value("date").toString(), "5/3/2025");
    EXPECT_EQ(newest.value("amount").toString(), "\u20A670.10");

    EXPECT_EQ(field(screen->lowStockRows(), "title"), (QStringList{"Product p1", "Product p3"}));
    EXPECT_EQ(field(screen->lowStockRows(), "subtitle"),
              (QStringList{"Stock remaining: 5", "Stock remaining: 0"}));
    EXPECT_EQ(field(screen->lowStockRows(), "limit"), (QStringList{"Limit: 5", "Limit: 2"}));
    EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
}

TEST_F(CountersTest, FewerThanFiveSalesAreAllListedNewestFirst) {
    member("owner");
    sale(1, 1);
    sale(2, 2);
    sale(3, 3);
    auto screen = openDashboard();
    EXPECT_EQ(ids(screen->recentTransactions()),
              (std::vector<std::string>{"1741180000003", "1741180000002", "1741180000001"}));
}

// With no company records at all the figures must still be formatted zeros and the lists empty,
// not an error.
TEST_F(CountersTest, EmptyCompanyStartsAtZero) {
    member("owner");
    auto screen = openDashboard();
    EXPECT_EQ(field(screen->cards(), "value"),
              (QStringList{"\u20A60.00", "0", "0", "\u20A60.00"}));
    EXPECT_TRUE(screen->recentTransactionRows().isEmpty());
    EXPECT_TRUE(screen->lowStockRows().isEmpty());
}

// Managers and staff see their own branch's figures; staff without the expenses tile.
TEST_F(CountersTest, CountersFollowRoleAndBranch) {
    // What one role should see: the number of cards, then the customers and sales counted out of
    // the two stored of each.
    struct Case {
        const char* role;
        int tiles;
        int customers;
        int sales;
    };
    // Owner and admin count both branches. Manager and staff count just b1, and staff lose one
    // card, leaving 3.
    const Case cases[] = {
        {"owner", 4, 2, 2}, {"admin", 4, 2, 2}, {"manager", 4, 1, 1}, {"staff", 3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // The first round starts with nobody signed in; later rounds still have the previous
        // role's user.
        if (auth.currentUser())
            signOut();
        const std::string uid = signIn(std::string(c.role) + "@example.com");
        // Every role gets the same branch in its profile, owner and admin too, so a wider view can
        // only come from the role and not from a missing branch.
        setProfile(cloud::Map{{"companyId", kCompany}, {"role", c.role}, {"branchId", "b1"}});
        // The same ids are written again in each round, so the records are replaced and the totals
        // stay at two customers and two sales.
        customer("k1", "b1");
        customer("k2", "b2");
        sale(1, 10, "b1");
        sale(2, 20, "b2");
        auto screen = openDashboard();
        EXPECT_EQ(screen->cards().size(), c.tiles);
        EXPECT_EQ(screen->totalCustomers(), c.customers);
        EXPECT_EQ(screen->totalTransactions(), c.sales);
    }
}

// The counters come from aggregation queries and the newest sales from a query: a failure of
// either keeps what is shown and names the read that failed.
TEST_F(CountersTest, FailedReadKeepsCountersAndShowsMessage) {
    // Pairs the backend operation to break with the service call that the log must name for it.
    struct Case {
        const char* operation;
        const char* step;
    };
    const Case cases[] = {
        {"aggregation", "DatabaseService::getTransactionFigures"},
        {"query", "DatabaseService::getRecentTransactions"},
    };
    member("owner");
    customer("c1");
    sale(1, 99.5);
    auto screen = openDashboard();
    ASSERT_EQ(screen->totalCustomers(), 1);
    // Added after the first load, so a refresh that applied the customer count would show 2. The
    // count staying at 1 below proves that a failed transactions read holds back the other figures
    // as well.
    customer("c2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        auto& messages = ostrel::TransientMessages::instance();
        // Dismissing one message can bring up the next in the queue, hence the loop. Without it,
        // text from the previous round could mix with this round's.
        while (messages.showing())
            messages.dismiss();
        shownMessages.clear();
        // Fails one matching operation, and just on the transactions path, so the screen's other
        // reads go through and the next round starts with no failure left over.
        hooks().failNext(c.operation, cloud::Exception("unavailable", "The service is unavailable."),
                         1, companyPath("transactions"));
        // Choosing the first menu entry makes the open screen load its data again, which is where
        // the armed failure strikes.
        ASSERT_TRUE(screen->selectMenuItem(0));
        waitForLoads(*screen);

        EXPECT_EQ(screen->totalCustomers(), 1);
        EXPECT_EQ(screen->totalTransactions(), 1);
        EXPECT_DOUBLE_EQ(screen->totalSales(), 99.5);
        EXPECT_EQ(shownMessages, QStringList{"Could not load dashboard data."});
        // The block must match as a whole, frame lines included, and its stack trace line is what
        // tells the two failing reads apart.
        EXPECT_TRUE(console.containsBlock(
            {QString(46, '='), "DASHBOARD DATA ERROR",
             "ERROR: [unavailable] The service is unavailable.",
             QString("STACK TRACE: at ") + c.step + " (DashboardScreen::_loadDashboardData)",
             QString(46, '=')}))
            << console.lines().join("\n").toStdString();
    }
}

// Sale amounts of both number kinds add up, and sales beyond the newest five only count.
TEST_F(CountersTest, ManySalesOfBothNumberKindsAddUp) {
    member("owner");
    double expected = 0;
    // Every fourth sale is stored as an integer: 4 + 8 + ... + 40 = 220. The other thirty numbers
    // add up to 600, times 1.25 is 750, so the expected total is 970. A sum that took in one
    // number kind alone would miss 220 or 750.
    for (int n = 1; n <= 40; ++n) {
        const std::string id = std::to_string(1741180000000LL + n);
        cloud::Map map = BusinessTransaction({.id = id, .customerName = "Ada",
                                              .productName = "Sale " + std::to_string(n),
                                              .quantity = 1, .totalAmount = n * 1.25,
                                              .date = DateTime::parse("2025-03-05T14:07:09")})
                             .toMap();
        // Older tills stored whole amounts as integers.
        if (n % 4 == 0)
            map.set("totalAmount", cloud::Value(int64_t{n}));
        expected += n % 4 == 0 ? n : n * 1.25;
        put(companyPath("transactions/" + id), std::move(map));
    }
    auto screen = openDashboard();
    EXPECT_EQ(screen->totalTransactions(), 40);
    EXPECT_DOUBLE_EQ(screen->totalSales(), expected);
    EXPECT_EQ(ids(screen->recentTransactions()),
              (std::vector<std::string>{"1741180000040", "1741180000039", "1741180000038",
                                        "1741180000037", "1741180000036"}));
}

// Two separate loads meet the missing company: the figures show a message and log an error, while
// the business name just logs its own line.
TEST_F(CountersTest, ProfileWithoutCompanyFailsWithServiceMessage) {
    member("owner", std::nullopt, std::nullopt);
    auto screen = openDashboard();
    EXPECT_EQ(shownMessages, QStringList{"Could not load dashboard data."});
    EXPECT_EQ(console.lineStartingWith("ERROR: "),
              "ERROR: Exception: Company information is missing.");
    EXPECT_TRUE(console.contains("BUSINESS NAME: COMPANY ID NOT FOUND"));
}

// One company record and what the home page should make of it. An unset optional leaves the field
// out of the record, which is a different case from storing an empty text.
struct NameCase {
    const char* name;
    bool companyExists;
    std::optional<std::string> companyName;  // `name`
    std::optional<std::string> fallbackName; // `companyName`
    std::optional<std::string> logoUrl;
    // The name as read, which may be empty, next to the text on the page, where a placeholder
    // stands in for an empty name.
    QString expectName;
    QString expectShown;
    QString expectLogo;
    QString expectLog;
};
// Lets googletest print a failing case by its name instead of as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class BusinessNameTest : public DashboardFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(BusinessNameTest, ReadsNameFallbackAndLogo) {
    const NameCase& c = GetParam();
    member("owner");
    if (c.companyExists) {
        // The owner field gives the record some content even when no name is set, so "neither"
        // tests a company that exists without a name, unlike "noCompany", where nothing is stored.
        cloud::Map company{{"ownerId", "x"}};
        if (c.companyName)
            company.set("name", *c.companyName);
        if (c.fallbackName)
            company.set("companyName", *c.fallbackName);
        if (c.logoUrl)
            company.set("logoUrl", *c.logoUrl);
        put(companyPath(), std::move(company));
    }
    auto screen = openDashboard();
    EXPECT_EQ(screen->businessName(), c.expectName);
    EXPECT_EQ(screen->displayBusinessName(), c.expectShown);
    EXPECT_EQ(screen->logoUrl(), c.expectLogo);
    EXPECT_TRUE(console.contains(c.expectLog)) << console.lines().join("\n").toStdString();
    EXPECT_TRUE(console.containsBlock({QString(42, '='), "LOADING BUSINESS NAME",
                                       "USER: owner@example.com", "COMPANY ID: c1",
                                       QString(42, '=')}));
}

// The cases pin the order of choice: `name` wins over `companyName` once trimmed, so "  Acme
// Stores " beats "Other". An empty or absent name falls back, and a name of blanks counts as
// empty. The log tells a company without a usable name (found, but empty) from one that isn't
// there. The case names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Companies, BusinessNameTest,
    ::testing::Values(
        NameCase{"name", true, "  Acme Stores ", "Other", " https://x.test/logo.png ",
                 "Acme Stores", "Acme Stores", "https://x.test/logo.png",
                 "BUSINESS NAME FOUND: \"Acme Stores\""},
        NameCase{"emptyNameFallsBack", true, "", " Beta Ltd", {}, "Beta Ltd", "Beta Ltd", "",
                 "BUSINESS NAME FOUND: \"Beta Ltd\""},
        NameCase{"absentNameFallsBack", true, {}, "Gamma", {}, "Gamma", "Gamma", "",
                 "BUSINESS NAME FOUND: \"Gamma\""},
        NameCase{"neither", true, "  ", {}, {}, "", "Your Business Name", "",
                 "BUSINESS NAME FOUND: \"\""},
        NameCase{"noCompany", false, {}, {}, {}, "", "Your Business Name", "",
                 "BUSINESS NAME: COMPANY NOT FOUND"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountersTest, BusinessNameFailureIsOnlyLogged) {
    member("owner");
    put(companyPath(), cloud::Map{{"name", "Acme"}});
    // A good name is stored, but the one read of the company record fails, so the placeholder must
    // show. Unlike a failure of the figures, this raises no message for the user.
    hooks().failNext("get", cloud::Exception("unavailable", "offline"), 1, "companies/c1");
    auto screen = openDashboard();
    EXPECT_EQ(screen->displayBusinessName(), "Your Business Name");
    EXPECT_TRUE(console.containsBlock({QString(42, '='), "BUSINESS NAME ERROR",
                                       "ERROR: [unavailable] offline",
                                       "STACK TRACE: at reading the company "
                                       "(DashboardScreen::_loadBusinessName)",
                                       QString(42, '=')}))
        << console.lines().join("\n").toStdString();
    EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
}

TEST(DashboardCards, ColourFollowsTitle) {
    using ostrel::dashboard::DashboardCard;
    EXPECT_EQ(DashboardCard::_getCardColor("Total Sales"), QColor("#2196f3"));
    EXPECT_EQ(DashboardCard::_getCardColor("Total Customers"), QColor("#673ab7"));
    EXPECT_EQ(DashboardCard::_getCardColor("Transactions"), QColor("#009688"));
    EXPECT_EQ(DashboardCard::_getCardColor("Expenses"), QColor("#f44336"));
    // A title outside the four known ones gets the default colour.
    EXPECT_EQ(DashboardCard::_getCardColor("Anything else"), QColor("#3f51b5"));
}

TEST(DashboardCards, GridColumnsAndRatios) {
    // The switch lies at exactly 600: 599.9 still gives one column at ratio 2.5, while 600 gives
    // two at 2.2. Widths are fractional, so the value just below the limit is tested too.
    const struct {
        double width;
        int columns;
        double ratio;
    } cases[] = {{300, 1, 2.5}, {599, 1, 2.5}, {599.9, 1, 2.5}, {600, 2, 2.2}, {1000, 2, 2.2}};
    for (const auto& c : cases) {
        EXPECT_EQ(DashboardScreen::cardColumns(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(DashboardScreen::cardAspectRatio(c.width), c.ratio) << c.width;
    }
}

}  // namespace
}  // namespace dashboardtest
