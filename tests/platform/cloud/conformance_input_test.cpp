// Bad input (paths, ids, field names, values, query options) is refused with
// "invalid-argument" by every operation and touches nothing; generated and unusual but valid
// ids work everywhere; offline, every call fails with "unavailable" and nothing is written.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Array;
using cloud::Firestore;
using cloud::Map;
using cloud::SetOptions;
using cloud::Transaction;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;
using Contents = std::vector<std::pair<std::string, Map>>;
using Ids = std::vector<std::string>;

// The payload for writes that are meant to fail. No seeded document has a "bad" field, so a write
// that slips through shows up when contents are compared. The offline test also writes it for real
// once the backend is back online.
const Map kBad{{"bad", true}};

class InputTest : public ConformanceTest {
protected:
    // Call this before taking call counts, because its writes and its query are backend calls too.
    // The contents are read back rather than spelled out here, so expectUntouched() compares two
    // results of the same query.
    void seed() {
        put("users/u1", {{"name", "A"}});
        put("users/x", {{"name", "X"}});
        m_seeded = contents(db().collection("users"));
    }
    // Nothing written anywhere a bad path could have been turned into.
    void expectUntouched() {
        // Comparing whole documents catches a changed field as well as an added or removed
        // document. "users/x" is seeded for this: if ".." were resolved, "users/u1/../x" would
        // become "users/x" and a write would change it.
        EXPECT_EQ(contents(db().collection("users")), m_seeded);
        // Collections where a misread path would land. Splitting the id "x/y/z" under "users"
        // would give "users/x/y/z", a document in "users/x/y". Splitting the collection id "s/t/u"
        // would put "d" in "users/u1/s/t/u", and dropping a "." collection would leave
        // "users/u1/x".
        for (const char* c : {"users/x/y", "users/u1/s", "users/u1/s/t/u", "users/u1/orders",
                              "users/u1/x", "x", "u1", "s"}) {
            EXPECT_EQ(ids(db().collection(c)), Ids{}) << c;
        }
    }

private:
    // Empty until seed() runs, so a test that calls expectUntouched() has to seed first.
    Contents m_seeded;
};

