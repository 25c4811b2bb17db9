// The sales screen's three ways of saving a sale, and the checks that come before them.
#include <QDate>

#include <gtest/gtest.h>

#include "sales_fixture.h"

namespace {

using namespace salestest;
using ostrel::TransactionsScreen;

// The number expected for a given draw, padded to six digits: in 2031 counter 1 gives
// INV-2031-000001.
std::string invoiceNumber(int counter) {
    std::string digits = std::to_string(counter);
    // The subtraction is unsigned, so the counter must not have more than six digits. For 1 it
    // inserts five zeros.
    digits.insert(0, 6 - digits.size(), '0');
    return "INV-" + std::to_string(QDate::currentDate().year()) + "-" + digits;
}

// The figures in the tests follow from this one product with 5 in stock at 250 each: two units
// cost 500 and leave 3. The page caches are not written here, so a test that needs them calls
// cachePages itself.
class SaleFlowTest : public SalesFixture {
protected:
    void SetUp() override {
        owner();
        seed(product("p1", 5, 250.0));
        seed(customer("k1"));
    }
};

// Cash and transfer take the same online path.
class OnlineSaleTest : public SaleFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OnlineSaleTest, LowersStoredStockAndWritesSaleInvoiceAndActivity) {
    auto screen = open();
    fill(*screen, "k1", "p1", "2", GetParam());
    // The total stands before the save: 2 times 250.
    EXPECT_DOUBLE_EQ(screen->totalAmount(), 500.0);
    save(*screen);

    ASSERT_EQ(screen->transactions().size(), 1u);
    const auto sale = screen->transactions().front();
    EXPECT_EQ(sale.quantity(), 2);
    EXPECT_EQ(sale.customerName(), "Customer k1");
    EXPECT_EQ(sale.branchId(), "b1");
    EXPECT_DOUBLE_EQ(sale.totalAmount(), 500.0);

    EXPECT_EQ(storedStock("p1"), 3);
    EXPECT_TRUE(exists(companyPath("transactions/" + sale.id())));
    // The account's own copy has to equal the sale on the screen field for field, while the
    // company's copy is only checked for being there.
    EXPECT_EQ(read("users/" + uid + "/transactions/" + sale.id()), sale.toMap());
    const cloud::Map invoice = read("users/" + uid + "/invoices/" + sale.id());
    // The backend is new for each test, so the first draw of the account gives counter 1.
    EXPECT_EQ(invoice.get("invoiceNumber").asString(), invoiceNumber(1));
    // Cash and Transfer both start as Unpaid. The credit sale further down is the one with a
    // status of its own.
    EXPECT_EQ(invoice.get("paymentStatus").asString(), "Unpaid");
    EXPECT_EQ(invoice.get("customerPhone").asString(), "080k1");
    EXPECT_EQ(count(companyPath("activityLogs")), 1u);

    // The screen follows the store; the selection stays, the quantity starts again.
    EXPECT_EQ(screen->products().front().stockQuantity(), 3);
    // The chosen product is checked apart from the list, because a list refreshed to 3 does not by
    // itself show that the selection was refreshed with it.
    EXPECT_EQ(screen->selectedProduct()->stockQuantity(), 3);
    EXPECT_EQ(screen->quantityText(), "1");
    EXPECT_EQ(screen->paymentType(), GetParam());
    EXPECT_EQ(messages(), QStringList{QString::fromStdString(
                              TransactionsScreen::kSaleSaved + invoiceNumber(1))});
    // Nothing pending, and the online path leaves the sales cache as the load wrote it.
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(cachedSales().empty());
}

INSTANTIATE_TEST_SUITE_P(CashAndTransfer, OnlineSaleTest, ::testing::Values("Cash", "Transfer"));

