// The history below the new-sale card works on the sales page's own lists: a sale made above
// shows first at once, and deleting one below takes it from the page and gives its stock back
// to the page's products and to the chosen product.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "sales/sales_history_screen.h"
#include "sales_fixture.h"

namespace {

using namespace salestest;

class SalesHistoryLinkTest : public SalesFixture {
protected:
    // The stored sale of one unit is not taken off the seeded stock, so the figures below start
    // from 5.
    void SetUp() override {
        owner();
        seed(product("p1", 5, 250.0));
        seed(customer("k1"));
        put(companyPath("transactions/1000"),
            ostrel::BusinessTransaction({.id = "1000",
                                         .customerId = "k1",
                                         .customerName = "Customer k1",
                                         .productId = "p1",
                                         .productName = "Product p1",
                                         .quantity = 1,
                                         .unitPrice = 250.0,
                                         .totalAmount = 250.0,
                                         .date = ostrel::DateTime::parse("2026-03-01T09:00:00"),
                                         .branchId = "b1"})
                .toMap());
    }
    // Gives the ids in the order in which the rows are shown, so a comparison checks the order as
    // well as the contents.
    static std::vector<std::string> ids(const ostrel::SalesHistoryScreen& history) {
        std::vector<std::string> out;
        for (const auto& row : history.rows())
            out.push_back(row.toMap().value("id").toString().toStdString());
        return out;
    }
};

TEST_F(SalesHistoryLinkTest, FollowsTheSalesPageBothWays) {
    auto page = open();
    // Declared after the page, so it is destroyed first. It is handed a plain pointer to the page
    // and must not outlive it.
    ostrel::SalesHistoryScreen history;
    history.setSalesScreen(page.get());
    EXPECT_FALSE(history.isLoading());
    EXPECT_EQ(ids(history), std::vector<std::string>{"1000"}) << "the page's loaded sales";
    // Gives any load that the history might have queued the chance to run. The same list
    // afterwards shows that it stays on the page's sales.
    testsupport::drainEvents();
    EXPECT_EQ(ids(history), std::vector<std::string>{"1000"}) << "no load of its own replaced them";

    fill(*page, "k1", "p1", "2");
    save(*page);
    ASSERT_EQ(page->transactions().size(), 2u);
    // The id is made during the save, so it is picked up here from the front of the list, before
    // the deletion takes the sale away.
    const std::string made = page->transactions().front().id();
    EXPECT_EQ(ids(history), (std::vector<std::string>{made, "1000"})) << "the new sale first";
    EXPECT_EQ(page->selectedProduct()->stockQuantity(), 3);

    // Row 0 is the new sale. This call only names the row, and the deletion itself waits for the
    // confirmation on the next line.
    history._deleteTransaction(0);
    history.confirmDeletion();
    // Checked before any events are let through: the list changes at once, while the stock comes
    // back later and needs the wait below, 3 plus the 2 returned making 5.
    EXPECT_EQ(page->transactions().size(), 1u) << "leaves the page's list at once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->products().front().stockQuantity() == 5; }))
        << "the stock came back to the page's products";
    EXPECT_EQ(storedStock("p1"), 5);
    EXPECT_EQ(page->selectedProduct()->stockQuantity(), 5) << "the chosen product follows";
    // The label is checked too, because it carries the stock as text and would otherwise still say
    // 3.
    EXPECT_EQ(page->selectedProductText(), "Product p1 (Stock: 5)");
    EXPECT_EQ(ids(history), std::vector<std::string>{"1000"});
}

// Records the page's read left out are said below it, by the history that shows its lists.
TEST_F(SalesHistoryLinkTest, SaysTheRecordsThePageCouldNotRead) {
    cloud::Map bad = read(companyPath("transactions/1000"));
    bad.set("quantity", cloud::Value("one"));
    put(companyPath("transactions/1001"), bad);
    cloud::Map badProduct = product("p2", 5, 250.0).toMap();
    badProduct.set("sellingPrice", cloud::Value("cheap"));
    put(companyPath("products/p2"), badProduct);
    auto page = open();
    EXPECT_EQ(page->transactions().size(), 1u);
    EXPECT_EQ(page->products().size(), 1u);
    EXPECT_EQ(page->unreadableNote(), "2 records could not be read.");
    ostrel::SalesHistoryScreen history;
    history.setSalesScreen(page.get());
    EXPECT_EQ(ids(history), std::vector<std::string>{"1000"});
    EXPECT_EQ(history.unreadableNote(), "2 records could not be read.");
}

// The history's list changes row by row: a sale made above is one insert, its deletion one
// removal, and a search with the row actions acts on the row shown, not the row of the whole list.
TEST_F(SalesHistoryLinkTest, ChangesReachTheListAsRowsNotAsANewList) {
    auto page = open();
    ostrel::SalesHistoryScreen history;
    history.setSalesScreen(page.get());
    ostrel::RowListModel* rows = history.rowModel();
    QSignalSpy inserted(rows, &ostrel::RowListModel::rowsInserted);
    QSignalSpy removed(rows, &ostrel::RowListModel::rowsRemoved);
    QSignalSpy resets(rows, &ostrel::RowListModel::modelReset);

    fill(*page, "k1", "p1", "2");
    save(*page);
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 0) << "inserted first";

    // Only the old sale sold one: the shown row 0 is the second row of the whole list.
    history.setSearchQuery("product p1 1 250");
    ASSERT_EQ(rows->count(), 1);
    EXPECT_EQ(rows->get(0).value("id").toString(), "1000");
    history._deleteTransaction(0);
    ASSERT_TRUE(history.deleteConfirmationOpen());
    EXPECT_EQ(history.deleteConfirmationText().toStdString(),
              "Delete the sale of 1 Product p1?\n\nThe quantity sold will be returned to stock.");
    history.confirmDeletion();
    EXPECT_EQ(rows->count(), 0);
    ASSERT_EQ(page->transactions().size(), 1u);
    EXPECT_NE(page->transactions().front().id(), "1000") << "the shown sale went, not the first";
    history.setSearchQuery("");
    EXPECT_EQ(rows->count(), 1);
    EXPECT_EQ(resets.count(), 0) << "no change rebuilt the whole list";
    EXPECT_GE(removed.count(), 1);
}

}  // namespace