// Documents that cannot be addressed. Several would be valid paths if "/" inside an id were
// split or "." and ".." were resolved.
struct BadDocument {
    const char* name;
    // A function, because a reference needs the database of the running test, while the table is
    // built once. Building a bad reference must not throw: the tests do it outside any error check
    // and expect the refusal from the operation itself.
    std::function<cloud::DocumentReference(const Firestore&)> ref;
};
const std::vector<BadDocument>& badDocuments() {
    // Some entries have the right number of segments and are bad only in their content. A document
    // path has an even number, so "users//x/y" and "users/u1/../x", with four each, get past a
    // check that only counts. The id of 1,501 bytes is one over the limit; 1,500 is accepted in
    // UnusualButValidIdsWorkEverywhere.
    static const std::vector<BadDocument> all = {
        {"an empty segment", [](const Firestore& db) { return db.doc("users//x/y"); }},
        {"an empty segment in an odd path", [](const Firestore& db) { return db.doc("users//x"); }},
        {"an empty id", [](const Firestore& db) { return db.collection("users").doc(""); }},
        {"\"/\" inside a document id",
         [](const Firestore& db) { return db.collection("users").doc("x/y/z"); }},
        {"\"/\" inside a collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection("s/t/u").doc("d"); }},
        {"\".\" as an id", [](const Firestore& db) { return db.collection("users").doc("."); }},
        {"\"..\" as an id", [](const Firestore& db) { return db.collection("users").doc(".."); }},
        {"\"..\" inside a path", [](const Firestore& db) { return db.doc("users/u1/../x"); }},
        {"\".\" as a collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection(".").doc("x"); }},
        {"a reserved id", [](const Firestore& db) { return db.collection("users").doc("__x__"); }},
        {"a reserved collection id",
         [](const Firestore& db) { return db.collection("__x__").doc("u1"); }},
        {"an id over 1,500 bytes",
         [](const Firestore& db) { return db.collection("users").doc(std::string(1501, 'a')); }},
        {"a collection path", [](const Firestore& db) { return db.doc("users"); }},
        {"a subcollection path", [](const Firestore& db) { return db.doc("users/u1/orders"); }},
        {"an empty path", [](const Firestore& db) { return db.doc(""); }},
    };
    return all;
}

// Every operation that takes a document. Batches and transactions also hold a valid write,
// which must not be applied either.
struct DocumentOperation {
    const char* name;
    // Both arguments are taken by value, so each coroutine keeps its own copies in its frame while
    // it is suspended. The database is needed only by batches and transactions, so the other
    // entries leave it unnamed.
    std::function<QCoro::Task<void>(Firestore, cloud::DocumentReference)> run;
};
const std::vector<DocumentOperation>& documentOperations() {
    static const std::vector<DocumentOperation> all = {
        {"get",
         [](Firestore, cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.get(); }},
        {"set",
         [](Firestore, cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.set(kBad); }},
        {"merge set",
         [](Firestore, cloud::DocumentReference r) -> QCoro::Task<void> {
             co_await r.set(kBad, SetOptions::Merge());
         }},
        {"update",
         [](Firestore, cloud::DocumentReference r) -> QCoro::Task<void> {
             co_await r.update(kBad);
         }},
        {"delete",
         [](Firestore, cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.remove(); }},
        {"batch set",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto b = db.batch();
             // The valid write comes first, so a batch that applied its writes one by one would
             // already have changed "users/u1" before reaching the bad one.
             b.set(db.doc("users/u1"), kBad).set(r, kBad);
             co_await b.commit();
         }},
        {"batch update",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto b = db.batch();
             // Here the bad write comes first, so that the refusal is shown not to depend on its
             // position in the batch.
             b.update(r, kBad).update(db.doc("users/u1"), kBad);
             co_await b.commit();
         }},
        {"batch delete",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto b = db.batch();
             b.update(db.doc("users/u1"), kBad).remove(r);
             co_await b.commit();
         }},
        {"transaction get",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             // A coroutine lambda reads its captures through the closure object, not from its own
             // frame. Naming the handler keeps that object alive in the outer coroutine until the
             // transaction has finished.
             auto handler = [r](Transaction& t) -> QCoro::Task<void> {
                 // The bad reference is read first here, unlike in the other transaction entries,
                 // so a refusal thrown by the read ends the handler before the set is queued.
                 co_await t.get(r);
                 t.set(r, kBad);
             };
             co_await db.runTransaction(handler);
         }},
        {"transaction set",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto good = db.doc("users/u1");
             auto handler = [r, good](Transaction& t) -> QCoro::Task<void> {
                 // Firestore wants a transaction's reads before its writes. This valid read may
                 // reach the backend, which is why the test counts transaction commits and not
                 // transaction reads.
                 co_await t.get(good);
                 t.set(good, kBad);
                 t.set(r, kBad);
             };
             co_await db.runTransaction(handler);
         }},
        {"transaction update",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto good = db.doc("users/u1");
             auto handler = [r, good](Transaction& t) -> QCoro::Task<void> {
                 co_await t.get(good);
                 // The writes are not awaited. Whether the refusal is thrown here or at the
                 // commit, it has to come out of runTransaction(), and the valid update after it
                 // must not be applied.
                 t.update(r, kBad);
                 t.update(good, kBad);
             };
             co_await db.runTransaction(handler);
         }},
        {"transaction delete",
         [](Firestore db, cloud::DocumentReference r) -> QCoro::Task<void> {
             auto good = db.doc("users/u1");
             auto handler = [r, good](Transaction& t) -> QCoro::Task<void> {
                 co_await t.get(good);
                 t.update(good, kBad);
                 t.remove(r);
             };
             co_await db.runTransaction(handler);
         }},
    };
    return all;
}

