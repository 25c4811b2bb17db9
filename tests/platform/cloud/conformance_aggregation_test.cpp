// Aggregation queries (count and sum of a field) over the same queries the documents come
// from, the newest documents by id, and the field indexes that equality queries rely on
// following every kind of write.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::AggregateField;
using cloud::Map;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;
using Ids = std::vector<std::string>;

class AggregationTest : public ConformanceTest {
protected:
    // The count and the sum of `amount` of `query`, in one request.
    std::pair<Value, Value> countAndSum(const cloud::Query& query) {
        const cloud::AggregateQuery aggregate =
            query.aggregate({AggregateField::count(), AggregateField::sum("amount")});
        auto snap = await(aggregate.get());
        return {snap.get(0), snap.get(1)};
    }
    int64_t count(const cloud::Query& query) { return await(query.count().get()).count(); }
    // Seven sales in two branches; amounts of every kind, one missing, one text.
    void seedSales() {
        put("sales/s1", {{"branch", "b1"}, {"kind", "cash"}, {"amount", 10}});
        put("sales/s2", {{"branch", "b1"}, {"kind", "credit"}, {"amount", 2.5}});
        put("sales/s3", {{"branch", "b2"}, {"kind", "cash"}, {"amount", 7}});
        put("sales/s4", {{"branch", "b1"}, {"kind", "cash"}, {"amount", "12"}});
        put("sales/s5", {{"branch", "b2"}, {"kind", "cash"}});
        put("sales/s6", {{"branch", "b1"}, {"kind", "cash"}, {"amount", 0.25}, {"m", Map{{"t", "x"}}}});
        put("sales/s7", {{"branch", "b2"}, {"kind", "credit"}, {"amount", 100}});
    }
};

