// The three page caches: stored form, ownership per account, update rules and the reads of
// unreadable snapshots.
#include <functional>
#include <utility>

#include "offline_fixture.h"

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::CacheMiss;
using ostrel::CustomerOfflineCacheService;
using ostrel::DateTime;
using ostrel::ProductOfflineCacheService;
using ostrel::TransactionOfflineCacheService;
using testsupport::await;

// Builds an equal value on each call, so a test can save one ada() and compare what it loads with
// a fresh one.
ostrel::Customer ada() {
    return ostrel::Customer(ostrel::Customer::Fields{
        .id = "1741160000000",
        .name = "Ada Obi",
        .phone = "08030000000",
        .email = "ada@example.com",
        .address = "12 Market Road",
        .createdAt = DateTime::parse("2025-03-01T08:00:00"),
        .branchId = "b1",
    });
}

// The arguments are the fields the tests vary; a product with other numbers counts as changed
// content. The createdAt text carries 250 microseconds, a finer fraction than the three digits
// savedAt is stored with.
ostrel::Product product(const std::string& id, double buyingPrice, int64_t stock) {
    return ostrel::Product(ostrel::Product::Fields{
        .id = id,
        .name = "Rice",
        .description = "50 kg bag",
        .buyingPrice = buyingPrice,
        .sellingPrice = 350.25,
        .stockQuantity = stock,
        .lowStockLimit = 2,
        .createdAt = DateTime::parse("2025-03-01T08:00:00.000250"),
        .branchId = "b1",
    });
}

// Sales differ by id alone, so comparing two lists of them checks which sales came back and in
// what order. The amounts agree with each other: 3 at 100.0 makes 300.0.
ostrel::BusinessTransaction sale(const std::string& id) {
    return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
        .id = id,
        .customerId = "cust1",
        .customerName = "Ada Obi",
        .productId = "p1",
        .productName = "Rice",
        .quantity = 3,
        .unitPrice = 100.0,
        .totalAmount = 300.0,
        .date = DateTime::parse("2025-03-04T17:30:00"),
        .branchId = "b1",
    });
}

// The part of a page that surrounds its records. An update passes records and a user id but no
// scope, so after an update these values can come only from the earlier save.
ostrel::PageScope scope(const std::string& userId) {
    return ostrel::PageScope{
        .userId = userId,
        .companyId = "c1",
        .role = "owner",
        .branchId = "",
        .branchName = "",
        .branches = cloud::Array{Map{{"id", "c1"}, {"name", "Main Site"}},
                                 Map{{"id", "b1"}, {"name", "Ikeja"}}},
    };
}

// The helpers and services are public because the lambdas in kCaches, which stand outside the
// class, reach them through a PageCachesTest reference.
class PageCachesTest : public ::testing::Test, public testsupport::PreferencesFixture {
public:
    // The fixture base is constructed before these members, so faulty is there to be handed over.
    // All three services share it, which lets a test count or fail the writes of whichever cache
    // it exercises.
    PageCachesTest() : customers(faulty), products(faulty), sales(faulty) {}

    // Returns once the save has finished. A failed write comes out of await as an exception, which
    // AFailedSaveKeepsTheStoredSnapshot relies on.
    void saveProducts(const std::string& userId, std::vector<ostrel::Product> list) {
        ostrel::ProductPage page{scope(userId), std::move(list)};
        await(products.save(std::move(page)));
    }
    void saveCustomers(const std::string& userId, std::vector<ostrel::Customer> list) {
        ostrel::CustomerPage page{scope(userId), std::move(list)};
        await(customers.save(std::move(page)));
    }

    CustomerOfflineCacheService customers;
    ProductOfflineCacheService products;
    TransactionOfflineCacheService sales;
};

