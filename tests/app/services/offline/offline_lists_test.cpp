// The offline queue and the pending offline sales: stored form, reading of bad texts,
// removal, overlapping operations and the keeping aside of unreadable text.
#include <cmath>
#include <limits>
#include <ostream>

#include "offline_fixture.h"

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/offline_sale_service.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::DateTime;
using ostrel::OfflineOperationType;
using ostrel::OfflineQueueService;
using ostrel::OfflineSaleService;
using testsupport::await;
using testsupport::idsOf;

// Picks which of the two lists a helper or a parameterized test works on, so one test body can
// hold both services to the same rules. The helpers of OfflineListsTest turn it into a storage
// key, an id prefix or a service call.
enum class Kind { Queue, Sales };
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind;
// failure messages then name the list.
void PrintTo(Kind kind, std::ostream* os) {
    *os << (kind == Kind::Queue ? "Queue" : "Sales");
}

// 2025-03-05T10:00:00 local: the time every test here runs at.
const DateTime kNow = DateTime::parse("2025-03-05T10:00:00");

// The decimal number that ends the generated ids and the keys of texts kept aside.
std::string micros(const DateTime& t) {
    return std::to_string(t.microsecondsSinceEpoch());
}

// One price is whole (300.0) and one has a fraction (350.5), so the stored form shows how both
// kinds of real are written.
ostrel::Product rice() {
    return ostrel::Product(ostrel::Product::Fields{
        .id = "1741168800000",
        .name = "Rice",
        .description = "",
        .buyingPrice = 300.0,
        .sellingPrice = 350.5,
        .stockQuantity = 4,
        .lowStockLimit = 2,
        .createdAt = DateTime::parse("2025-03-05T09:00:00"),
        .branchId = "b1",
    });
}

// The date carries half a second, so the stored text has to keep milliseconds: 09:59:00.500.
ostrel::BusinessTransaction riceSale() {
    return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
        .id = "1741168800123",
        .customerId = "cust1",
        .customerName = "Ada Obi",
        .productId = "p1",
        .productName = "Rice",
        .quantity = 2,
        .unitPrice = 100.0,
        .totalAmount = 200.0,
        .date = DateTime::parse("2025-03-05T09:59:00.500"),
        .branchId = "b1",
    });
}

// Both services write through the `faulty` store, where a test can count the writes of one key or
// make one fail. The clock stands at kNow, which makes every generated id predictable.
class OfflineListsTest : public ::testing::Test, public testsupport::PreferencesFixture {
protected:
    OfflineListsTest() : clock(kNow), queue(faulty), sales(faulty) {}

    static const char* keyOf(Kind kind) {
        return kind == Kind::Queue ? OfflineQueueService::kStorageKey
                                   : OfflineSaleService::kStorageKey;
    }
    // The queue's prefix also begins every sale id, so ids have to be compared whole; a prefix
    // test could not tell the lists apart.
    static std::string prefixOf(Kind kind) {
        return kind == Kind::Queue ? "offline_" : "offline_sale_";
    }

    // Adds one entry to the list (not awaited).
    QCoro::Task<std::string> add(Kind kind, std::string userId = "u1") {
        // Queue entries get no company here, while the sales below get "c1".
        if (kind == Kind::Queue)
            return queue.enqueue(rice().toMap(), OfflineOperationType::ProductCreate,
                                 std::move(userId));
        return sales.addPendingSale("c1", ostrel::PendingOfflineSale::saleData(riceSale(), "0803"),
                                    std::move(userId));
    }
    std::vector<Map> entries(Kind kind) {
        return kind == Kind::Queue ? await(queue.getPendingOperations())
                                   : await(sales.getPendingSales());
    }
    // True when something was removed, false when no entry has the id.
    bool remove(Kind kind, const std::string& id) {
        return kind == Kind::Queue ? await(queue.removeOperation(id))
                                   : await(sales.removePendingSale(id));
    }

    // Declared before the services, so the fixed time is in force before they are built and until
    // after they are destroyed.
    ostrel::ClockOverride clock;
    OfflineQueueService queue;
    OfflineSaleService sales;
};

