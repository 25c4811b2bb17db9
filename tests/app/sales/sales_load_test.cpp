// How the sales screen fills its lists: from the store online, from the page caches offline,
// and from the saved sales when the store cannot be read.
#include <gtest/gtest.h>

#include "sales_fixture.h"

namespace {

using namespace salestest;
using ostrel::TransactionsScreen;

class SalesLoadTest : public SalesFixture {
protected:
    // p0 has no stock, so the drop-down has something to leave out. The one stored sale is what
    // the load should copy into the sales cache.
    void SetUp() override {
        owner();
        seed(product("p1", 5));
        seed(product("p0", 0));
        seed(customer("k1"));
        put(companyPath("transactions/1741180000000"),
            ostrel::BusinessTransaction({.id = "1741180000000", .productId = "p1", .quantity = 1})
                .toMap());
    }
};

TEST_F(SalesLoadTest, OnlineReadsTheStoreAndSavesTheSalesCache) {
    auto screen = open();
    EXPECT_EQ(screen->customerNames(), QStringList{"Customer k1"});
    EXPECT_EQ(screen->productLabels(), QStringList{"Product p1 (Stock: 5)"})
        << "products out of stock are not offered";
    ASSERT_EQ(screen->transactions().size(), 1u);
    // The cache was empty before, so this row can only have been written by the load itself.
    ASSERT_EQ(cachedSales().size(), 1u);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SalesLoadTest, OfflineWithPageCachesReadsNothingFromTheStore) {
    // The name "cached" exists only in the snapshots, so the labels show which source filled the
    // lists.
    cachePages({customer("cached")}, {product("cached", 2)});
    testsupport::await(ostrel::TransactionOfflineCacheService::instance().saveTransactions({}, uid));
    goOffline();
    // Seeding and caching are over by now, so the counts that follow belong to the opening of the
    // screen alone.
    hooks().resetCounts();
    auto screen = open();
    EXPECT_EQ(screen->customerNames(), QStringList{"Customer cached"});
    EXPECT_EQ(screen->productLabels(), QStringList{"Product cached (Stock: 2)"});
    EXPECT_EQ(hooks().callCount("query"), 0);
    EXPECT_EQ(hooks().callCount("get"), 0);
}

TEST_F(SalesLoadTest, StoreFailureShowsTheSavedSales) {
    { auto first = open(); }  // writes the sales cache
    // Only the backend fails here and the monitor has not been told, so the screen still tries the
    // store first and then falls back.
    hooks().setOffline(true);
    auto screen = open();
    EXPECT_TRUE(screen->products().empty());
    EXPECT_EQ(screen->transactions().size(), 1u);
    EXPECT_EQ(messages(), QStringList{TransactionsScreen::kShowingSaved});
}

TEST_F(SalesLoadTest, StoreFailureWithoutSavedSalesShowsTheError) {
    // No screen was opened before this one, so there is no sales cache to fall back on and the
    // error itself has to be shown.
    hooks().setOffline(true);
    auto screen = open();
    EXPECT_FALSE(screen->isLoading());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(TransactionsScreen::kLoadError));
}

TEST_F(SalesLoadTest, ClosingTheScreenWhileItLoadsTouchesNothing) {
    // Made directly and not through open(), which would wait for the load to finish. The screen is
    // destroyed while its load is still under way.
    auto screen = std::make_unique<TransactionsScreen>();
    screen.reset();
    // Leaves time for late results to arrive after the screen has gone. They must neither reach it
    // nor show a message.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
