// Watching: the full result at once and after every change that affects it, never after
// one that does not, and nothing at all once the listener is removed or destroyed.

#include <optional>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Map;
using cloud::Value;
using conformance::ConformanceTest;
using conformance::DocumentRecorder;
using conformance::QueryRecorder;
using testsupport::await;
using Ids = std::vector<std::string>;
using Contents = std::vector<std::pair<std::string, Map>>;

// Registers listeners on queries and single documents, changes the store and compares what the
// recorders collected. Results and errors arrive through callbacks, so a test first waits for an
// expected count or condition. Where nothing more may come, it drains the event loop and checks
// that the count has not grown. A registration has to stay in scope while its test listens, since
// destroying it ends the delivery.
class WatchTest : public ConformanceTest {};

TEST_P(WatchTest, AQueryWatcherGetsTheWholeResultAtOnceAndAfterEveryChange) {
    put("msgs/m1", {{"room", "r1"}, {"n", 2}});
    put("msgs/m2", {{"room", "r1"}, {"n", 1}});
    put("msgs/m3", {{"room", "r2"}, {"n", 0}});
    QueryRecorder rec;
    // The registration is declared after the recorder and therefore destroyed before it, so
    // listening ends while the recorder still exists.
    auto reg = db().collection("msgs")
                   .where("room", "r1")
                   .orderBy("n")
                   .addSnapshotListener(rec.onNext(), rec.onError());
    ASSERT_TRUE(rec.waitForResults(1));
    // Ordered by n, m2 with 1 comes before m1 with 2; m3 is in another room and stays out.
    EXPECT_EQ(rec.results[0],
              (Contents{{"m2", {{"room", "r1"}, {"n", 1}}}, {"m1", {{"room", "r1"}, {"n", 2}}}}));

    // The steps build on each other: expected is the whole result after this change and all those
    // before it, so a step cannot be moved or dropped alone.
    struct Step {
        const char* name;
        std::function<void()> change;
        Ids expected;
    };
    // The order follows n. The new m4 has 0 and leads, then gets 9 and goes last. m3 also has 0,
    // so it enters at the front once its room matches. Removing m2 and moving m1 to another room
    // leaves m3 and m4.
    const Step steps[] = {
        {"a matching document is added",
         [&] {
             put("msgs/m4", {{"room", "r1"}, {"n", 0}});
         },
         {"m4", "m2", "m1"}},
        {"a matching document changes its place",
         [&] {
             await(db().doc("msgs/m4").update({{"n", 9}}));
         },
         {"m2", "m1", "m4"}},
        {"a document starts matching",
         [&] {
             await(db().doc("msgs/m3").update({{"room", "r1"}}));
         },
         {"m3", "m2", "m1", "m4"}},
        {"a matching document is deleted",
         [&] { await(db().doc("msgs/m2").remove()); },
         {"m3", "m1", "m4"}},
        {"a document stops matching",
         [&] {
             await(db().doc("msgs/m1").update({{"room", "r3"}}));
         },
         {"m3", "m4"}},
    };
    // The result delivered on registration is already counted.
    size_t expectedCount = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        ++expectedCount;
        // Waiting here before the next change ties each delivery to the step that caused it.
        ASSERT_TRUE(rec.waitForResults(expectedCount));
        EXPECT_EQ(rec.lastIds(), s.expected);
    }
    // Each delivery carries the documents' current content.
    EXPECT_EQ(rec.results.back().back(),
              (std::pair<std::string, Map>{"m4", {{"room", "r1"}, {"n", 9}}}));
    // Waiting for a count cannot reveal a surplus, so whatever is still queued gets its chance to
    // arrive before the final count.
    testsupport::drainEvents();
    EXPECT_EQ(rec.results.size(), expectedCount) << "a change was delivered more than once";
    EXPECT_TRUE(rec.errors.empty());
}

