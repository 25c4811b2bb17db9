// Write batches: every kind of write in one commit, all or nothing, and one commit only.

#include <functional>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Map;
using cloud::SetOptions;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;
using Contents = std::vector<std::pair<std::string, Map>>;

// Every check of "nothing was applied" works by comparing snapshots: seed the collection, take
// store(), commit, take store() again.
class BatchTest : public ConformanceTest {
protected:
    // The documents every failing batch below must leave as they are.
    void seed() {
        put("b/keep", {{"v", 1}});
        // The nested map gives a merge something to change below the top level, which a comparison
        // of "v" alone would miss.
        put("b/target", {{"v", 1}, {"m", Map{{"x", 1}}}});
    }
    // Lists collection "b" only, so a document in a subcollection has to be checked with read().
    Contents store() { return contents(db().collection("b")); }
};

TEST_P(BatchTest, AppliesEveryKindOfWriteInOrder) {
    put("b/upd", {{"a", 1}, {"k", 1}});
    put("b/del", {{"a", 1}});
    put("b/merge", {{"a", 1}, {"m", Map{{"x", 1}}}});
    auto batch = db().batch();
    batch.set(db().doc("b/set"), {{"x", 1}});
    // The merge goes into the nested map: {"x": 1} and {"y": 2} become both keys, and "a" stays
    // although the write doesn't name it.
    batch.set(db().doc("b/merge"), {{"m", Map{{"y", 2}}}}, SetOptions::Merge());
    batch.set(db().doc("b/newMerge"), {{"m", Map{{"y", 2}}}}, SetOptions::Merge());
    batch.update(db().doc("b/upd"), {{"a", 2}, {"k", Value::deleteField()}});
    batch.remove(db().doc("b/del"));
    // A document created earlier in the same batch can be updated by a later write.
    batch.set(db().doc("b/fresh"), {{"a", 1}});
    // An update needs an existing document, and "b/fresh" is not in the store before the commit,
    // so this passes only if writes see the effect of those before them.
    batch.update(db().doc("b/fresh"), {{"b", 2}});
    // And a document set twice ends with the last write.
    batch.set(db().doc("b/twice"), {{"first", true}});
    batch.set(db().doc("b/twice"), {{"second", true}});
    // Writes are counted, not documents: "fresh" and "twice" count two each, so seven documents
    // make nine writes.
    EXPECT_EQ(batch.size(), 9u);
    await(batch.commit());

    // Ordered by id. "del" is gone, and "upd" has lost "k" to the field deletion.
    EXPECT_EQ(store(), (Contents{
                           {"fresh", {{"a", 1}, {"b", 2}}},
                           {"merge", {{"a", 1}, {"m", Map{{"x", 1}, {"y", 2}}}}},
                           {"newMerge", {{"m", Map{{"y", 2}}}}},
                           {"set", {{"x", 1}}},
                           {"twice", {{"second", true}}},
                           {"upd", {{"a", 2}}},
                       }));
}

TEST_P(BatchTest, AFailingWriteAppliesNoneOfTheOthers) {
    using Build = std::function<void(cloud::Firestore&, cloud::WriteBatch&)>;
    struct Case {
        const char* name;
        Build build;
        const char* code;
    };
    const Case cases[] = {
        {"an update of a missing document",
         [](cloud::Firestore& db, cloud::WriteBatch& b) {
             // Valid writes stand on both sides of the failing one, and each would leave its own
             // trace: "v" at 2, a new document, a missing "keep".
             b.set(db.doc("b/target"), {{"v", 2}});
             b.set(db.doc("b/created"), {{"v", 1}});
             b.update(db.doc("b/missing"), {{"v", 1}});
             b.remove(db.doc("b/keep"));
         },
         cloud::codes::kNotFound},
        {"an update of a missing document as the first write",
         [](cloud::Firestore& db, cloud::WriteBatch& b) {
             b.update(db.doc("b/missing"), {{"v", 1}});
             b.set(db.doc("b/target"), {{"m", Map{{"x", 2}}}}, SetOptions::Merge());
         },
         cloud::codes::kNotFound},
        {"an update of a document the same batch deleted",
         [](cloud::Firestore& db, cloud::WriteBatch& b) {
             b.set(db.doc("b/created"), {{"v", 1}});
             b.remove(db.doc("b/keep"));
             // "b/keep" exists in the store until the commit, so the update can fail only by
             // seeing the removal queued just before it.
             b.update(db.doc("b/keep"), {{"v", 2}});
         },
         cloud::codes::kNotFound},
        {"an invalid path",
         [](cloud::Firestore& db, cloud::WriteBatch& b) {
             b.set(db.doc("b/created"), {{"v", 1}});
             b.set(db.collection("b").doc("x/y/z"), {{"v", 1}});
         },
         cloud::codes::kInvalidArgument},
        {"a field deletion in a plain set",
         [](cloud::Firestore& db, cloud::WriteBatch& b) {
             b.update(db.doc("b/target"), {{"v", 3}});
             // A plain set replaces the whole document, so there is no old field for the marker to
             // delete; it belongs in an update or a merge.
             b.set(db.doc("b/keep"), {{"v", Value::deleteField()}});
         },
         cloud::codes::kInvalidArgument},
    };
    seed();
    // Taken once for all cases without seeding again, since a failed batch must leave the state
    // the next case starts from.
    const auto before = store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto batch = db().batch();
        // Runs outside the error check, so building a bad batch must not throw: the error has to
        // come from commit().
        c.build(db(), batch);
        conformance::expectCloudError(batch.commit(), c.code);
        EXPECT_EQ(store(), before);
        EXPECT_EQ(read("b/missing"), std::nullopt);
        EXPECT_EQ(read("b/created"), std::nullopt);
    }
}