// Runs each of the 15 bad references through each of the 12 operations, 180 calls in all, plus one
// listener per reference. Nothing is reset in between, so the counts and the contents are compared
// once at the end for the whole run.
TEST_P(InputTest, EveryDocumentOperationRefusesAnInvalidPathAndTouchesNothing) {
    seed();
    // Taken after seeding, so that only the calls under test can move it. A harness that cannot
    // count gives nothing both times; the two then compare equal, and the check rests on the error
    // codes and the contents.
    const auto callsBefore = harness().backendCalls();
    const auto commitsBefore = harness().transactionCommits();
    for (const auto& bad : badDocuments()) {
        SCOPED_TRACE(bad.name);
        auto ref = bad.ref(db());
        for (const auto& op : documentOperations()) {
            SCOPED_TRACE(op.name);
            conformance::expectCloudError(op.run(db(), ref), cloud::codes::kInvalidArgument);
        }
        // The callbacks hold the recorder's address, so it is declared before the registration and
        // outlives it.
        conformance::DocumentRecorder rec;
        auto reg = ref.addSnapshotListener(rec.onNext(), rec.onError());
        // The error may arrive later, so it is waited for. This is an ASSERT because the next line
        // reads errors[0], which must not happen on an empty list.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !rec.errors.empty(); }));
        EXPECT_EQ(rec.errors[0].code(), cloud::codes::kInvalidArgument);
        EXPECT_TRUE(rec.results.empty());
    }
    EXPECT_EQ(harness().backendCalls(), callsBefore) << "bad input reached the backend";
    EXPECT_EQ(harness().transactionCommits(), commitsBefore)
        << "a transaction with bad input committed";
    // Comes after the counts are compared, because its own queries are backend calls.
    expectUntouched();
}

// The collection counterpart of BadDocument; here too the reference is built without an error and
// refused only when used.
struct BadCollection {
    const char* name;
    std::function<cloud::CollectionReference(const Firestore&)> ref;
};

TEST_P(InputTest, EveryCollectionOperationRefusesAnInvalidPathAndTouchesNothing) {
    // A collection path has an odd number of segments. "users/u1" has two and is refused for that,
    // while "users//x" has three and is refused only for the empty one in the middle.
    const BadCollection cases[] = {
        {"an empty segment", [](const Firestore& db) { return db.collection("users//x"); }},
        {"an empty collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection(""); }},
        {"\"/\" inside a collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection("s/t/u"); }},
        {"\".\" as a collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection("."); }},
        {"\"..\" as a collection id",
         [](const Firestore& db) { return db.doc("users/u1").collection(".."); }},
        {"a reserved collection id", [](const Firestore& db) { return db.collection("__x__"); }},
        {"a document path", [](const Firestore& db) { return db.collection("users/u1"); }},
        {"an empty path", [](const Firestore& db) { return db.collection(""); }},
    };
    using Run = std::function<QCoro::Task<void>(cloud::CollectionReference)>;
    // The last two entries write under an id the client generates, so the document id is valid and
    // only the collection path can cause the refusal. The query entries check that the bad path
    // still counts after filters, an order or a limit are added.
    const std::pair<const char*, Run> operations[] = {
        {"get", [](cloud::CollectionReference c) -> QCoro::Task<void> { co_await c.get(); }},
        {"filtered get",
         [](cloud::CollectionReference c) -> QCoro::Task<void> {
             auto q = c.where("name", "A");
             co_await q.get();
         }},
        {"ordered get with a limit",
         [](cloud::CollectionReference c) -> QCoro::Task<void> {
             auto q = c.orderBy("name").limit(1);
             co_await q.get();
         }},
        {"add", [](cloud::CollectionReference c) -> QCoro::Task<void> { co_await c.add(kBad); }},
        {"set under a generated id",
         [](cloud::CollectionReference c) -> QCoro::Task<void> { co_await c.doc().set(kBad); }},
    };
    seed();
    // None of these operations opens a transaction, so transaction commits are not counted here.
    const auto callsBefore = harness().backendCalls();
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        auto ref = bad.ref(db());
        for (const auto& [name, run] : operations) {
            SCOPED_TRACE(name);
            conformance::expectCloudError(run(ref), cloud::codes::kInvalidArgument);
        }
        conformance::QueryRecorder rec;
        auto reg = ref.addSnapshotListener(rec.onNext(), rec.onError());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !rec.errors.empty(); }));
        EXPECT_EQ(rec.errors[0].code(), cloud::codes::kInvalidArgument);
        EXPECT_TRUE(rec.results.empty());
    }
    EXPECT_EQ(harness().backendCalls(), callsBefore) << "bad input reached the backend";
    expectUntouched();
}

