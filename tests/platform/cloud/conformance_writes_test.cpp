// Plain set, merge set, update, delete, field deletion and server timestamps: what a document
// holds after each write. Map equality is order-sensitive, so every case also checks key order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Map;
using cloud::SetOptions;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;

using conformance::DocWrite;
using conformance::mergeWith;
using conformance::setTo;
using conformance::updateWith;

// Runs single writes from tables of cases, each with the document before, the write, the document
// after and, where it must fail, the error code. The shared check method plays a table through,
// one document per case, and compares the stored document even when the write was refused.
// Separate tests cover subcollections, generated ids and server timestamps, where the value is not
// known in advance and only equality and order between times can be checked.
struct WriteCase {
    const char* name;
    std::optional<Map> before;  // nothing: the document is missing
    // Receives the reference of the case's own document and starts the write; the caller awaits
    // it.
    DocWrite write;
    // Nothing: the document must be missing afterwards. For a write that fails, this states what
    // has to be left untouched.
    std::optional<Map> after;
    const char* error = nullptr;  // the expected code, when the write must fail
};

// The lambda captures nothing and takes the reference by value, so the coroutine depends on no
// object outside its own frame.
DocWrite removeIt() {
    return [](cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.remove(); };
}

// A marker that asks for a field to be removed, not a value to be stored. No expected document
// contains it.
const Value kDelete = Value::deleteField();

class WriteTest : public ConformanceTest {
protected:
    // Each case on its own document of one collection.
    void check(const std::vector<WriteCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.name);
            // The index keeps the cases apart, so one that starts without a document does not find
            // what an earlier case left.
            auto path = "docs/case" + std::to_string(i);
            // No write happens when before is empty; an empty Map, by contrast, creates a document
            // without fields.
            if (c.before)
                put(path, *c.before);
            if (c.error) {
                conformance::expectCloudError(c.write(db().doc(path)), c.error);
            } else {
                // Turns an unexpected exception into a recorded failure, so that the remaining
                // cases of the table still run.
                try {
                    await(c.write(db().doc(path)));
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the write failed: " << e.what();
                }
            }
            // An empty optional equals only another empty one, so a missing document and an
            // existing one without fields are told apart.
            EXPECT_EQ(read(path), c.after);
        }
    }
};