TEST_P(WatchTest, ChangesThatDoNotAffectTheResultAreNotDelivered) {
    put("msgs/m1", {{"room", "r1"}});
    // Exists before the listener starts, so that its deletion further down is a real change.
    put("msgs/m1/replies/x", {{"room", "r1"}});
    QueryRecorder rec;
    auto reg = db().collection("msgs")
                   .where("room", "r1")
                   .addSnapshotListener(rec.onNext(), rec.onError());
    ASSERT_TRUE(rec.waitForResults(1));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Apart from m5, the documents written here carry the room the query asks for, so only their
    // path keeps them out. "msgsx" would catch a match by bare text prefix, and "msgs/m1/replies"
    // a match of everything below "msgs/".
    const Case cases[] = {
        {"a write to another collection",
         [&] {
             put("other/m9", {{"room", "r1"}});
         }},
        {"a write to a collection whose name extends this one",
         [&] {
             put("msgsx/m9", {{"room", "r1"}});
         }},
        {"a write to a subcollection of a matching document",
         [&] {
             put("msgs/m1/replies/y", {{"room", "r1"}});
         }},
        {"a deletion in a subcollection", [&] { await(db().doc("msgs/m1/replies/x").remove()); }},
        {"a non-matching document of the same collection",
         [&] {
             put("msgs/m5", {{"room", "r2"}});
         }},
        {"a failed update",
         [&] {
             conformance::expectCloudError(db().doc("msgs/none").update({{"room", "r1"}}),
                                           cloud::codes::kNotFound);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        testsupport::drainEvents();
        // The count must stay at the initial result throughout, as the cases share one recorder.
        EXPECT_EQ(rec.results.size(), 1u);
    }
    // Still listening: the next real change arrives, alone.
    put("msgs/m2", {{"room", "r1"}});
    ASSERT_TRUE(rec.waitForResults(2));
    testsupport::drainEvents();
    EXPECT_EQ(rec.results.size(), 2u);
    // m5 from the loop above is absent, because its room is r2.
    EXPECT_EQ(rec.lastIds(), (Ids{"m1", "m2"}));
}

TEST_P(WatchTest, ABatchArrivesAsOneChange) {
    QueryRecorder rec;
    auto reg = db().collection("items").addSnapshotListener(rec.onNext(), rec.onError());
    ASSERT_TRUE(rec.waitForResults(1));
    // An empty collection still produces a first result, so the batch has to be the second.
    EXPECT_TRUE(rec.results[0].empty());
    auto batch = db().batch();
    for (int i = 0; i < 5; ++i)
        batch.set(db().doc("items/i" + std::to_string(i)), {{"i", i}});
    await(batch.commit());
    ASSERT_TRUE(rec.waitForResults(2));
    testsupport::drainEvents();
    // Five separate deliveries would have left six results here, counting the initial empty one.
    ASSERT_EQ(rec.results.size(), 2u) << "a batch was seen in parts";
    EXPECT_EQ(rec.lastIds(), (Ids{"i0", "i1", "i2", "i3", "i4"}));
}

TEST_P(WatchTest, ADocumentWatcherSeesCreationChangeAndDeletion) {
    DocumentRecorder rec;
    auto ref = db().doc("status/main");
    auto reg = ref.addSnapshotListener(rec.onNext(), rec.onError());
    ASSERT_TRUE(rec.waitForResults(1));
    EXPECT_EQ(rec.results[0], std::nullopt) << "a missing document is delivered as not existing";

    put("status/main", {{"active", true}});
    ASSERT_TRUE(rec.waitForResults(2));
    EXPECT_EQ(rec.results[1], (Map{{"active", true}}));

    await(ref.update({{"message", "back soon"}}));
    ASSERT_TRUE(rec.waitForResults(3));
    EXPECT_EQ(rec.results[2], (Map{{"active", true}, {"message", "back soon"}}));

    // Neither a sibling nor a document below the watched one may be delivered. If one were, the
    // fourth result would hold a map and not the missing document expected after the deletion.
    put("status/other", {{"active", false}});
    put("status/main/log/x", {{"k", 1}});
    await(ref.remove());
    ASSERT_TRUE(rec.waitForResults(4));
    EXPECT_EQ(rec.results[3], std::nullopt);
    testsupport::drainEvents();
    EXPECT_EQ(rec.results.size(), 4u);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_P(WatchTest, AWatcherOfAnExistingDocumentStartsWithIt) {
    put("status/main", {{"active", true}});
    DocumentRecorder rec;
    auto reg = db().doc("status/main").addSnapshotListener(rec.onNext(), rec.onError());
    ASSERT_TRUE(rec.waitForResults(1));
    EXPECT_EQ(rec.results[0], (Map{{"active", true}}));
}

// Stops the listeners as soon as the write has committed, before the event loop turns again,
// so that the write's delivery is still queued (with a backend that queues it).
QCoro::Task<void> writeThenStop(cloud::DocumentReference ref, std::function<void()> stop) {
    // Both parameters are taken by value, so they live in the coroutine's frame and are still
    // valid after the suspension.
    Map data{{"v", 2}};
    co_await ref.set(data);
    stop();
}

TEST_P(WatchTest, RemovedOrDestroyedListenersGetNothingMore) {
    enum class Stop { Remove, Destroy };
    struct Case {
        const char* name;
        Stop how;
    };
    const Case cases[] = {{"remove()", Stop::Remove}, {"destruction", Stop::Destroy}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("w/d", {{"v", 1}});
        QueryRecorder queries;
        DocumentRecorder documents;
        // The optional makes it possible to destroy the registration at a chosen moment with
        // reset().
        std::optional<cloud::ListenerRegistration> q(
            db().collection("w").addSnapshotListener(queries.onNext(), queries.onError()));
        std::optional<cloud::ListenerRegistration> d(
            db().doc("w/d").addSnapshotListener(documents.onNext(), documents.onError()));
        ASSERT_TRUE(queries.waitForResults(1));
        ASSERT_TRUE(documents.waitForResults(1));
        EXPECT_TRUE(q->active());

        // The counts are taken at the moment of stopping and not fixed in advance, since a backend
        // may or may not have delivered the write by then.
        size_t queriesAtStop = 0, documentsAtStop = 0;
        auto stopBoth = [&] {
            queriesAtStop = queries.results.size();
            documentsAtStop = documents.results.size();
            if (c.how == Stop::Remove) {
                q->remove();
                d->remove();
                EXPECT_FALSE(q->active());
            } else {
                q.reset();
                d.reset();
            }
        };
        // The lambda refers to locals of this loop pass; they outlive it because await returns
        // only after the coroutine has finished.
        await(writeThenStop(db().doc("w/d"), stopBoth));
        // Together with the deletion below, this gives both a new document and a change to the
        // watched one after the stop.
        put("w/e", {{"v", 3}});
        await(db().doc("w/d").remove());
        testsupport::drainEvents();
        EXPECT_EQ(queries.results.size(), queriesAtStop);
        EXPECT_EQ(documents.results.size(), documentsAtStop);
        EXPECT_TRUE(queries.errors.empty());
        EXPECT_TRUE(documents.errors.empty());
        // Leaves the collection empty for the next case; w/d is already gone and is written anew
        // there.
        await(db().doc("w/e").remove());
    }
}

TEST_P(WatchTest, AListenerCanStopItselfFromItsOwnCallback) {
    put("w/a", {{"v", 1}});
    int calls = 0;
    std::optional<cloud::ListenerRegistration> self;
    // The callback can only end the listening if it runs after emplace() has stored the
    // registration. The reset comes last in it, so nothing captured is used once the listener is
    // gone.
    self.emplace(db().collection("w").addSnapshotListener([&](const cloud::QuerySnapshot&) {
        ++calls;
        self.reset();
    }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    put("w/b", {{"v", 1}});
    testsupport::drainEvents();
    // Without the reset, the write of w/b would have brought a second call.
    EXPECT_EQ(calls, 1);
}

TEST_P(WatchTest, OneOfTwoListenersStopsAndTheOtherGoesOn) {
    // Both listen to the same collection, so ending a listener by its path would silence the other
    // one too.
    QueryRecorder kept, stopped;
    auto keep = db().collection("w").addSnapshotListener(kept.onNext(), kept.onError());
    auto stop = db().collection("w").addSnapshotListener(stopped.onNext(), stopped.onError());
    ASSERT_TRUE(kept.waitForResults(1));
    ASSERT_TRUE(stopped.waitForResults(1));
    stop.remove();
    put("w/a", {{"v", 1}});
    ASSERT_TRUE(kept.waitForResults(2));
    EXPECT_EQ(kept.lastIds(), Ids{"a"});
    testsupport::drainEvents();
    EXPECT_EQ(stopped.results.size(), 1u);
}

TEST_P(WatchTest, AListenerRegisteredOfflineGetsUnavailable) {
    CONFORMANCE_REQUIRE_HOOKS();
    // Written while still online, so there is content that a listener could deliver; the empty
    // results below then mean that none was.
    put("w/a", {{"v", 1}});
    harness().setOffline(true);
    QueryRecorder queries;
    DocumentRecorder documents;
    auto q = db().collection("w").addSnapshotListener(queries.onNext(), queries.onError());
    auto d = db().doc("w/a").addSnapshotListener(documents.onNext(), documents.onError());
    // The failure comes through the error callback of each listener, not as an exception from the
    // registration.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !queries.errors.empty() && !documents.errors.empty(); }));
    EXPECT_EQ(queries.errors[0].code(), cloud::codes::kUnavailable);
    EXPECT_EQ(documents.errors[0].code(), cloud::codes::kUnavailable);
    EXPECT_TRUE(queries.results.empty());
    EXPECT_TRUE(documents.results.empty());
    harness().setOffline(false);
}

TEST_P(WatchTest, AnInvalidListenerGetsInvalidArgument) {
    QueryRecorder queries;
    DocumentRecorder documents;
    // "w/a" has two segments and so names a document, not a collection. The joined path w/x/y/z
    // below has four and could pass for a document's path, so it is the id containing slashes that
    // has to be refused.
    auto q = db().collection("w/a").addSnapshotListener(queries.onNext(), queries.onError());
    auto d = db().collection("w").doc("x/y/z").addSnapshotListener(documents.onNext(),
                                                                   documents.onError());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !queries.errors.empty() && !documents.errors.empty(); }));
    EXPECT_EQ(queries.errors[0].code(), cloud::codes::kInvalidArgument);
    EXPECT_EQ(documents.errors[0].code(), cloud::codes::kInvalidArgument);
    EXPECT_TRUE(queries.results.empty());
    EXPECT_TRUE(documents.results.empty());
}

CONFORMANCE_SUITE(WatchTest);

}  // namespace