TEST_P(InputTest, InvalidQueryOptionsAreRefused) {
    seed();
    auto users = db().collection("users");
    // The collection is valid, so only the option can be at fault. Some entries put the bad part
    // second, after a valid filter or order, to show that checking does not stop at the first.
    // Building these queries must not throw, since it happens outside the error checks.
    const std::pair<const char*, cloud::Query> cases[] = {
        {"a document id with \"/\"", users.whereDocumentId("u1/x/y")},
        {"an empty document id", users.whereDocumentId("")},
        {"a reserved document id", users.whereDocumentId("__x__")},
        {"an empty field name", users.where("", "A")},
        {"an empty part of a field path", users.where("a..b", "A")},
        {"a field path ending in a dot", users.where("name.", "A")},
        {"a sentinel as a filter value", users.where("name", Value::serverTimestamp())},
        {"ordering by an empty field name", users.orderBy("")},
        {"a limit of zero", users.limit(0)},
        {"a negative limit", users.limit(-1)},
        // A dotted field path cannot carry these unquoted, in a filter or an order.
        {"a filter on a field path with \"~\"", users.where("a~b", "A")},
        {"a filter on a field path with \"*\"", users.where("a*b", "A")},
        {"a filter on a field path with \"[\"", users.where("a[b", "A")},
        {"a filter on a field path with \"]\" in its second part", users.where("m.a]b", "A")},
        {"a filter on a field path with \"/\"", users.where("a/b", "A")},
        {"a second filter on a field path with \"~\"", users.where("name", "A").where("~", 1)},
        {"ordering by a field path with \"~\"", users.orderBy("a~b")},
        {"ordering by a field path with \"*\"", users.orderBy("*")},
        {"ordering by a field path with \"[\"", users.orderBy("a[0]")},
        {"ordering by a field path with \"/\" after a valid order",
         users.orderBy("name").orderBy("m.a/b", true)},
    };
    const auto callsBefore = harness().backendCalls();
    for (const auto& [name, query] : cases) {
        SCOPED_TRACE(name);
        // The query is passed as a parameter and not captured, so it is copied into the
        // coroutine's frame and does not depend on the temporary lambda. The count below must
        // refuse the same query, though it would return a number instead of documents.
        conformance::expectCloudError(
            [](cloud::Query q) -> QCoro::Task<void> { co_await q.get(); }(query),
            cloud::codes::kInvalidArgument);
        conformance::expectCloudError(
            [](cloud::Query q) -> QCoro::Task<void> { co_await q.count().get(); }(query),
            cloud::codes::kInvalidArgument);
        conformance::QueryRecorder rec;
        auto reg = query.addSnapshotListener(rec.onNext(), rec.onError());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !rec.errors.empty(); }));
        EXPECT_EQ(rec.errors[0].code(), cloud::codes::kInvalidArgument);
        EXPECT_TRUE(rec.results.empty());
    }
    // Here the query itself is valid and the bad path sits in the aggregated field, which has to
    // be checked separately from filters and orders.
    conformance::expectCloudError(
        [](cloud::Query q) -> QCoro::Task<void> {
            std::vector<cloud::AggregateField> fields{cloud::AggregateField::sum("a~b")};
            auto summing = q.aggregate(std::move(fields));
            co_await summing.get();
        }(users),
        cloud::codes::kInvalidArgument);
    EXPECT_EQ(harness().backendCalls(), callsBefore) << "a refused query reached the backend";
}