// Merge and update differ in how they treat a map value. Merge descends into it: {m: {y: 3, z: 4}}
// over {m: {x: 1, y: 2}} gives {x: 1, y: 3, z: 4}. Update puts the value in place of what was
// there: {a: {e: 3}} over {a: {b: 1, c: 2}} leaves only e. To reach a single nested field, update
// needs a dotted key such as "a.b".
TEST_P(WriteTest, WriteKindsLeaveExactlyTheDocumentExpected) {
    // Key order is part of each expectation. A set takes the order in which it was written, even
    // over an existing document. Merge and update leave a changed key where it was and append new
    // ones: merging m and n into {a, m, k} gives {a, m, k, n}.
    check({
        {"set replaces the whole document", Map{{"a", 1}, {"b", Map{{"c", 2}}}, {"z", true}},
         setTo({{"b", Map{{"d", 3}}}, {"a", "x"}}), Map{{"b", Map{{"d", 3}}}, {"a", "x"}}},
        {"set creates a missing document in the written key order", std::nullopt,
         setTo({{"z", 1}, {"a", 2}, {"m", Map{{"y", 1}, {"x", 2}}}}),
         Map{{"z", 1}, {"a", 2}, {"m", Map{{"y", 1}, {"x", 2}}}}},
        {"set that changes nothing succeeds", Map{{"a", 1}, {"b", "x"}},
         setTo({{"a", 1}, {"b", "x"}}), Map{{"a", 1}, {"b", "x"}}},
        {"set of an empty map keeps an existing, empty document", Map{{"a", 1}}, setTo({}), Map{}},
        {"merge merges nested maps and keeps siblings",
         Map{{"a", 1}, {"m", Map{{"x", 1}, {"y", 2}}}, {"k", 1}},
         mergeWith({{"m", Map{{"y", 3}, {"z", 4}}}, {"n", 5}}),
         Map{{"a", 1}, {"m", Map{{"x", 1}, {"y", 3}, {"z", 4}}}, {"k", 1}, {"n", 5}}},
        {"merge reaches the leaves of deep maps",
         Map{{"m", Map{{"n", Map{{"p", 1}, {"q", 2}}}, {"r", 1}}}},
         mergeWith({{"m", Map{{"n", Map{{"q", 9}}}}}}),
         Map{{"m", Map{{"n", Map{{"p", 1}, {"q", 9}}}, {"r", 1}}}}},
        {"merge puts a map where a scalar was", Map{{"m", 5}, {"a", 1}},
         mergeWith({{"m", Map{{"x", 1}}}}), Map{{"m", Map{{"x", 1}}}, {"a", 1}}},
        {"merge puts a scalar where a map was", Map{{"m", Map{{"x", 1}}}, {"a", 1}},
         mergeWith({{"m", 2}}), Map{{"m", 2}, {"a", 1}}},
        {"merge creates a missing document", std::nullopt,
         mergeWith({{"b", 1}, {"a", Map{{"c", 2}}}}), Map{{"b", 1}, {"a", Map{{"c", 2}}}}},
        {"merge that changes nothing succeeds", Map{{"a", 1}}, mergeWith({{"a", 1}}),
         Map{{"a", 1}}},
        {"update writes the given fields and keeps the others", Map{{"a", 1}, {"b", 2}},
         updateWith({{"b", 3}, {"c", 4}}), Map{{"a", 1}, {"b", 3}, {"c", 4}}},
        {"update with a dotted key reaches a nested field",
         Map{{"a", Map{{"b", 1}, {"c", 2}}}, {"d", 1}}, updateWith({{"a.b", 9}}),
         Map{{"a", Map{{"b", 9}, {"c", 2}}}, {"d", 1}}},
        {"update with a dotted key creates the maps on its way", Map{{"a", 1}},
         updateWith({{"m.n.p", true}}), Map{{"a", 1}, {"m", Map{{"n", Map{{"p", true}}}}}}},
        {"update with a dotted key through a scalar replaces it", Map{{"a", 5}},
         updateWith({{"a.b", 1}}), Map{{"a", Map{{"b", 1}}}}},
        {"update with a map value replaces that map", Map{{"a", Map{{"b", 1}, {"c", 2}}}, {"d", 1}},
         updateWith({{"a", Map{{"e", 3}}}}), Map{{"a", Map{{"e", 3}}}, {"d", 1}}},
        {"update of a nested field with a map value replaces only that map",
         Map{{"a", Map{{"b", Map{{"x", 1}, {"y", 2}}}, {"c", 2}}}},
         updateWith({{"a.b", Map{{"z", 3}}}}), Map{{"a", Map{{"b", Map{{"z", 3}}}, {"c", 2}}}}},
        {"update that changes nothing succeeds", Map{{"a", 1}}, updateWith({{"a", 1}}),
         Map{{"a", 1}}},
        {"update of a missing document fails and creates nothing", std::nullopt,
         updateWith({{"a", 1}}), std::nullopt, cloud::codes::kNotFound},
        {"dotted update of a missing document fails and creates nothing", std::nullopt,
         updateWith({{"a.b", 1}}), std::nullopt, cloud::codes::kNotFound},
        {"delete removes the document", Map{{"a", 1}}, removeIt(), std::nullopt},
        {"delete of a missing document succeeds", std::nullopt, removeIt(), std::nullopt},
    });
}

// A deletion never builds the path to its field. Writing "m.n.p" creates the maps on the way and
// replaces a scalar in it, but deleting "m.nope.deeper" leaves m without "nope", and deleting
// "a.b" keeps a at 5. A map that loses its last key stays as an empty map.
TEST_P(WriteTest, FieldDeletion) {
    // A plain set refuses the marker at any depth shown here, and refuses as a whole: in the first
    // such case b is not written either.
    check({
        {"update deletes a top-level field", Map{{"a", 1}, {"b", 2}}, updateWith({{"a", kDelete}}),
         Map{{"b", 2}}},
        {"update deletes a nested field and keeps its siblings",
         Map{{"m", Map{{"x", 1}, {"y", 2}}}, {"b", 1}}, updateWith({{"m.x", kDelete}}),
         Map{{"m", Map{{"y", 2}}}, {"b", 1}}},
        {"deleting the last key of a map leaves an empty map", Map{{"m", Map{{"x", 1}}}, {"b", 1}},
         updateWith({{"m.x", kDelete}}), Map{{"m", Map{}}, {"b", 1}}},
        {"update deleting a missing field changes nothing", Map{{"a", 1}},
         updateWith({{"nope", kDelete}}), Map{{"a", 1}}},
        {"update deleting a missing nested field changes nothing", Map{{"m", Map{{"x", 1}}}},
         updateWith({{"m.nope.deeper", kDelete}}), Map{{"m", Map{{"x", 1}}}}},
        {"update deleting below a scalar changes nothing", Map{{"a", 5}},
         updateWith({{"a.b", kDelete}}), Map{{"a", 5}}},
        {"update deletes and writes in one call", Map{{"a", 1}, {"b", 2}},
         updateWith({{"a", kDelete}, {"c", 3}}), Map{{"b", 2}, {"c", 3}}},
        {"merge deletes a top-level field", Map{{"a", 1}, {"b", 2}}, mergeWith({{"a", kDelete}}),
         Map{{"b", 2}}},
        {"merge deletes a nested field and keeps its siblings", Map{{"m", Map{{"x", 1}, {"y", 2}}}},
         mergeWith({{"m", Map{{"x", kDelete}}}}), Map{{"m", Map{{"y", 2}}}}},
        {"merge deleting the last key of a map leaves an empty map", Map{{"m", Map{{"x", 1}}}},
         mergeWith({{"m", Map{{"x", kDelete}}}}), Map{{"m", Map{}}}},
        {"merge deleting a missing field changes nothing", Map{{"a", 1}},
         mergeWith({{"nope", kDelete}}), Map{{"a", 1}}},
        {"merge with a deletion creates a missing document without that field", std::nullopt,
         mergeWith({{"nope", kDelete}, {"b", 1}}), Map{{"b", 1}}},
        {"a deletion in a plain set is refused and writes nothing", Map{{"a", 1}},
         setTo({{"a", kDelete}, {"b", 2}}), Map{{"a", 1}}, cloud::codes::kInvalidArgument},
        {"a nested deletion in a plain set is refused and writes nothing", Map{{"a", 1}},
         setTo({{"m", Map{{"x", kDelete}}}}), Map{{"a", 1}}, cloud::codes::kInvalidArgument},
        {"a deletion in a plain set of a missing document creates nothing", std::nullopt,
         setTo({{"a", kDelete}}), std::nullopt, cloud::codes::kInvalidArgument},
    });
}

