// Deleting a sale: the stock comes back once, both copies of the sale go (and nothing else of
// the account's copy is written), a credit sale takes its credit with it, a sale of a vanished
// product can still go, and a failed commit leaves every document as it was.

#include "history_fixture.h"

namespace historytest {
namespace {

using ostrel::BusinessTransaction;
using ostrel::SalesHistoryScreen;

class HistoryDeleteTest : public HistoryFixture {
protected:
    void remove(SalesHistoryScreen& screen, const BusinessTransaction& s) {
        auto deleting = screen.deleteConfirmed(s);
        testsupport::await(std::move(deleting));
    }
    std::vector<std::string> screenIds(const SalesHistoryScreen& screen) {
        std::vector<std::string> ids;
        for (const auto& t : screen.transactions())
            ids.push_back(t.id());
        return ids;
    }
};

TEST_F(HistoryDeleteTest, ReturnsTheStockOnceAndRemovesOnlyThisSale) {
    putProduct("p1", 7);
    const auto gone = sale("s1", 3);
    const auto kept = sale("s2", 2);
    putSale(gone);
    putSale(kept);
    auto screen = open();
    auto stale = open();  // a second till that still shows the sale

    screen->_deleteTransaction(0);
    ASSERT_TRUE(screen->deleteConfirmationOpen());
    screen->confirmDeletion();
    EXPECT_EQ(screenIds(*screen), std::vector<std::string>{"s2"}) << "leaves the list at once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.isEmpty(); }));

    EXPECT_EQ(shown.back(), "Transaction deleted. 3 item(s) returned to stock.");
    EXPECT_EQ(stockOf(), 10);
    EXPECT_FALSE(exists(companyPath("transactions/s1")));
    EXPECT_FALSE(exists(userPath("transactions/s1")));
    // Only the removed sale is written into the account's copy; the other stays as stored.
    EXPECT_EQ(read(userPath("transactions/s2")), kept.toMap());
    EXPECT_EQ(count("users/" + uid + "/transactions"), 1u);
    ASSERT_EQ(screen->products().size(), 1u);
    EXPECT_EQ(screen->products()[0].stockQuantity(), 10);

    // The same sale deleted again elsewhere: nothing found, stock untouched, not shown again.
    remove(*stale, gone);
    EXPECT_EQ(stockOf(), 10);
    EXPECT_EQ(shown.back(), "Error deleting transaction: Exception: Transaction could not be found.");
    EXPECT_EQ(screenIds(*stale), std::vector<std::string>{"s2"});
}

TEST_F(HistoryDeleteTest, CreditSaleTakesItsEntryAndItsAmountFromTheAccount) {
    putProduct("p1", 10);
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c1", 2, 150.0)));
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c2", 1, 99.99)));
    ASSERT_DOUBLE_EQ(read(accountPath()).get("totalCredit").asDouble(), 399.99);
    ASSERT_EQ(stockOf(), 7);
    auto screen = open();

    remove(*screen, sale("c1", 2, 150.0));
    EXPECT_EQ(shown.back(), "Transaction deleted. 2 item(s) returned to stock.");
    EXPECT_EQ(stockOf(), 9);
    EXPECT_FALSE(exists(accountPath() + "/entries/c1"));
    EXPECT_TRUE(exists(accountPath() + "/entries/c2"));
    EXPECT_NEAR(read(accountPath()).get("totalCredit").asDouble(), 99.99, 1e-9);
    EXPECT_TRUE(exists(userPath("invoices/c1"))) << "the invoice stays";

    remove(*screen, sale("c2", 1, 99.99));
    EXPECT_EQ(read(accountPath()).get("totalCredit").asDouble(), 0.0);
    EXPECT_EQ(count(accountPath() + "/entries"), 0u);
}

// Every deletion leaves an activity record, as the other deletions do: who, when, the
// customer, the amount and the invoice number.
TEST_F(HistoryDeleteTest, TheDeletionIsRecordedInTheActivityLog) {
    putProduct("p1", 10);
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c1", 2, 150.0)));
    const std::string invoiceNumber = read(userPath("invoices/c1")).get("invoiceNumber").asString();
    ASSERT_FALSE(invoiceNumber.empty());
    auto screen = open();
    remove(*screen, sale("c1", 2, 150.0));
    EXPECT_EQ(shown.back(), "Transaction deleted. 2 item(s) returned to stock.");

    std::vector<cloud::Map> deletions;
    const auto logs = testsupport::await(db.collection(companyPath("activityLogs")).get());
    for (const auto& doc : logs.docs())
        if (doc.data().get("action") == cloud::Value("transaction_deleted"))
            deletions.push_back(doc.data());
    ASSERT_EQ(deletions.size(), 1u);
    const cloud::Map& record = deletions.front();
    EXPECT_EQ(record.get("entityId"), cloud::Value("c1"));
    EXPECT_EQ(record.get("customerId"), cloud::Value("cust1"));
    EXPECT_EQ(record.get("customerName"), cloud::Value("Ada Obi"));
    EXPECT_EQ(record.get("totalAmount"), cloud::Value(300.0));
    EXPECT_EQ(record.get("invoiceNumber"), cloud::Value(invoiceNumber));
    EXPECT_EQ(record.get("performedByUserId"), cloud::Value(uid));
    EXPECT_EQ(record.get("customerBranchId"), cloud::Value("b1"));
    EXPECT_FALSE(record.get("timestamp").asString().empty());
}

// Without the sale the account would owe less than it has paid: the deletion is refused and
// changes nothing, so the credit book never shows more paid than owed.
TEST_F(HistoryDeleteTest, ACreditSaleAlreadyPaidBeyondTheRestIsNotDeleted) {
    putProduct("p1", 10);
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c1", 2, 150.0)));
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c2", 1, 100.0)));
    cloud::Map account = read(accountPath());
    account.set("totalPaid", cloud::Value(250.0));
    put(accountPath(), account);
    const size_t logs = count(companyPath("activityLogs"));
    auto screen = open();

    remove(*screen, sale("c1", 2, 150.0));
    EXPECT_EQ(shown.back(),
              "Error deleting transaction: Exception: This credit sale cannot be deleted: the "
              "customer has already paid more than would remain owed without it.");
    EXPECT_TRUE(exists(companyPath("transactions/c1")));
    EXPECT_TRUE(exists(accountPath() + "/entries/c1"));
    EXPECT_EQ(read(accountPath()), account);
    EXPECT_EQ(stockOf(), 7);
    EXPECT_EQ(count(companyPath("activityLogs")), logs);

    // The smaller sale leaves 300 owed against 250 paid: that one may go.
    remove(*screen, sale("c2", 1, 100.0));
    EXPECT_FALSE(exists(companyPath("transactions/c2")));
    EXPECT_DOUBLE_EQ(read(accountPath()).get("totalCredit").asDouble(), 300.0);
}

TEST_F(HistoryDeleteTest, SaleOfAVanishedProductIsDeletedWithoutStock) {
    const auto s = sale("s1", 4, 100.0, "p-gone");
    putSale(s);
    auto screen = open();
    remove(*screen, s);
    EXPECT_EQ(shown.back(), SalesHistoryScreen::kNoStockReturned);
    EXPECT_FALSE(exists(companyPath("transactions/s1")));
    EXPECT_FALSE(exists(userPath("transactions/s1")));
    EXPECT_FALSE(exists(productPath("p-gone"))) << "no product is made up";
    EXPECT_TRUE(screen->transactions().empty());
}

TEST_F(HistoryDeleteTest, FailedCommitWritesNothingAndShowsTheSaleAgain) {
    putProduct("p1", 10);
    testsupport::await(submit(testsupport::SaleKind::Credit, sale("c1", 2, 150.0)));
    putSale(sale("s2", 1));
    auto screen = open();
    const auto before = screenIds(*screen);
    const cloud::Map account = read(accountPath());

    hooks().failNext("transaction.commit", cloud::Exception("unavailable", "connection lost"));
    remove(*screen, sale("c1", 2, 150.0));

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().startsWith("Error deleting transaction: ")) << shown.back().toStdString();
    EXPECT_EQ(stockOf(), 8);
    EXPECT_TRUE(exists(companyPath("transactions/c1")));
    EXPECT_TRUE(exists(userPath("transactions/c1")));
    EXPECT_TRUE(exists(accountPath() + "/entries/c1"));
    EXPECT_EQ(read(accountPath()), account);
    EXPECT_EQ(screenIds(*screen), before) << "back in its place";
    EXPECT_EQ(screen->products()[0].stockQuantity(), 8);

    // Deleting it once more now works.
    remove(*screen, sale("c1", 2, 150.0));
    EXPECT_EQ(stockOf(), 10);
    EXPECT_FALSE(exists(accountPath() + "/entries/c1"));
}

TEST_F(HistoryDeleteTest, SaleNoLongerOnTheScreenIsNotDeleted) {
    putProduct("p1", 10);
    putSale(sale("s1", 1));
    auto screen = open();
    remove(*screen, sale("other", 1));
    EXPECT_EQ(shown.back(), SalesHistoryScreen::kTransactionNotFound);
    EXPECT_EQ(stockOf(), 10);
    EXPECT_TRUE(exists(companyPath("transactions/s1")));
}

TEST_F(HistoryDeleteTest, ClosedScreenStillDeletesButShowsNothing) {
    putProduct("p1", 5);
    putSale(sale("s1", 2));
    auto screen = open();
    auto deleting = screen->deleteConfirmed(sale("s1", 2));
    screen.reset();
    testsupport::await(std::move(deleting));
    EXPECT_EQ(stockOf(), 7);
    EXPECT_FALSE(exists(companyPath("transactions/s1")));
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace historytest