TEST_P(InputTest, ValuesThatCannotBeStoredAreRefusedByEveryWritePath) {
    enum class Kind { Set, Merge, Update };
    struct Case {
        const char* name;
        Kind kind;
        Map data;
    };
    // The bad field paths are tried as updates, because in Firestore a dotted key is a path in an
    // update but a plain field name in a set. The overlapping paths "m" and "m.x" are refused
    // because one would overwrite the other. In the last two cases, byte E9 announces a three-byte
    // UTF-8 sequence, but the string ends there.
    const Case cases[] = {
        {"an empty field name", Kind::Set, {{"", 1}}},
        {"an empty nested field name", Kind::Merge, {{"m", Map{{"", 1}}}}},
        {"an empty field path in an update", Kind::Update, {{"", 1}}},
        {"an empty part of a field path", Kind::Update, {{"a..b", 1}}},
        {"a field path starting with a dot", Kind::Update, {{".a", 1}}},
        {"an update of no field at all", Kind::Update, {}},
        {"an update naming a field and a path inside it", Kind::Update, {{"m.x", 1}, {"m", 2}}},
        {"an update naming a path inside a field first", Kind::Update, {{"m", 2}, {"m.x.y", 1}}},
        {"a dotted update key with \"~\"", Kind::Update, {{"a~b", 1}}},
        {"a dotted update key with \"*\"", Kind::Update, {{"a*b", 1}}},
        {"a dotted update key with \"[\"", Kind::Update, {{"a[b", 1}}},
        {"a dotted update key with \"]\"", Kind::Update, {{"m.a]b", 1}}},
        {"a dotted update key with \"/\"", Kind::Update, {{"a/b", 1}}},
        {"an array directly inside an array", Kind::Set, {{"a", Array{Array{1}}}}},
        {"a field deletion in a plain set", Kind::Set, {{"a", Value::deleteField()}}},
        {"a field deletion inside an array", Kind::Merge, {{"a", Array{Value::deleteField()}}}},
        {"a field deletion inside an update's map value",
         Kind::Update,
         {{"m", Map{{"x", Value::deleteField()}}}}},
        {"a server timestamp inside an array", Kind::Set, {{"a", Array{Value::serverTimestamp()}}}},
        {"text that is not UTF-8", Kind::Set, {{"s", std::string("caf\xe9")}}},
        {"a field name that is not UTF-8", Kind::Merge, {{std::string("caf\xe9"), 1}}},
    };
    // The document must exist: updating a missing one is an error of its own, which would hide the
    // one under test.
    put("vals/d", {{"name", "A"}, {"m", Map{{"x", 1}}}});
    const auto before = read("vals/d");
    auto ref = db().doc("vals/d");
    for (const auto& c : cases) {
        // Taken anew for each case, because the reads at the end of the loop body raise the count.
        auto callsBefore = harness().backendCalls();
        SCOPED_TRACE(c.name);
        // Works for a batch and a transaction alike, since both take the reference as the first
        // argument. The direct calls are made on the reference itself and are therefore chosen
        // separately below.
        auto write = [&c](auto& target, const cloud::DocumentReference& r) {
            switch (c.kind) {
                case Kind::Set:
                    target.set(r, c.data);
                    break;
                case Kind::Merge:
                    target.set(r, c.data, SetOptions::Merge());
                    break;
                case Kind::Update:
                    target.update(r, c.data);
                    break;
            }
        };
        {
            SCOPED_TRACE("direct");
            // Only creates the task; the refusal has to surface when expectCloudError() awaits it,
            // not while it is being built.
            auto task = c.kind == Kind::Update  ? ref.update(c.data)
                        : c.kind == Kind::Merge ? ref.set(c.data, SetOptions::Merge())
                                                : ref.set(c.data);
            conformance::expectCloudError(std::move(task), cloud::codes::kInvalidArgument);
        }
        EXPECT_EQ(harness().backendCalls(), callsBefore) << "bad input reached the backend";
        const auto commitsBefore = harness().transactionCommits();
        {
            SCOPED_TRACE("batch");
            auto batch = db().batch();
            // A valid write to a second document, queued ahead of the bad one. It must be dropped
            // with the rest of the batch, so "vals/other" must still be missing at the end.
            batch.set(db().doc("vals/other"), {{"v", 1}});
            write(batch, ref);
            conformance::expectCloudError(batch.commit(), cloud::codes::kInvalidArgument);
        }
        {
            SCOPED_TRACE("transaction");
            conformance::expectCloudError(
                db().runTransaction([ref, write](Transaction& t) -> QCoro::Task<void> {
                    // This read is valid and may reach the backend, but backendCalls() adds up
                    // only gets, queries and commits outside transactions, so the count below must
                    // still be unchanged.
                    co_await t.get(ref);
                    write(t, ref);
                }),
                cloud::codes::kInvalidArgument);
        }
        EXPECT_EQ(harness().backendCalls(), callsBefore) << "bad input reached the backend";
        EXPECT_EQ(harness().transactionCommits(), commitsBefore)
            << "a transaction with bad input committed";
        EXPECT_EQ(read("vals/d"), before);
        EXPECT_EQ(read("vals/other"), std::nullopt);
    }
}