TEST_P(WriteTest, DeleteLeavesSubcollections) {
    put("shops/s1", {{"name", "Main"}});
    put("shops/s1/orders/o1", {{"total", 5}});
    put("shops/s1/orders/o2", {{"total", 7}});
    await(db().doc("shops/s1").remove());
    // The parent reads as missing while the documents below it can still be read and listed.
    EXPECT_EQ(read("shops/s1"), std::nullopt);
    EXPECT_EQ(read("shops/s1/orders/o1"), (Map{{"total", 5}}));
    EXPECT_EQ(ids(db().collection("shops/s1/orders")), (std::vector<std::string>{"o1", "o2"}));
    // The parent can come back without disturbing them.
    put("shops/s1", {{"name", "Again"}});
    // Reaches the same collection through the parent's reference this time, not by its full path.
    EXPECT_EQ(ids(db().doc("shops/s1").collection("orders")),
              (std::vector<std::string>{"o1", "o2"}));
}

TEST_P(WriteTest, AddStoresUnderAGeneratedId) {
    auto ref = await(db().collection("notes").add({{"text", "hello"}, {"n", 1}}));
    EXPECT_FALSE(ref.id().empty());
    // The reference returned by add carries the final path, so the document can be read back
    // through it at once.
    EXPECT_EQ(ref.path(), "notes/" + ref.id());
    EXPECT_EQ(read(ref.path()), (Map{{"text", "hello"}, {"n", 1}}));
    auto second = await(db().collection("notes").add({{"text", "again"}}));
    // Two adds must not meet on one id, or the second would overwrite the first and the count
    // below would be 1.
    EXPECT_NE(second.id(), ref.id());
    EXPECT_EQ(ids(db().collection("notes")).size(), 2u);
}

// --- Server timestamps ---------------------------------------------------------------------

class ServerTimestampTest : public ConformanceTest {
protected:
    // Reads one field as a timestamp. A field of another kind is recorded as a failure and yields
    // a default timestamp, since a fatal assertion cannot be used in a function that returns a
    // value. The field path may be dotted: "m.at" is the field at inside the map m.
    cloud::Timestamp timestampAt(const std::string& path, const cloud::FieldPath& field) {
        auto snap = await(db().doc(path).get());
        // The snapshot is held in a local of its own, so that it outlives this reference.
        const Value& v = snap.get(field);
        EXPECT_TRUE(v.isTimestamp()) << path << " " << field.toString() << " = " << v.debugString();
        return v.isTimestamp() ? v.asTimestamp() : cloud::Timestamp{};
    }
};