TEST_F(PageCachesTest, ProductSnapshotRoundTripKeepsKeyOrderAndNumberKinds) {
    {
        // Saved a month ago: snapshots never expire.
        ostrel::ClockOverride monthAgo(DateTime::parse("2025-02-05T10:00:00"));
        // The inner block confines the overridden clock to the save. The whole price 300.0 and the
        // zero stock are chosen to show whether number kinds survive storage.
        saveProducts("u1", {product("p1", 300.0, 4), product("p2", 12.5, 0)});
    }
    const auto text = stored(ProductOfflineCacheService::kStorageKey);
    ASSERT_TRUE(text);
    // Searches the raw text, since a parsed map would not show how numbers are spelled: the price
    // keeps its ".0" while the stock count has none. The run of neighbouring keys also pins their
    // order.
    EXPECT_NE(text->find(R"("buyingPrice":300.0,"sellingPrice":350.25,"stockQuantity":4,)"),
              std::string::npos)
        << *text;
    // The closing brace in the pattern proves that savedAt is the last key.
    EXPECT_NE(text->find(R"("savedAt":"2025-02-05T10:00:00.000"})"), std::string::npos) << *text;

    const auto map = await(products.load("u1"));
    ASSERT_TRUE(map) << map.problem();
    // Comparing vectors makes the order of the keys count, not just their presence. The
    // parentheses around the braced list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(map->keys(),
              (std::vector<std::string>{"userId", "companyId", "role", "branchId", "branchName",
                                        "branches", "products", "savedAt"}));
    EXPECT_EQ(map->get("branches"), Value(scope("u1").branches));
    // 300.0 has no fractional part, so the ".0" in the stored text is all that tells it from an
    // integer when it is read back.
    EXPECT_TRUE(map->get("products").asArray()[0].asMap().get("buyingPrice").isDouble());

    const auto page = await(products.loadPage("u1"));
    ASSERT_TRUE(page) << page.problem();
    EXPECT_EQ(page->products,
              (std::vector<ostrel::Product>{product("p1", 300.0, 4), product("p2", 12.5, 0)}));
    EXPECT_EQ(page->scope.companyId, "c1");
    EXPECT_EQ(page->scope.role, "owner");
    EXPECT_EQ(page->scope.branches, scope("u1").branches);
}

TEST_F(PageCachesTest, CustomerAndSalesSnapshotsRoundTrip) {
    saveCustomers("u1", {ada()});
    const auto page = await(customers.loadPage("u1"));
    ASSERT_TRUE(page) << page.problem();
    EXPECT_EQ(page->customers, std::vector<ostrel::Customer>{ada()});
    EXPECT_EQ((await(customers.load("u1"))->keys()),
              (std::vector<std::string>{"userId", "companyId", "role", "branchId", "branchName",
                                        "branches", "customers", "savedAt"}));

    await(sales.saveTransactions({sale("1"), sale("2")}, "u1"));
    const auto loaded = await(sales.loadTransactions("u1"));
    ASSERT_TRUE(loaded) << loaded.problem();
    EXPECT_EQ(*loaded, (std::vector<ostrel::BusinessTransaction>{sale("1"), sale("2")}));
    // loadTransactions returns the records without the surrounding map, so the snapshot's own keys
    // have to be taken from the stored text.
    const auto text = stored(TransactionOfflineCacheService::kStorageKey);
    std::vector<std::string> keys;
    // ordered_json keeps the keys as the text has them; plain json would sort them to savedAt,
    // transactions, userId and hide the written order. The result needs a name because items()
    // refers to it throughout the loop.
    const auto parsed = nlohmann::ordered_json::parse(*text);
    for (const auto& item : parsed.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "transactions", "savedAt"})) << *text;
}

// One row per cache: save as an account, and whether an account's read finds a snapshot.
struct CacheKind {
    const char* name;
    // The fixture is passed in because the table is built once, while every test gets a new
    // fixture object.
    std::function<void(PageCachesTest&, const std::string&)> save;
    // Success is the empty optional: std::nullopt means a snapshot was found, and a value is the
    // reason why none was.
    std::function<std::optional<CacheMiss>(PageCachesTest&, const std::string&)> read;
};

// A template because the reads return different result types: a map, a page or a list. miss() is
// asked only of a failed read. The explicit optional is needed since std::nullopt and a bare
// CacheMiss have no common type for the conditional.
template <typename Read>
std::optional<CacheMiss> missOf(const Read& read) {
    return read ? std::nullopt : std::optional<CacheMiss>(read.miss());
}

// Customers and products are read with load, which checks the snapshot without decoding its
// records; sales go through loadTransactions, which decodes them too.
const CacheKind kCaches[] = {
    {"customers", [](PageCachesTest& t, const std::string& u) { t.saveCustomers(u, {ada()}); },
     [](PageCachesTest& t, const std::string& u) { return missOf(await(t.customers.load(u))); }},
    {"products",
     [](PageCachesTest& t, const std::string& u) { t.saveProducts(u, {product("p1", 1.0, 1)}); },
     [](PageCachesTest& t, const std::string& u) { return missOf(await(t.products.load(u))); }},
    {"sales",
     [](PageCachesTest& t, const std::string& u) {
         await(t.sales.saveTransactions({sale("1")}, u));
     },
     [](PageCachesTest& t, const std::string& u) {
         return missOf(await(t.sales.loadTransactions(u)));
     }},
};