TEST_F(SaleFlowTest, OfflineSaleIsPendingAndFollowsInTheCaches) {
    // The product snapshot has to exist beforehand, since the offline sale is expected to lower
    // the stock inside it.
    cachePages({customer("k1")}, {product("p1", 5, 250.0)});
    auto screen = open();
    goOffline();
    // The spaces around the 3 are deliberate: the quantity is read without them and the sale is
    // for 3 units.
    fill(*screen, "k1", "p1", " 3 ", "Transfer");
    save(*screen);

    EXPECT_EQ(storedStock("p1"), 5) << "nothing reaches the store while offline";
    EXPECT_EQ(count(companyPath("transactions")), 0u);
    const auto pending = pendingSales();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].get("companyId").asString(), kCompany);
    EXPECT_EQ(pending[0].get("userId").asString(), uid);
    // A pending entry has the company and the user at the top and the sale itself one level down,
    // under "data", next to the customer's phone number.
    const cloud::Map data = pending[0].get("data").asMap();
    EXPECT_EQ(data.get("customerPhone").asString(), "080k1");
    ASSERT_EQ(screen->transactions().size(), 1u);
    // What waits to be sent must be the very sale shown on the screen, with the same id and
    // amounts.
    EXPECT_EQ(data.get("transaction").asMap(), screen->transactions().front().toMap());
    EXPECT_EQ(screen->transactions().front().quantity(), 3);

    // 5 less 3 gives 2 on the screen and in the snapshot, so a screen opened later offline does
    // not offer the sold units again.
    EXPECT_EQ(screen->selectedProduct()->stockQuantity(), 2);
    EXPECT_EQ(screen->quantityText(), "1");
    const auto page = testsupport::await(ostrel::ProductOfflineCacheService::instance().loadPage(uid));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->products.front().stockQuantity(), 2);
    ASSERT_EQ(cachedSales().size(), 1u);
    EXPECT_EQ(cachedSales().front().id(), screen->transactions().front().id());
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kOfflineSaved});
}

TEST_F(SaleFlowTest, CreditSaleRecordsCreditAndActivityAndCaches) {
    cachePages({customer("k1")}, {product("p1", 5, 250.0)});
    auto screen = open();
    fill(*screen, "k1", "p1", "2", "Credit");
    // A credit sale without a due date is refused before anything else is looked at.
    screen->setDueDate(QDate::currentDate().addDays(7));
    save(*screen);

    ASSERT_EQ(screen->transactions().size(), 1u);
    const auto sale = screen->transactions().front();
    EXPECT_EQ(storedStock("p1"), 3);
    const cloud::Map invoice = read("users/" + uid + "/invoices/" + sale.id());
    EXPECT_EQ(invoice.get("paymentStatus").asString(), "Credit");
    // The credit entry is filed under the customer and bears the id of the sale, as the invoice
    // does, so the three can be matched.
    EXPECT_TRUE(exists(companyPath("creditAccounts/k1/entries/" + sale.id())));
    EXPECT_EQ(count(companyPath("activityLogs")), 1u);
    EXPECT_EQ(screen->selectedProduct()->stockQuantity(), 3);
    // Here the sales cache and the product snapshot follow at once, the snapshot with 5 less 2,
    // whereas a cash sale leaves the sales cache alone.
    ASSERT_EQ(cachedSales().size(), 1u);
    const auto page = testsupport::await(ostrel::ProductOfflineCacheService::instance().loadPage(uid));
    EXPECT_EQ(page->products.front().stockQuantity(), 3);
    EXPECT_EQ(messages(), QStringList{QString::fromStdString(
                              TransactionsScreen::kCreditSaved + invoiceNumber(1))});
}

TEST_F(SaleFlowTest, CreditSaleOfflineIsRefusedAndChangesNothing) {
    auto screen = open();
    goOffline();
    fill(*screen, "k1", "p1", "2", "Credit");
    // With a due date set, the missing-date check passes and the refusal can only be about the
    // connection.
    screen->setDueDate(QDate::currentDate());
    save(*screen);
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kCreditNeedsOnline});
    EXPECT_TRUE(screen->transactions().empty());
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_EQ(storedStock("p1"), 5);
}

TEST_F(SaleFlowTest, StockFallingToZeroLeavesTheDropDownButStaysSelected) {
    auto screen = open();
    fill(*screen, "k1", "p1", "5");
    save(*screen);
    EXPECT_TRUE(screen->productLabels().isEmpty());
    // The index counts only offered products. One that has sold out has no place there and gives
    // -1, although selectedProduct() still holds it, so code must not take -1 to mean that nothing
    // is chosen.
    EXPECT_EQ(screen->selectedProductIndex(), -1);
    ASSERT_TRUE(screen->selectedProduct());
    // The first save has put the quantity back to 1, so this one asks for 1 of 0 and is stopped by
    // the stock check.
    save(*screen);
    EXPECT_EQ(messages().last(), QString(TransactionsScreen::kNotEnoughStock) + "0");
    EXPECT_EQ(count(companyPath("transactions")), 1u);
}

// The checks before a sale, in their order; none of them writes anything.
struct Check {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    const char* paymentType;
    // The three flags say which inputs are filled in before the save. One left false stays as the
    // newly opened screen has it.
    bool dueDate;
    bool customer;
    bool product;
    const char* quantity;
    const char* message;
};