// A count alone counts what the query returns; a request with a sum takes in only the
// documents holding the summed field (s5 has no amount), its count as well, as the service does.
TEST_P(AggregationTest, CountAndSumCoverWhatTheQueryReturns) {
    seedSales();
    auto sales = db().collection("sales");
    struct Case {
        const char* name;
        cloud::Query query;
        int64_t count;
        int64_t countWithSum;
        Value sum;
    };
    const Case cases[] = {
        {"the whole collection", sales, 7, 6, Value(119.75)},
        {"one field", sales.where("branch", "b1"), 4, 4, Value(12.75)},
        {"integers only", sales.where("branch", "b2"), 3, 2, Value(int64_t{107})},
        {"two fields", sales.where("branch", "b1").where("kind", "cash"), 3, 3, Value(10.25)},
        {"a nested field", sales.where("m.t", "x"), 1, 1, Value(0.25)},
        {"no match", sales.where("branch", "b9"), 0, 0, Value(int64_t{0})},
        {"an empty collection", db().collection("none"), 0, 0, Value(int64_t{0})},
        // Ordering by a field leaves out the documents without it.
        {"ordered by the summed field", sales.orderBy("amount"), 6, 6, Value(119.75)},
        // With a sum, the summed field orders the documents the limit keeps (numbers first):
        // 0.25, 2.5 and 7.
        {"limited", sales.limit(3), 3, 3, Value(9.75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [n, sum] = countAndSum(c.query);
        EXPECT_EQ(n, Value(c.countWithSum));
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(count(c.query), c.count);
        EXPECT_EQ(static_cast<int64_t>(ids(c.query).size()), c.count);
    }
}

TEST_P(AggregationTest, SumsFollowTheKindsOfTheirNumbers) {
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        std::vector<Value> amounts;
        Value sum;
    };
    const Case cases[] = {
        {"integers stay an integer", {Value(1), Value(2), Value(-5)}, Value(int64_t{-2})},
        {"a real makes it a real", {Value(1), Value(0.5)}, Value(1.5)},
        {"an integer overflow makes it a real", {Value(kMax), Value(kMax)},
         Value(2.0 * static_cast<double>(kMax))},
        {"texts, booleans and maps are passed over",
         {Value("5"), Value(true), Value(Map{{"a", 1}}), Value(3)},
         Value(int64_t{3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string collection = std::string("sums") + std::to_string(&c - cases);
        for (size_t i = 0; i < c.amounts.size(); ++i)
            put(collection + "/d" + std::to_string(i), {{"amount", c.amounts[i]}});
        auto [n, sum] = countAndSum(db().collection(collection));
        EXPECT_EQ(n, Value(static_cast<int64_t>(c.amounts.size())));
        EXPECT_EQ(sum, c.sum);
    }
}

TEST_P(AggregationTest, NewestDocumentsOfABranchComeByIdDescending) {
    seedSales();
    auto sales = db().collection("sales");
    const auto byId = cloud::FieldPath::documentId();
    EXPECT_EQ(ids(sales.where("branch", "b2").orderBy(byId, true).limit(2)), (Ids{"s7", "s5"}));
    EXPECT_EQ(ids(sales.where("branch", "b2").orderBy(byId, true)), (Ids{"s7", "s5", "s3"}));
    EXPECT_EQ(count(sales.where("branch", "b1").orderBy(byId, true).limit(3)), 3);
    EXPECT_EQ(ids(sales.orderBy(byId).limit(2)), (Ids{"s1", "s2"}));
    EXPECT_EQ(count(sales.whereDocumentId("s3")), 1);
    EXPECT_EQ(count(sales.whereDocumentId("s0")), 0);
}

TEST_P(AggregationTest, NewestDocumentsOfACollectionComeByIdDescending) {
    seedSales();
    auto sales = db().collection("sales");
    const auto byId = cloud::FieldPath::documentId();
    EXPECT_EQ(ids(sales.orderBy(byId, true).limit(5)), (Ids{"s7", "s6", "s5", "s4", "s3"}));
    EXPECT_EQ(ids(sales.orderBy(byId, true)),
              (Ids{"s7", "s6", "s5", "s4", "s3", "s2", "s1"}));
}

// Once a field has been queried, every later write keeps its equality results (and their
// counts) right: sets, merges, updates, field deletions, deletions and batches.
TEST_P(AggregationTest, QueriesOnAFieldFollowEveryKindOfWrite) {
    seedSales();
    auto sales = db().collection("sales");
    auto b1 = sales.where("branch", "b1");
    ASSERT_EQ(ids(b1), (Ids{"s1", "s2", "s4", "s6"}));

    put("sales/s3", {{"branch", "b1"}, {"amount", 1}});  // moved in by a plain set
    await(db().doc("sales/s1").set(Map{{"branch", "b2"}}, cloud::SetOptions::Merge()));
    await(db().doc("sales/s2").update(Map{{"branch", Value::deleteField()}}));
    await(db().doc("sales/s4").remove());
    auto batch = db().batch();
    batch.set(db().doc("sales/s8"), Map{{"branch", "b1"}, {"amount", 4}});
    batch.update(db().doc("sales/s6"), Map{{"amount", 1.5}});
    batch.set(db().doc("sales/s9"), Map{{"branch", "b1"}});
    batch.remove(db().doc("sales/s9"));
    await(batch.commit());

    EXPECT_EQ(ids(b1), (Ids{"s3", "s6", "s8"}));
    auto [n, sum] = countAndSum(b1);
    EXPECT_EQ(n, Value(int64_t{3}));
    EXPECT_EQ(sum, Value(6.5));
    EXPECT_EQ(ids(sales.where("branch", "b2")), (Ids{"s1", "s5", "s7"}));
    EXPECT_EQ(count(sales.where("branch", "b2")), 3);
}

TEST_P(AggregationTest, InvalidAggregationsAreRefusedBeforeCallingIn) {
    auto sales = db().collection("sales");
    const auto before = harness().callCount(conformance::Operation::Aggregation);
    struct Case {
        const char* name;
        cloud::AggregateQuery query;
    };
    const Case cases[] = {
        {"no aggregation", sales.aggregate({})},
        {"six aggregations",
         sales.aggregate({AggregateField::count(), AggregateField::count(), AggregateField::count(),
                          AggregateField::count(), AggregateField::count(),
                          AggregateField::count()})},
        {"the sum of the document id",
         sales.aggregate({AggregateField::sum(cloud::FieldPath::documentId())})},
        {"a limit that is not positive", sales.limit(0).count()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [](cloud::AggregateQuery q) -> QCoro::Task<void> {
            auto reading = q.get();
            co_await reading;
        };
        conformance::expectCloudError(run(c.query), "invalid-argument");
    }
    EXPECT_EQ(harness().callCount(conformance::Operation::Aggregation), before);
}

CONFORMANCE_SUITE(AggregationTest);

}  // namespace