TEST_F(OfflineListsTest, QueuedOperationIsStoredInItsFixedForm) {
    const std::string id =
        await(queue.enqueue(rice().toMap(), OfflineOperationType::ProductCreate, "u1"));
    EXPECT_EQ(id, "offline_" + micros(kNow));
    // Key order, null company, integers without and reals with a fraction part.
    const std::string expected =
        R"([{"operationId":")" + id +
        R"(","type":"PRODUCT_CREATE","companyId":null,"userId":"u1","createdAt":"2025-03-05T10:00:00.000",)"
        R"("data":{"id":"1741168800000","name":"Rice","description":"","buyingPrice":300.0,"sellingPrice":350.5,)"
        R"("stockQuantity":4,"lowStockLimit":2,"createdAt":"2025-03-05T09:00:00.000","branchId":"b1"}}])";
    EXPECT_EQ(stored(OfflineQueueService::kStorageKey), expected);

    const auto operations = await(queue.getPendingOperations());
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(ostrel::Product::fromMap(operations[0].get("data").asMap()), rice())
        << "the record reads back unchanged";
    // The text holds 300.0 and not 300, and the value has to come back as a real, not as an
    // integer.
    EXPECT_TRUE(operations[0].get("data").asMap().get("buyingPrice").isDouble());

    // Covers the optional last argument: the company is stored as given, where the first operation
    // left it null.
    const std::string deletion = await(
        queue.enqueue(Map{{"productId", "p9"}}, OfflineOperationType::ProductDelete, "u1", "c1"));
    const auto after = await(queue.getPendingOperations());
    ASSERT_EQ(after.size(), 2u);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(after[1], (Map{{"operationId", deletion},
                             {"type", "PRODUCT_DELETE"},
                             {"companyId", "c1"},
                             {"userId", "u1"},
                             {"createdAt", "2025-03-05T10:00:00.000"},
                             {"data", Map{{"productId", "p9"}}}}));
}

TEST_F(OfflineListsTest, PendingSaleIsStoredInItsFixedForm) {
    const std::string id = await(sales.addPendingSale(
        "c1", ostrel::PendingOfflineSale::saleData(riceSale(), "0803"), std::nullopt));
    EXPECT_EQ(id, "offline_sale_" + micros(kNow));
    const std::string expected =
        R"([{"operationId":")" + id +
        R"(","userId":null,"companyId":"c1","createdAt":"2025-03-05T10:00:00.000","data":{"transaction":)"
        R"({"id":"1741168800123","customerId":"cust1","customerName":"Ada Obi","productId":"p1","productName":"Rice",)"
        R"("quantity":2,"unitPrice":100.0,"totalAmount":200.0,"date":"2025-03-05T09:59:00.500","branchId":"b1"},)"
        R"("customerPhone":"0803"}}])";
    EXPECT_EQ(stored(OfflineSaleService::kStorageKey), expected)
        << "a sale made signed out has userId null";

    const auto pending = await(sales.getPendingSales());
    ASSERT_EQ(pending.size(), 1u);
    // The sale sits one level down, under "transaction" beside the customer's phone, and has to
    // read back equal to what was put in.
    EXPECT_EQ(ostrel::BusinessTransaction::fromMap(
                  pending[0].get("data").asMap().get("transaction").asMap()),
              riceSale());
}

// Each TEST_P below runs once for the queue and once for the sales, on a new fixture each time.
class ListKindTest : public OfflineListsTest, public ::testing::WithParamInterface<Kind> {
protected:
    Kind kind() const { return GetParam(); }
    const char* key() const { return keyOf(kind()); }
};