TEST_P(InputTest, GeneratedIdsAreDistinctAndValid) {
    std::set<std::string> seen;
    auto users = db().collection("users");
    auto orders = db().doc("users/u1").collection("orders");
    // Odd rounds use "users" and even ones "orders", 500 ids each. They share one set, so an id
    // repeated across the two collections is caught as well.
    for (int i = 0; i < 1000; ++i) {
        auto ref = (i % 2 ? users : orders).doc();
        EXPECT_EQ(cloud::segmentProblem(ref.id()), std::nullopt) << ref.id();
        EXPECT_TRUE(seen.insert(ref.id()).second) << "generated twice: " << ref.id();
        EXPECT_EQ(ref.path(), (i % 2 ? "users/" : "users/u1/orders/") + ref.id());
    }
    // A generated id must also work as input: the document is written by its path, found by a
    // filter on its id, and read through a path put together by hand.
    auto ref = users.doc();
    put(ref.path(), {{"k", 1}});
    EXPECT_EQ(ids(users.whereDocumentId(ref.id())), Ids{ref.id()});
    EXPECT_EQ(read("users/" + ref.id()), (Map{{"k", 1}}));
}

TEST_P(InputTest, UnusualButValidIdsWorkEverywhere) {
    // Near misses of the refused ids. "..." has one dot more than "..", "__x" and "x__" have the
    // reserved underscores on one side only, and the last id is exactly 1,500 bytes long.
    const std::vector<std::string> valid = {
        "a.b", "...",          "__x",       "x__", "_",
        "é",   " spaced out ", "#$%&?=+;@", "😀",   std::string(1500, 'a'),
    };
    for (const auto& id : valid) {
        SCOPED_TRACE(id.substr(0, 20));
        auto ref = db().collection("odd").doc(id);
        // The id must come back unchanged, for instance with its leading and trailing spaces.
        EXPECT_EQ(ref.id(), id);
        await(ref.set({{"id", id}}));
        EXPECT_EQ(read("odd/" + id), (Map{{"id", id}}));
        EXPECT_EQ(ids(db().collection("odd").whereDocumentId(id)), Ids{id});
        // Here the id sits in the middle of a path given as text, so it must survive being parsed
        // as a segment and not only being passed to doc().
        put("odd/" + id + "/sub/x", {{"k", 1}});
        EXPECT_EQ(ids(ref.collection("sub")), Ids{"x"});
    }
    // Each id must have made a document of its own. If two had been folded into one, there would
    // be fewer than ten.
    EXPECT_EQ(ids(db().collection("odd")).size(), valid.size());
}