class SaleCheckTest : public SaleFlowTest, public ::testing::WithParamInterface<Check> {};

TEST_P(SaleCheckTest, RefusesWithItsMessage) {
    const Check& c = GetParam();
    auto screen = open();
    if (c.customer)
        screen->selectCustomer(0);
    if (c.product)
        screen->selectProduct(0);
    screen->setQuantityText(c.quantity);
    screen->setPaymentType(c.paymentType);
    if (c.dueDate)
        screen->setDueDate(QDate::currentDate());
    // Loading the screen may use the backend too, so the counts start again here and cover only
    // the save.
    hooks().resetCounts();
    save(*screen);
    // The whole list is compared, so a second message from a later check would fail the test as
    // well.
    EXPECT_EQ(messages(), QStringList{c.message});
    EXPECT_EQ(hooks().callCount("transaction.begin"), 0);
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_TRUE(pendingSales().empty());
    EXPECT_TRUE(screen->transactions().empty());
}

// The first row breaks every check at once and must still answer only about the due date, which
// proves that this check comes first. "NoProduct" is a credit sale with its date set, so it gets
// past that check to its own. "AboveStock" asks for 6 of the 5 seeded.
INSTANTIATE_TEST_SUITE_P(
    InOrder, SaleCheckTest,
    ::testing::Values(
        Check{"CreditWithoutDueDateFirst", "Credit", false, false, false, "0",
              TransactionsScreen::kNeedDueDate},
        Check{"NoCustomer", "Cash", false, false, true, "1", TransactionsScreen::kNeedCustomer},
        Check{"NoProduct", "Credit", true, true, false, "1", TransactionsScreen::kNeedProduct},
        Check{"Zero", "Cash", false, true, true, "0", TransactionsScreen::kInvalidQuantity},
        Check{"Negative", "Cash", false, true, true, "-2", TransactionsScreen::kInvalidQuantity},
        Check{"Fraction", "Cash", false, true, true, "2.5", TransactionsScreen::kInvalidQuantity},
        Check{"Empty", "Cash", false, true, true, " ", TransactionsScreen::kInvalidQuantity},
        Check{"Letters", "Transfer", false, true, true, "3x",
              TransactionsScreen::kInvalidQuantity},
        Check{"AboveStock", "Cash", false, true, true, "6",
              "Not enough stock available. Available: 5"}),
    [](const ::testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

TEST_F(SaleFlowTest, TotalFollowsTheQuantityText) {
    auto screen = open();
    EXPECT_EQ(screen->totalAmountText(), "₦0.00") << "no product selected";
    screen->selectProduct(0);
    // The total needs a whole number: " 3 " gives 3 times 250, while "2.5" and "abc" count as 0. A
    // negative number is multiplied as it stands, -2 giving -500, and is refused only when the
    // sale is saved.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "₦250.00"}, {" 3 ", "₦750.00"}, {"2.5", "₦0.00"}, {"abc", "₦0.00"}, {"-2", "₦-500.00"}};
    for (const auto& [quantity, total] : cases) {
        screen->setQuantityText(quantity);
        EXPECT_EQ(screen->totalAmountText(), QString::fromUtf8(total)) << quantity;
    }
}

TEST_F(SaleFlowTest, DueDateTextAndItsKeepingAcrossPaymentTypes) {
    auto screen = open();
    EXPECT_EQ(screen->dueDateText(), TransactionsScreen::kSelectDueDate);
    screen->setPaymentType("Credit");
    screen->setDueDate(QDate(2031, 3, 5));
    // Going over to Cash and back must not clear the date already picked.
    screen->setPaymentType("Cash");
    screen->setPaymentType("Credit");
    // Day before month: 5 March 2031. The picker gives a date without a time, so the time shown is
    // midnight.
    EXPECT_EQ(screen->dueDateText(), "05/03/2031 00:00");
    EXPECT_EQ(screen->dueDatePickerStart(), QDate(2031, 3, 5));
    // The last day on offer is 1 January ten years on, whatever today's date is: all through 2031
    // it is 1 January 2041.
    EXPECT_EQ(TransactionsScreen::dueDateLast(), QDate(QDate::currentDate().year() + 10, 1, 1));
    screen->setPaymentType("Cheque");
    EXPECT_EQ(screen->paymentType(), "Credit") << "only the three payment types";
}

}  // namespace