TEST_F(PageCachesTest, ASnapshotBelongsToTheAccountThatSavedIt) {
    for (const auto& cache : kCaches) {
        SCOPED_TRACE(cache.name);
        // This holds for the second and third rows as well, although earlier rows have already
        // saved, so the caches must not share a storage key.
        EXPECT_EQ(cache.read(*this, "u1"), CacheMiss::NotStored);
        cache.save(*this, "u1");
        EXPECT_EQ(cache.read(*this, "u1"), std::nullopt);
        EXPECT_EQ(cache.read(*this, "u2"), CacheMiss::OtherAccount);
        // A cache holds one snapshot, not one per account: u2's save takes the place of u1's, and
        // u1 then gets OtherAccount rather than NotStored.
        cache.save(*this, "u2");
        EXPECT_EQ(cache.read(*this, "u2"), std::nullopt);
        EXPECT_EQ(cache.read(*this, "u1"), CacheMiss::OtherAccount)
            << "the first account's snapshot is gone";
        // An empty user id is no wildcard; it is compared like any other and does not match u2.
        EXPECT_EQ(cache.read(*this, ""), CacheMiss::OtherAccount);
    }
}

// The stored number 42 is compared by its text, so "42" matches and "42.0" does not, though the
// two are numerically equal. The snapshot also shows that load does without companyId, role and
// savedAt.
TEST_F(PageCachesTest, AStoredNumericUserIdMatchesItsTextForm) {
    putText(CustomerOfflineCacheService::kStorageKey,
            R"({"userId":42,"branches":[],"customers":[]})");
    EXPECT_TRUE(await(customers.load("42")));
    EXPECT_FALSE(await(customers.load("42.0")));
}

