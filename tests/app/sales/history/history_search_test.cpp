// Searching the history, the details and invoice of a sale, and which sale a card's position
// names while a query is active.

#include <QSignalSpy>

#include "history_fixture.h"
#include "models/invoice.h"

namespace historytest {
namespace {

using ostrel::BusinessTransaction;
using ostrel::DateTime;
using ostrel::SalesHistoryScreen;

// Builds a sale whose total follows from its price, 3 x 2.5 = 7.5 for the rice. Customer id,
// product id and branch are the same for every record, so two sales with different customer names
// still point to the same customer document.
BusinessTransaction record(const std::string& id, const std::string& customer,
                           const std::string& product, int64_t quantity, double unitPrice,
                           const std::string& date) {
    return BusinessTransaction(BusinessTransaction::Fields{
        .id = id,
        .customerId = "cust1",
        .customerName = customer,
        .productId = "p1",
        .productName = product,
        .quantity = quantity,
        .unitPrice = unitPrice,
        .totalAmount = unitPrice * static_cast<double>(quantity),
        .date = DateTime::parse(date),
        .branchId = "b1",
    });
}

// The two ids differ from the fifth digit on (17411 and 17412), which lets a query of leading
// digits pick out one sale. Names, amounts and months differ as well, so a query that matches both
// sales shows up as an extra id.
const BusinessTransaction kRice = record("1741166400123", "Ada Obi", "Rice", 3, 2.5,
                                         "2025-03-05T09:07:00.000");
const BusinessTransaction kBeans = record("1741252800456", "Musa Bello", "Beans", 1, 7.0,
                                          "2025-04-10T16:30:00.000");

// `query` holds UTF-8 bytes, as one case contains the Naira sign. `expected` lists ids in the
// order the test tries the sales, rice before beans.
struct SearchCase {
    const char* query;
    std::vector<std::string> expected;
};

// No backend is needed here: the matching is a static function of a sale and a query, so these
// cases run without the history fixture.
class HistorySearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HistorySearchTest, MatchesTheJoinedStoredValues) {
    const SearchCase& c = GetParam();
    std::vector<std::string> found;
    for (const auto& sale : {kRice, kBeans}) {
        if (SalesHistoryScreen::matches(sale, QString::fromUtf8(c.query)))
            found.push_back(sale.id());
    }
    EXPECT_EQ(found, c.expected) << "query \"" << c.query << "\"";
}

// The cases pin down the searched text: the values are joined by single blanks, with quantity,
// unit price, total and date in that order after the product name. So "rice 3 2.5" runs across
// three values, and "7.0 7.0" finds the beans, whose unit price and total are equal. Case and
// outer blanks of the query do not count, and a blank query matches every sale.
INSTANTIATE_TEST_SUITE_P(
    Queries, HistorySearchTest,
    ::testing::Values(SearchCase{"", {"1741166400123", "1741252800456"}},
                      SearchCase{"   ", {"1741166400123", "1741252800456"}},
                      SearchCase{"17411", {"1741166400123"}},           // first digits of an id
                      SearchCase{"2025-03", {"1741166400123"}},         // part of the stored date
                      SearchCase{"  mUSA bello ", {"1741252800456"}},   // other case, blanks
                      SearchCase{"rice 3 2.5", {"1741166400123"}},      // spans three values
                      SearchCase{"7.0 7.0", {"1741252800456"}},         // reals as 7.0
                      SearchCase{"beans 1 7.0 7.0 2025-04", {"1741252800456"}},
                      SearchCase{"₦", {}},                              // shown, not stored
                      SearchCase{"07/03", {}}));

class HistoryScreenTest : public HistoryFixture {};

TEST_F(HistoryScreenTest, ShowsCardsAndDetailsInTheScreensTexts) {
    putProduct("p1", 10);
    putSale(kRice);
    auto screen = open();
    ASSERT_EQ(screen->rows().size(), 1);
    const QVariantMap row = screen->rows().front().toMap();
    EXPECT_EQ(row["productName"].toString(), "Rice");
    EXPECT_EQ(row["customerLine"].toString(), "Customer: Ada Obi");
    EXPECT_EQ(row["quantityLine"].toString(), QString::fromUtf8("Quantity: 3   Unit Price: ₦2.50"));
    EXPECT_EQ(row["dateText"].toString(), "05/03/2025 09:07");
    EXPECT_EQ(row["totalText"].toString(), QString::fromUtf8("₦7.50"));

    screen->_showTransactionDetails(0);
    ASSERT_TRUE(screen->detailsOpen());
    const QVariantMap d = screen->details();
    EXPECT_EQ(d["unitPriceLine"].toString(), QString::fromUtf8("Unit Price: ₦2.50"));
    EXPECT_EQ(d["totalLine"].toString(), QString::fromUtf8("Total: ₦7.50"));
    EXPECT_EQ(d["dateLine"].toString(), "Date: 05/03/2025 09:07");
    screen->closeDetails();
    EXPECT_FALSE(screen->detailsOpen());

    // The query narrows `rows()` only. `hasTransactions()` looks past it, which is how an empty
    // search result stays distinct from an empty history.
    screen->setSearchQuery("nothing like it");
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_TRUE(screen->hasTransactions());  // an empty result, not the "No transactions" card
}

// A card's position counts within the filtered rows, not within the whole list. The query leaves
// only the sale at list position 1, which then becomes row 0; a lookup in the unfiltered list
// would name the other sale.
TEST_F(HistoryScreenTest, DeleteButtonOfAShownCardNamesThatCardsSale) {
    putProduct("p1", 10);
    putSale(kRice);
    putSale(kBeans);
    auto screen = open();
    ASSERT_EQ(screen->transactions().size(), 2u);
    // The load order is read from the screen rather than assumed, and the id is copied because the
    // sale leaves the list before its last use below.
    const std::string second = screen->transactions()[1].id();
    screen->setSearchQuery(QString::fromStdString(
        second == kBeans.id() ? std::string("beans") : std::string("rice")));
    ASSERT_EQ(screen->rows().size(), 1);

    screen->_deleteTransaction(0);
    ASSERT_TRUE(screen->deleteConfirmationOpen());
    // Refers to one of the constants above, not to an element of the screen's list, so it stays
    // valid while the deletion changes that list.
    const BusinessTransaction& target = second == kBeans.id() ? kBeans : kRice;
    EXPECT_EQ(screen->deleteConfirmationText(),
              "Delete the sale of " + QString::number(target.quantity()) + " " +
                  QString::fromStdString(target.productName()) +
                  "?\n\nThe quantity sold will be returned to stock.");
    screen->cancelDeletion();
    EXPECT_EQ(screen->transactions().size(), 2u);  // "Cancel" changes nothing

    screen->_deleteTransaction(0);
    // Called directly instead of through the dialog's confirmation, because this returns something
    // the test can await before it checks the result.
    auto deleting = screen->deleteConfirmed(target);
    testsupport::await(std::move(deleting));
    ASSERT_EQ(screen->transactions().size(), 1u);
    // The query is still active, yet `transactions()` holds the sale that the query hides:
    // deleting the shown one must leave exactly that one.
    EXPECT_NE(screen->transactions()[0].id(), second);
    EXPECT_FALSE(exists(companyPath("transactions/" + second)));
}

// Sets a sale with both an invoice and a known customer against one with neither. The missing
// parts become "INV-" and empty contact fields, while name, amounts and quantity come from the
// sale in both cases.
TEST_F(HistoryScreenTest, InvoiceCarriesTheStoredNumberOrINVAndTheKnownCustomer) {
    putProduct("p1", 10);
    putCustomer("cust1", "Ada Obi", "0803", "ada@example.com");
    // Works on a copy of the fields, so `kBeans` stays unchanged for the other tests. The new id
    // has no customer document, which makes the contact lookup come up empty.
    auto strangerFields = kBeans.fields();
    strangerFields.customerId = "gone";
    const BusinessTransaction stranger(strangerFields);
    putSale(kRice);
    putSale(stranger);
    ostrel::Invoice::Fields invoice;
    // The invoice carries the id of its sale and is stored under it in the account's own
    // documents; this is the link from sale to invoice number.
    invoice.id = kRice.id();
    invoice.invoiceNumber = "INV-2025-000007";
    invoice.customerName = kRice.customerName();
    invoice.date = kRice.date();
    invoice.subtotal = invoice.totalAmount = kRice.totalAmount();
    invoice.paymentStatus = ostrel::Invoice::kUnpaid;
    put(userPath("invoices/" + kRice.id()), ostrel::Invoice(invoice).toMap());
    // Opened only after the documents are in place, since the contact details come from the
    // customers the screen has loaded.
    auto screen = open();

    struct Case {
        BusinessTransaction sale;
        QString number, phone, email;
    };
    const Case cases[] = {
        {kRice, "INV-2025-000007", "0803", "ada@example.com"},
        {stranger, "INV-", "", ""},  // no invoice of this account, customer not on the screen
    };
    for (const auto& c : cases) {
        // A new spy for each case, so that a count of 1 means this very call emitted the signal
        // once.
        QSignalSpy requested(screen.get(), &SalesHistoryScreen::invoiceRequested);
        auto opening = screen->openInvoice(c.sale);
        testsupport::await(std::move(opening));
        ASSERT_EQ(requested.size(), 1);
        const QVariantMap p = requested.front().front().toMap();
        EXPECT_EQ(p["invoiceNumber"].toString(), c.number);
        EXPECT_EQ(p["customerPhone"].toString(), c.phone);
        EXPECT_EQ(p["customerEmail"].toString(), c.email);
        EXPECT_EQ(p["customerName"].toString(), QString::fromStdString(c.sale.customerName()));
        EXPECT_DOUBLE_EQ(p["subtotal"].toDouble(), c.sale.totalAmount());
        EXPECT_DOUBLE_EQ(p["totalAmount"].toDouble(), c.sale.totalAmount());
        EXPECT_EQ(p["quantity"].toLongLong(), c.sale.quantity());
    }

    // A failed invoice read opens nothing and shows nothing.
    hooks().failNext("query", cloud::Exception("unavailable", "down"));
    QSignalSpy requested(screen.get(), &SalesHistoryScreen::invoiceRequested);
    auto opening = screen->openInvoice(kRice);
    testsupport::await(std::move(opening));
    // The same sale produced a request a moment ago. A failed read is therefore not treated like a
    // missing invoice, which would still open with "INV-".
    EXPECT_EQ(requested.size(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

}  // namespace
}  // namespace historytest