TEST_P(BatchTest, AnInjectedCommitFailureAppliesNothing) {
    // The emulator harness ignores failNext(), so the errors expected below would never arrive
    // there.
    CONFORMANCE_REQUIRE_HOOKS();
    seed();
    const auto before = store();
    // A batch can be committed only once, so every attempt needs a new one with the same writes.
    auto build = [this] {
        auto batch = db().batch();
        batch.set(db().doc("b/target"), {{"v", 2}});
        batch.set(db().doc("b/other/sub/x"), {{"v", 1}});
        batch.remove(db().doc("b/keep"));
        return batch;
    };
    struct Case {
        const char* name;
        std::string prefix;
    };
    // In the second case just one of the three writes lies under the prefix, yet the whole commit
    // must fail.
    const Case cases[] = {{"every commit", ""},
                          {"a commit touching a subcollection", "b/other/sub"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness().failNextCommit(c.prefix,
                                 cloud::Exception(cloud::codes::kUnavailable, "link down"));
        auto batch = build();
        auto error = conformance::cloudErrorOf(batch.commit());
        // Stops the test here when there is no error, because the next lines dereference it.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), cloud::codes::kUnavailable);
        EXPECT_EQ(error->message(), "link down");
        EXPECT_EQ(store(), before);
        EXPECT_EQ(read("b/other/sub/x"), std::nullopt);
    }
    // A failure aimed at other paths leaves this batch alone.
    harness().failNextCommit("elsewhere/",
                             cloud::Exception(cloud::codes::kUnavailable, "link down"));
    // The same writes now succeed, which shows that the failures above came from the injected
    // error and not from the batch.
    auto batch = build();
    await(batch.commit());
    EXPECT_EQ(read("b/target"), (Map{{"v", 2}}));
    EXPECT_EQ(read("b/keep"), std::nullopt);
    EXPECT_EQ(read("b/other/sub/x"), (Map{{"v", 1}}));
}

TEST_P(BatchTest, ABatchCommitsOnce) {
    auto batch = db().batch();
    batch.set(db().doc("b/a"), {{"v", 1}});
    await(batch.commit());
    EXPECT_EQ(read("b/a"), (Map{{"v", 1}}));
    // Changes the value between the commits; otherwise a repeated write of 1 over 1 would go
    // unnoticed.
    put("b/a", {{"v", 2}});
    auto error = conformance::cloudErrorOf(batch.commit());
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(read("b/a"), (Map{{"v", 2}})) << "the second commit wrote again";
}

TEST_P(BatchTest, EmptyAndLargeBatches) {
    auto empty = db().batch();
    await(empty.commit());
    EXPECT_EQ(store(), Contents{});

    auto large = db().batch();
    // Starting at 1000 gives all ids four digits, so text order equals number order. With plain
    // numbers "d10" would sort before "d2", and the last entry would not be number 499.
    for (int i = 0; i < 500; ++i)
        large.set(db().doc("b/d" + std::to_string(1000 + i)), {{"i", i}});
    await(large.commit());
    auto all = store();
    // front() and back() are undefined on an empty vector, so a wrong size must end the test
    // first.
    ASSERT_EQ(all.size(), 500u);
    EXPECT_EQ(all.front(), (std::pair<std::string, Map>{"d1000", {{"i", 0}}}));
    EXPECT_EQ(all.back(), (std::pair<std::string, Map>{"d1499", {{"i", 499}}}));
}

CONFORMANCE_SUITE(BatchTest);

}  // namespace