TEST_F(PageCachesTest, UpdateReplacesOnlyTheOwnersRecordsAndTime) {
    const std::string key = ProductOfflineCacheService::kStorageKey;
    // An update cannot create a snapshot, as it has no scope to store with the records.
    await(products.updateProducts({product("p1", 1.0, 1)}, "u1"));
    EXPECT_EQ(faulty->writes(key), 0) << "no snapshot: nothing written";
    EXPECT_FALSE(stored(key));

    {
        ostrel::ClockOverride earlier(DateTime::parse("2025-03-01T09:00:00"));
        saveProducts("u1", {product("p1", 1.0, 1)});
    }
    await(products.updateProducts({product("p9", 2.0, 7)}, "u2"));
    // The single write is saveProducts above; u2's update adds none and raises no error.
    EXPECT_EQ(faulty->writes(key), 1) << "another account's snapshot is left alone";

    ostrel::ClockOverride later(DateTime::parse("2025-03-02T09:00:00"));
    // The new list replaces the old one instead of being merged into it: p1 is gone afterwards,
    // and p2 and p3 remain.
    await(products.updateProducts({product("p2", 5.0, 3), product("p3", 6.0, 0)}, "u1"));
    const auto map = await(products.load("u1"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->keys(),
              (std::vector<std::string>{"userId", "companyId", "role", "branchId", "branchName",
                                        "branches", "products", "savedAt"}));
    EXPECT_EQ(map->get("savedAt"), Value("2025-03-02T09:00:00.000"));
    EXPECT_EQ(map->get("branches"), Value(scope("u1").branches));
    EXPECT_EQ((*await(products.loadPage("u1"))).products,
              (std::vector<ostrel::Product>{product("p2", 5.0, 3), product("p3", 6.0, 0)}));

    // The same for customers, whose update keeps its branches too.
    saveCustomers("u1", {});
    // The update starts from a snapshot with an empty list, which still counts as one to update.
    // That loadPage succeeds afterwards shows the branches were kept, since a snapshot without
    // them reads as Malformed.
    await(customers.updateCustomers({ada()}, "u1"));
    EXPECT_EQ((*await(customers.loadPage("u1"))).customers, std::vector<ostrel::Customer>{ada()});
}

// A page that would store what is stored already (but for its time) is not written again.
TEST_F(PageCachesTest, UnchangedRecordsAreNotWrittenAgain) {
    const std::string key = ProductOfflineCacheService::kStorageKey;
    {
        ostrel::ClockOverride first(DateTime::parse("2025-03-01T09:00:00"));
        saveProducts("u1", {product("p1", 1.0, 1)});
    }
    ostrel::ClockOverride later(DateTime::parse("2025-03-02T09:00:00"));
    saveProducts("u1", {product("p1", 1.0, 1)});
    await(products.updateProducts({product("p1", 1.0, 1)}, "u1"));
    // One write for three calls: the first save stores the page, then the equal save and the equal
    // update are skipped.
    EXPECT_EQ(faulty->writes(key), 1);
    // A skipped write leaves the old time in place, so savedAt tells when the content last
    // changed, not when it was last saved.
    EXPECT_EQ(await(products.load("u1"))->get("savedAt"), Value("2025-03-01T09:00:00.000"));

    saveProducts("u1", {product("p1", 1.0, 2)});
    await(products.updateProducts({product("p1", 1.0, 3)}, "u1"));
    // Stock 2 through a save and stock 3 through an update each differ from what is stored, which
    // takes the count from 1 to 3.
    EXPECT_EQ(faulty->writes(key), 3);
    EXPECT_EQ((*await(products.loadPage("u1"))).products,
              std::vector<ostrel::Product>{product("p1", 1.0, 3)});
    saveProducts("u2", {product("p1", 1.0, 3)});
    EXPECT_EQ(faulty->writes(key), 4) << "another account's page is another content";
}

TEST_F(PageCachesTest, UnreadableSnapshotsReadAsMissingWithTheirReason) {
    struct Case {
        const char* name;
        std::string text;
        // load checks the outer shape: an object with a list of branches and a list of customers.
        // loadPage also decodes the records, so the two columns differ just where a single record
        // is bad.
        std::optional<CacheMiss> customers;  // what load gives
        std::optional<CacheMiss> page;       // what loadPage gives
    };
    // Empty text counts as NotStored, not Unreadable, and an empty list of customers is a valid
    // page rather than a miss.
    const Case cases[] = {
        {"empty text", "", CacheMiss::NotStored, CacheMiss::NotStored},
        {"not JSON", "{\"userId\":", CacheMiss::Unreadable, CacheMiss::Unreadable},
        {"an array", R"([{"userId":"u1"}])", CacheMiss::Unreadable, CacheMiss::Unreadable},
        {"branches missing", R"({"userId":"u1","customers":[]})", CacheMiss::Malformed,
         CacheMiss::Malformed},
        {"branches not a list", R"({"userId":"u1","branches":{},"customers":[]})",
         CacheMiss::Malformed, CacheMiss::Malformed},
        {"customers not a list", R"({"userId":"u1","branches":[],"customers":"x"})",
         CacheMiss::Malformed, CacheMiss::Malformed},
        {"a customer without createdAt",
         R"({"userId":"u1","branches":[],"customers":[{"id":"1","name":"A",)"
         R"("phone":"","email":"","address":""}]})",
         std::nullopt, CacheMiss::UnreadableRecord},
        {"a customer that is not an object", R"({"userId":"u1","branches":[],"customers":[5]})",
         std::nullopt, CacheMiss::UnreadableRecord},
        {"no records", R"({"userId":"u1","branches":[],"customers":[]})", std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same key, so no case depends on the one before it.
        putText(CustomerOfflineCacheService::kStorageKey, c.text);
        EXPECT_EQ(missOf(await(customers.load("u1"))), c.customers);
        EXPECT_EQ(missOf(await(customers.loadPage("u1"))), c.page);
    }
    putText(
        CustomerOfflineCacheService::kStorageKey,
        R"({"userId":"u1","branches":[],"customers":[{"id":"1","name":"A","phone":"","email":"","address":""}]})");
    const auto broken = await(customers.loadPage("u1"));
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // problem text begins with the list and the index of the record that failed.
    EXPECT_EQ(broken.problem().rfind("customers[0]: ", 0), 0u) << broken.problem();
}

// The sale at index 1 has lost its date, and the read fails as a whole although the sale at index
// 0 is sound.
TEST_F(PageCachesTest, OneUnreadableSaleMakesTheWholeSnapshotMissing) {
    Map undated = sale("2").toMap();
    undated.erase("date");
    putText(TransactionOfflineCacheService::kStorageKey,
            R"({"userId":"u1","transactions":[)" + ostrel::toJsonText(sale("1").toMap()) + "," +
                ostrel::toJsonText(undated) + "]}");
    const auto read = await(sales.loadTransactions("u1"));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.miss(), CacheMiss::UnreadableRecord);
    EXPECT_EQ(read.problem().rfind("transactions[1]: ", 0), 0u) << read.problem();

    // Elements that are not objects are left out; a missing list is not a snapshot.
    putText(
        TransactionOfflineCacheService::kStorageKey,
        R"({"userId":"u1","transactions":[1,null,)" + ostrel::toJsonText(sale("1").toMap()) + "]}");
    // The elements 1 and null are skipped and the sale after them is returned. Customers differ:
    // there, a 5 in the list makes loadPage report UnreadableRecord.
    const auto kept = await(sales.loadTransactions("u1"));
    ASSERT_TRUE(kept) << kept.problem();
    EXPECT_EQ(*kept, std::vector<ostrel::BusinessTransaction>{sale("1")});
    putText(TransactionOfflineCacheService::kStorageKey, R"({"userId":"u1"})");
    EXPECT_EQ(missOf(await(sales.loadTransactions("u1"))), CacheMiss::Malformed);
}

// Over a store: another writer (another process) writes once, at the first moment an operation
// has read what is stored and not yet written: right after a read, or before an edit (which
// reads and writes under one lock, so nobody writes in between).
class IntrudedPreferences final : public ostrel::LocalPreferences {
public:
    IntrudedPreferences(std::shared_ptr<ostrel::LocalPreferences> inner,
                        std::function<void()> intrude)
        : m_inner(std::move(inner)), m_intrude(std::move(intrude)) {}

    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        // The copy lives in the coroutine's frame and keeps the inner store alive while the task
        // is suspended. The wrapper itself must still outlive the task, because intrudeOnce uses
        // its members after the wait.
        auto inner = m_inner;
        auto getting = inner->getString(std::move(key));
        auto value = co_await std::move(getting);
        // Runs after the value has been fetched and before it is handed on, so the caller receives
        // text that is already out of date.
        intrudeOnce();
        co_return value;
    }
    // No intrusion here: an operation that reads first and then calls setString has already met it
    // in getString.
    QCoro::Task<void> setString(std::string key, std::string value) override {
        auto inner = m_inner;
        auto writing = inner->setString(std::move(key), std::move(value));
        co_await std::move(writing);
    }
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        intrudeOnce();
        auto inner = m_inner;
        auto editing = inner->edit(std::move(change));
        co_await std::move(editing);
    }

