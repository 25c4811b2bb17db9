// Loading the history: from the page caches while offline, and a cache holding a record that
// does not convert treated as no cache at all (store reads, then the saved sales or the
// error), so that the screen always leaves its loading state.

#include "history_fixture.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"

namespace historytest {
namespace {

using ostrel::CustomerOfflineCacheService;
using ostrel::ProductOfflineCacheService;
using ostrel::SalesHistoryScreen;
using ostrel::TransactionOfflineCacheService;

// Writes cache snapshots as raw text, so that a test can store records that do not convert. The
// ids in the caches differ from those in the store, and a loaded id therefore tells where it came
// from.
class HistoryCacheTest : public HistoryFixture {
protected:
    // The argument is inserted as it stands and must already be JSON, as goodCustomer() returns
    // it. The user id is that of the signed-in user.
    std::string customersSnapshot(const std::string& customer) {
        return R"({"userId":")" + uid + R"(","branches":[],"customers":[)" + customer + "]}";
    }
    std::string productsSnapshot(const std::string& product) {
        return R"({"userId":")" + uid + R"(","branches":[],"products":[)" + product + "]}";
    }
    // Several sales are passed as one string, joined with commas by the caller.
    std::string salesSnapshot(const std::string& sales) {
        return R"({"userId":")" + uid + R"(","transactions":[)" + sales + "]}";
    }
    std::string json(const cloud::Map& map) { return ostrel::toJsonText(map); }
    std::string goodCustomer() {
        return json(ostrel::Customer(ostrel::Customer::Fields{
                                         .id = "cust1", .name = "Ada Obi", .createdAt = clockNow()})
                        .toMap());
    }
    std::string goodProduct() { return json(product("cached-p", 4).toMap()); }
    std::string goodSale(const std::string& id) { return json(sale(id, 1).toMap()); }
    // Starts from a valid sale and turns only the quantity into text, so that this field alone
    // prevents the conversion.
    std::string badSale(const std::string& id) {
        cloud::Map broken = sale(id, 1).toMap();
        broken.set("quantity", "three");
        return json(broken);
    }