TEST_P(ListKindTest, ReadsOnlyTheObjectsOfAStoredArray) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::vector<std::string> ids;
    };
    // The case with nothing stored has to stay first: the later ones overwrite the key and nothing
    // clears it between them. An entry without an id is still an entry, listed with an empty id.
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}},
        {"empty text", "", {}},
        {"empty array", "[]", {}},
        {"a number and an object", R"([1, {"operationId":"a"}])", {"a"}},
        {"other kinds among objects",
         R"([{"operationId":"a"}, "x", null, [], {"operationId":"b"}])",
         {"a", "b"}},
        {"an object, not an array", R"({"operationId":"a"})", {}},
        {"not JSON", "[{\"operationId\":", {}},
        {"an object without an id", R"([{"x":1}])", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            putText(key(), *c.text);
        EXPECT_EQ(idsOf(entries(kind())), c.ids);
    }
}

TEST_P(ListKindTest, EntriesGetDistinctIdsAndAreRemovedById) {
    // The clock stands still: the second id moves on by one microsecond.
    const std::string first = await(add(kind()));
    const std::string second = await(add(kind()));
    EXPECT_EQ(first, prefixOf(kind()) + micros(kNow));
    // For a clock reading of N the ids end in N and N+1, so two entries made in the same
    // microsecond can still be removed separately.
    EXPECT_EQ(second, prefixOf(kind()) + std::to_string(kNow.microsecondsSinceEpoch() + 1));

    EXPECT_TRUE(remove(kind(), first));
    EXPECT_EQ(idsOf(entries(kind())), std::vector<std::string>{second});

    const auto before = stored(key());
    // Comparing the text alone would miss a rewrite with the same content, so the writes are
    // counted too.
    const int writesBefore = faulty->writes(key());
    EXPECT_FALSE(remove(kind(), "offline_0"));
    EXPECT_FALSE(remove(kind(), first)) << "already removed";
    EXPECT_EQ(stored(key()), before);
    EXPECT_EQ(faulty->writes(key()), writesBefore) << "a removal of nothing writes nothing";
}

TEST_P(ListKindTest, RemovalTakesEveryEntryWithTheId) {
    // The id "a" stands first and last; a removal that stopped at the first match would leave the
    // entry with n 2.
    putText(key(), R"([{"operationId":"a","n":1},{"operationId":"b"},{"operationId":"a","n":2}])");
    EXPECT_TRUE(remove(kind(), "a"));
    // The entry that stays is written back as it was, without the fields it lacks being filled in.
    EXPECT_EQ(stored(key()), R"([{"operationId":"b"}])");
}

TEST_P(ListKindTest, OverlappingOperationsLoseNothing) {
    // All started before any is awaited; each reads the stored list after the previous wrote.
    std::vector<QCoro::Task<std::string>> adds;
    // A QCoro task runs as soon as it is created, up to its first suspension, so all six additions
    // are under way when the loop ends.
    for (int i = 0; i < 6; ++i)
        adds.push_back(add(kind(), "u" + std::to_string(i)));
    std::vector<std::string> ids;
    for (auto& task : adds)
        ids.push_back(await(std::move(task)));
    EXPECT_EQ(idsOf(entries(kind())), ids) << "in the order started, none lost";

    // A removal overlapping two more additions, through a second service over the same store.
    OfflineQueueService otherQueue(faulty);
    OfflineSaleService otherSales(faulty);
    // The removal goes through other service objects than the additions, so the operations have to
    // take turns per store and not just within one service.
    auto removing = kind() == Kind::Queue ? otherQueue.removeOperation(ids[2])
                                          : otherSales.removePendingSale(ids[2]);
    auto addA = add(kind());
    auto addB = add(kind());
    EXPECT_TRUE(await(std::move(removing)));
    const std::string a = await(std::move(addA));
    const std::string b = await(std::move(addB));
    // Six entries less ids[2] plus two new ones give seven. A removal that wrote back a list read
    // too early would lose a or b.
    EXPECT_EQ(idsOf(entries(kind())),
              (std::vector<std::string>{ids[0], ids[1], ids[3], ids[4], ids[5], a, b}));
}