private:
    void intrudeOnce() {
        // The exchange empties m_intrude before the callback runs, so later calls, or one made
        // from inside the callback, find nothing to do.
        if (auto intrude = std::exchange(m_intrude, nullptr))
            intrude();
    }
    std::shared_ptr<ostrel::LocalPreferences> m_inner;
    std::function<void()> m_intrude;
};

TEST_F(PageCachesTest, AnUpdateNeverWritesOverASnapshotWrittenMeanwhile) {
    saveProducts("u1", {product("p1", 1.0, 1)});
    // Another process's store on the same file saves u2's page.
    auto other = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    const std::string theirs = R"({"userId":"u2","branches":[],"products":[)" +
                               ostrel::toJsonText(product("p9", 9.0, 9).toMap()) + "]}";
    // Wraps the real store instead of faulty. The callback holds other and theirs by reference, so
    // it must not run after this test's locals are gone.
    auto intruded = std::make_shared<IntrudedPreferences>(ostrel::LocalPreferences::of(store), [&] {
        // This is the blocking test helper, not co_await: the other store's write is complete
        // before the interrupted operation goes on.
        await(other->setString(ProductOfflineCacheService::kStorageKey, theirs));
    });
    ProductOfflineCacheService cache(intruded);

    // u1 owns the snapshot when the update begins, and u2 owns it by the time the update could
    // write. An ownership check on an earlier read would pass and overwrite u2's page, so the
    // check has to hold for the text seen inside the edit.
    await(cache.updateProducts({product("p2", 2.0, 2)}, "u1"));
    EXPECT_EQ(stored(ProductOfflineCacheService::kStorageKey), theirs)
        << "u1's update found u2's snapshot and left it";
}

TEST_F(PageCachesTest, AFailedSaveKeepsTheStoredSnapshot) {
    saveProducts("u1", {product("p1", 1.0, 1)});
    const auto before = stored(ProductOfflineCacheService::kStorageKey);
    faulty->failWrites(ProductOfflineCacheService::kStorageKey);
    // The products here must differ from the stored p1: an unchanged list is not written at all,
    // so there would be no write to fail.
    EXPECT_THROW(saveProducts("u1", {product("p2", 2.0, 2)}), std::runtime_error);
    // Set again so that the update's write fails too; the save and the update are separate routes
    // to the same key.
    faulty->failWrites(ProductOfflineCacheService::kStorageKey);
    EXPECT_THROW(await(products.updateProducts({product("p3", 3.0, 3)}, "u1")), std::runtime_error);
    EXPECT_EQ(stored(ProductOfflineCacheService::kStorageKey), before);
}

}  // namespace