    // The store holds one product, one customer and the sale "stored".
    void seedStore() {
        putProduct("p1", 9);
        putCustomer("cust1", "Ada Obi", "", "");
        putSale(sale("stored", 1));
    }
    std::vector<std::string> ids(const SalesHistoryScreen& screen) {
        std::vector<std::string> out;
        for (const auto& t : screen.transactions())
            out.push_back(t.id());
        return out;
    }
};

TEST_F(HistoryCacheTest, OfflineWithUsableCachesReadsNothingFromTheStore) {
    seedStore();
    putRaw(CustomerOfflineCacheService::kStorageKey, customersSnapshot(goodCustomer()));
    putRaw(ProductOfflineCacheService::kStorageKey, productsSnapshot(goodProduct()));
    putRaw(TransactionOfflineCacheService::kStorageKey, salesSnapshot(goodSale("cached")));
    goOffline();
    // Seeding is done by now, so the counts checked below belong to the screen's load alone.
    hooks().resetCounts();
    auto screen = open();
    EXPECT_EQ(ids(*screen), std::vector<std::string>{"cached"});
    ASSERT_EQ(screen->products().size(), 1u);
    EXPECT_EQ(screen->products()[0].id(), "cached-p");
    EXPECT_EQ(hooks().callCount("query") + hooks().callCount("get"), 0);
    // Loading from usable caches while offline is a normal outcome and shows no message.
    EXPECT_TRUE(shown.isEmpty());
}

// Each damaged cache falls back to the store reads, which here succeed.
struct Damage {
    // Names the case in the test's name; the flags say which of the three caches gets an
    // unconvertible record.
    const char* name;
    bool badCustomer, badProduct, badSale;
};

class HistoryCacheDamageTest : public HistoryCacheTest,
                               public ::testing::WithParamInterface<Damage> {};

TEST_P(HistoryCacheDamageTest, UnconvertibleRecordMakesTheCacheUnusable) {
    const Damage& d = GetParam();
    seedStore();
    // The customer lacks its creation date and the product its stock. Both are valid JSON, so it
    // is the conversion that fails and not the parsing.
    const std::string badCustomer = R"({"id":"x","name":"No date"})";
    const std::string badProduct = R"({"id":"y","name":"No stock"})";
    putRaw(CustomerOfflineCacheService::kStorageKey,
           customersSnapshot(d.badCustomer ? badCustomer : goodCustomer()));
    putRaw(ProductOfflineCacheService::kStorageKey,
           productsSnapshot(d.badProduct ? badProduct : goodProduct()));
    // The sale "cached" is good in all three cases. It must not appear even when the damage is in
    // another cache or in the record next to it.
    putRaw(TransactionOfflineCacheService::kStorageKey,
           salesSnapshot(goodSale("cached") + "," + (d.badSale ? badSale("bad") : goodSale("c2"))));
    // The app now takes itself to be offline and tries the caches first, but the store still
    // answers, so the fallback can succeed.
    goOffline();
    auto screen = open();
    EXPECT_FALSE(screen->isLoading());
    // One bad record rules out the caches as a whole: the result is "stored" alone, not "cached"
    // and not a mixture of the two.
    EXPECT_EQ(ids(*screen), std::vector<std::string>{"stored"}) << "read from the store";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Caches, HistoryCacheDamageTest,
                         ::testing::Values(Damage{"customer", true, false, false},
                                           Damage{"product", false, true, false},
                                           Damage{"sale", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryCacheTest, FailedStoreReadsShowTheSavedSalesOrTheError) {
    seedStore();
    struct Case {
        const char* name;
        std::optional<std::string> salesCache;  // none: nothing stored
        std::vector<std::string> expectedIds;
        std::string message;
    };
    // The first case shows the saved sale with the network message. In the second, one bad record
    // beside a good one leaves no sales at all, so the load error appears just as when nothing was
    // saved.
    const Case cases[] = {
        {"saved sales", salesSnapshot(goodSale("cached")), {"cached"},
         SalesHistoryScreen::kNetworkUnavailable},
        {"unconvertible saved sale", salesSnapshot(goodSale("cached") + "," + badSale("bad")), {},
         std::string(SalesHistoryScreen::kLoadError) + "[unavailable] "},
        {"nothing saved", std::nullopt, {}, std::string(SalesHistoryScreen::kLoadError) + "[unavailable] "},
    };
    // Here the store's reads themselves fail, unlike after goOffline() above, where they still
    // succeed.
    hooks().setOffline(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous case's cache, so that the sales saved for one case cannot show up
        // in the next.
        putRaw(TransactionOfflineCacheService::kStorageKey, c.salesCache.value_or(""));
        // The list is shared by the cases, and the check for exactly one message counts this
        // case's alone.
        shown.clear();
        auto screen = open();
        // Even with no sales to show, the screen has to leave its loading state.
        EXPECT_FALSE(screen->isLoading());
        EXPECT_EQ(ids(*screen), c.expectedIds);
        ASSERT_EQ(shown.size(), 1);
        // Only the beginning is compared, which leaves the wording after the "[unavailable]" code
        // open.
        EXPECT_TRUE(shown[0].startsWith(QString::fromStdString(c.message))) << shown[0].toStdString();
    }
}

TEST_F(HistoryCacheTest, OnlineLoadSavesTheSalesForLaterOfflineUse) {
    seedStore();
    auto screen = open();
    EXPECT_EQ(ids(*screen), std::vector<std::string>{"stored"});
    // Reads the cache through the service itself, under the same user id, so the check covers what
    // a later offline load would be given.
    auto reading = TransactionOfflineCacheService::instance().loadTransactions(uid);
    const auto cached = testsupport::await(std::move(reading));
    // The result is empty when there is no usable cache, so this has to hold before it is
    // dereferenced.
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->size(), 1u);
    EXPECT_EQ((*cached)[0].id(), "stored");
}

}  // namespace
}  // namespace historytest