TEST_P(ListKindTest, FailedAppendLeavesTheListAsItWas) {
    const std::string kept = await(add(kind()));
    const auto before = stored(key());

    faulty->failWrites(key());
    EXPECT_THROW(await(add(kind())), std::runtime_error);
    EXPECT_EQ(stored(key()), before);

    // A real that JSON cannot hold fails the append before anything is written.
    Map bad = rice().toMap();
    bad.set("buyingPrice", std::numeric_limits<double>::quiet_NaN());
    // In the queue the bad number lies directly in the data, in the sale one map deeper, so the
    // check has to reach nested values.
    auto badAdd =
        kind() == Kind::Queue
            ? queue.enqueue(bad, OfflineOperationType::ProductCreate, "u1")
            : sales.addPendingSale("c1", Map{{"transaction", bad}, {"customerPhone", ""}}, "u1");
    // No write failure is armed here; JsonError shows that turning the list into text is what
    // fails.
    EXPECT_THROW(await(std::move(badAdd)), ostrel::JsonError);
    EXPECT_EQ(stored(key()), before);

    // A removal rewrites the list as well, so it is given the same failure: it has to throw and
    // leave the entry in place.
    faulty->failWrites(key());
    EXPECT_THROW(remove(kind(), kept), std::runtime_error);
    EXPECT_EQ(stored(key()), before);
    EXPECT_EQ(idsOf(entries(kind())), std::vector<std::string>{kept})
        << "the list still works afterwards";
}

TEST_P(ListKindTest, UnreadableTextIsKeptAsideBeforeItIsReplaced) {
    // The list's own key, "_corrupt_" and the clock's microseconds form the key for the first text
    // kept aside.
    const std::string asideKey = std::string(key()) + "_corrupt_" + micros(kNow);
    const std::string garbage = "[{\"operationId\":\"offline_1\",";
    putText(key(), garbage);
    EXPECT_TRUE(entries(kind()).empty());
    EXPECT_EQ(stored(key()), garbage) << "a read changes nothing";

    // Keeping it aside fails: the append fails and the text stays where it was.
    faulty->failWrites(asideKey);
    EXPECT_THROW(await(add(kind())), std::runtime_error);
    // This holds only if the copy is made before the list is replaced; in the other order a failed
    // copy would lose the text.
    EXPECT_EQ(stored(key()), garbage);

    // The armed failure is used up, so the same call now succeeds: the old text moves aside and
    // the new list holds just this entry.
    const std::string id = await(add(kind()));
    EXPECT_EQ(stored(asideKey), garbage);
    EXPECT_EQ(idsOf(entries(kind())), std::vector<std::string>{id});

    // Text with entries that are not objects: removing keeps the whole original aside too,
    // under a key of its own.
    const std::string mixed = R"([7,{"operationId":"x"}])";
    putText(key(), mixed);
    // Rewriting the list drops the 7, which is no entry, so even a removal that succeeds has to
    // keep the original text first.
    EXPECT_TRUE(remove(kind(), "x"));
    EXPECT_EQ(stored(key()), "[]");
    // The clock has not moved and the first aside key is taken, so the number goes up by one, as
    // it does for ids.
    EXPECT_EQ(stored(std::string(key()) + "_corrupt_" +
                     std::to_string(kNow.microsecondsSinceEpoch() + 1)),
              mixed);
    EXPECT_EQ(stored(asideKey), garbage) << "the first text kept aside is not overwritten";
}

INSTANTIATE_TEST_SUITE_P(BothLists, ListKindTest, ::testing::Values(Kind::Queue, Kind::Sales),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, which become the last part of the test's full name.
                             return info.param == Kind::Queue ? "Queue" : "Sales";
                         });

TEST_F(OfflineListsTest, TheTwoListsDoNotShareEntries) {
    // Both are started before either is awaited, so the two lists are also written in overlapping
    // operations.
    auto q = add(Kind::Queue);
    auto s = add(Kind::Sales);
    const std::string queued = await(std::move(q));
    const std::string pending = await(std::move(s));
    EXPECT_EQ(idsOf(entries(Kind::Queue)), std::vector<std::string>{queued});
    EXPECT_EQ(idsOf(entries(Kind::Sales)), std::vector<std::string>{pending});
    // Looking for a sale's id in the queue finds nothing, although both kinds of id begin with
    // "offline_".
    EXPECT_FALSE(remove(Kind::Queue, pending));
}

}  // namespace