TEST_P(InputTest, OfflineEveryCallFailsUnavailableAndWritesNothing) {
    // Has to stand in the test body, before any work: the skip returns from the function it is
    // written in.
    CONFORMANCE_REQUIRE_HOOKS();
    // Two documents, because the table deletes "off/b" at the end while "off/a" has to last
    // through the merge, the batch and the transaction.
    put("off/a", {{"v", 1}});
    put("off/b", {{"v", 1}});
    using Run = std::function<QCoro::Task<void>(Firestore)>;
    // In an order that also works online, one after the other.
    // Braced lists stay out of co_await expressions: g++ 12 fails to compile them there.
    const std::pair<const char*, Run> operations[] = {
        {"get",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/a");
             co_await r.get();
         }},
        {"get of a missing document",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/zz");
             co_await r.get();
         }},
        {"query",
         [](Firestore db) -> QCoro::Task<void> {
             auto q = db.collection("off").where("v", 1);
             co_await q.get();
         }},
        {"set",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/new");
             co_await r.set(kBad);
         }},
        {"merge set",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/a");
             co_await r.set(kBad, SetOptions::Merge());
         }},
        {"update",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/b");
             co_await r.update(kBad);
         }},
        {"add",
         [](Firestore db) -> QCoro::Task<void> {
             auto c = db.collection("off/a/sub");
             co_await c.add(kBad);
         }},
        {"batch",
         [](Firestore db) -> QCoro::Task<void> {
             auto b = db.batch();
             b.set(db.doc("off/batched"), kBad).update(db.doc("off/a"), {{"v", 2}});
             co_await b.commit();
         }},
        {"transaction",
         [](Firestore db) -> QCoro::Task<void> {
             auto a = db.doc("off/a");
             auto handler = [a](Transaction& t) -> QCoro::Task<void> {
                 co_await t.get(a);
                 t.set(a, kBad);
             };
             co_await db.runTransaction(handler);
         }},
        {"delete",
         [](Firestore db) -> QCoro::Task<void> {
             auto r = db.doc("off/b");
             co_await r.remove();
         }},
    };
    const auto before = contents(db().collection("off"));

    harness().setOffline(true);
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        conformance::expectCloudError(run(db()), cloud::codes::kUnavailable);
    }
    // Must come before the checks, because while offline the reads would fail too.
    harness().setOffline(false);
    EXPECT_EQ(contents(db().collection("off")), before);
    // Checked separately, since listing "off" does not include documents in subcollections of
    // "off/a".
    EXPECT_EQ(ids(db().collection("off/a/sub")), Ids{});

    // The same calls must now succeed, which shows that they failed earlier for being offline and
    // not for a mistake in the table.
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        // Catching here reports a failure under the name of its operation and lets the remaining
        // ones run.
        try {
            await(run(db()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "failed back online: " << e.what();
        }
    }
    // "off/b" was updated and then deleted, "off/zz" was only read, and "new" and "batched" were
    // created. The added document has a generated id, so it is only counted: exactly one means
    // that the offline attempt was not kept and sent later.
    EXPECT_EQ(ids(db().collection("off")), (Ids{"a", "batched", "new"}));
    EXPECT_EQ(ids(db().collection("off/a/sub")).size(), 1u);
}

CONFORMANCE_SUITE(InputTest);

}  // namespace