TEST_P(ServerTimestampTest, FilledInAtCommitAlsoInsideMaps) {
    // May be empty when the harness has no server time to offer; the bounds are then skipped and
    // only the equality of the two fields is checked.
    auto before = harness().serverNow();
    put("stamps/a",
        {{"at", Value::serverTimestamp()}, {"m", Map{{"at", Value::serverTimestamp()}}}});
    auto after = harness().serverNow();

    auto at = timestampAt("stamps/a", "at");
    EXPECT_EQ(timestampAt("stamps/a", "m.at"), at);
    if (before && after) {
        // Both bounds are strict, so the server's time has to move on between asking for it and
        // committing, and again afterwards.
        EXPECT_GT(at, *before);
        EXPECT_LT(at, *after);
    }
    // Merge set and update fill it in as well, each at its own commit.
    put("stamps/b", {{"k", 1}});
    await(db().doc("stamps/b")
              .set({{"m", Map{{"at", Value::serverTimestamp()}}}}, SetOptions::Merge()));
    // Two markers in one update, one of them below a map n that does not exist yet, have to
    // receive the same time.
    await(db().doc("stamps/b")
              .update({{"u", Value::serverTimestamp()}, {"n.at", Value::serverTimestamp()}}));
    auto merged = timestampAt("stamps/b", "m.at");
    auto updated = timestampAt("stamps/b", "u");
    EXPECT_EQ(timestampAt("stamps/b", "n.at"), updated);
    // Three commits, three strictly rising times: two commits that shared a microsecond would fail
    // here.
    EXPECT_GT(merged, at);
    EXPECT_GT(updated, merged);
    EXPECT_EQ(field("stamps/b", "k"), Value(1));
}

TEST_P(ServerTimestampTest, OneTimeForEverySentinelOfABatch) {
    // Has to exist beforehand, because an update of a missing document fails. The field keep shows
    // later that "x.t" was added to x and did not replace it.
    put("stamps/c", {{"x", Map{{"keep", 1}}}});
    // Combines a plain set, a merge and an update, so each kind of write has to take its time from
    // the one commit.
    auto batch = db().batch();
    batch.set(db().doc("stamps/a"),
              {{"t1", Value::serverTimestamp()}, {"t2", Value::serverTimestamp()}});
    batch.set(db().doc("stamps/b"), {{"m", Map{{"t", Value::serverTimestamp()}}}},
              SetOptions::Merge());
    batch.update(db().doc("stamps/c"), {{"x.t", Value::serverTimestamp()}});
    await(batch.commit());

    auto t = timestampAt("stamps/a", "t1");
    EXPECT_EQ(timestampAt("stamps/a", "t2"), t);
    EXPECT_EQ(timestampAt("stamps/b", "m.t"), t);
    EXPECT_EQ(timestampAt("stamps/c", "x.t"), t);
    EXPECT_EQ(field("stamps/c", "x.keep"), Value(1));

    auto next = db().batch();
    next.set(db().doc("stamps/d"), {{"t", Value::serverTimestamp()}});
    await(next.commit());
    // A later batch gets a later time, so the time belongs to the commit and is not one fixed
    // value for the store.
    EXPECT_GT(timestampAt("stamps/d", "t"), t);
}

TEST_P(ServerTimestampTest, OneTimeForEverySentinelOfATransactionTakenAtCommit) {
    put("stamps/a", {{"n", 1}});
    put("stamps/b", {{"n", 2}});
    // Filled from inside the handler, and by reference, which is sound because await returns only
    // once the transaction is over.
    std::optional<cloud::Timestamp> duringHandler;
    auto a = db().doc("stamps/a");
    auto b = db().doc("stamps/b");
    auto* h = &harness();
    await(db().runTransaction([a, b, h,
                               &duringHandler](cloud::Transaction& t) -> QCoro::Task<void> {
        co_await t.get(a);
        co_await t.get(b);
        // Taken after the reads and before the writes are even requested. Should the handler run
        // more than once, the last run's time remains, which is the one to compare with the
        // commit.
        duringHandler = h->serverNow();
        t.set(a, {{"t", Value::serverTimestamp()}, {"m", Map{{"t", Value::serverTimestamp()}}}});
        t.update(b, {{"t", Value::serverTimestamp()}});
    }));
    auto at = timestampAt("stamps/a", "t");
    EXPECT_EQ(timestampAt("stamps/a", "m.t"), at);
    EXPECT_EQ(timestampAt("stamps/b", "t"), at);
    // The update added t to the second document and kept n, whereas the set above replaced the
    // first one entirely.
    EXPECT_EQ(field("stamps/b", "n"), Value(2));
    if (duringHandler) {
        // A time fixed when the transaction began, or when its documents were read, would not be
        // later than the one noted in the handler.
        EXPECT_GT(at, *duringHandler) << "the time was taken before the commit";
    }
}

// Tests written with TEST_P run only for a suite that is instantiated, so each of the two fixtures
// needs its own line.
CONFORMANCE_SUITE(WriteTest);
CONFORMANCE_SUITE(ServerTimestampTest);

}  // namespace
