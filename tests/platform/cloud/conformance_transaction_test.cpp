// Transactions: reads then writes, isolation under concurrent coroutines, retries on
// contention up to the attempt limit, and handler errors that reach the caller unchanged.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Map;
using cloud::SetOptions;
using cloud::Transaction;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;

// Runs handler coroutines through db().runTransaction and then checks the stored documents, the
// error that came back and how often the handler ran. A handler first awaits its reads, computes
// from the snapshots and then puts its writes on the Transaction; those take effect together at
// commit or not at all. When a document that was read has changed by then, the handler runs again
// from the start, so the tests count runs in an attempts variable captured by reference. The
// increments go through counterOf, which turns a missing or non-integer "n" into 0.
int64_t counterOf(const cloud::DocumentSnapshot& snap) {
    const Value& n = snap.get("n");
    return n.isInteger() ? n.asInteger() : 0;
}

// One transaction per increment, `times` in a row.
QCoro::Task<void> incrementRepeatedly(cloud::Firestore db, cloud::DocumentReference ref,
                                      int times) {
    // The transactions of one call run strictly one after another, so contention comes from other
    // calls on the same document. db and ref are taken by value because a coroutine may go on
    // after the caller's arguments are gone.
    for (int i = 0; i < times; ++i) {
        // Named, not written inside the co_await: g++ 12 destroys a capturing lambda written
        // there twice.
        auto increment = [ref](Transaction& t) -> QCoro::Task<void> {
            // The read belongs inside the handler: a retry must compute n + 1 from the value
            // another coroutine has just stored, or that increment would be lost.
            auto snap = co_await t.get(ref);
            t.set(ref, {{"n", counterOf(snap) + 1}});
        };
        co_await db.runTransaction(increment);
    }
}

// Creates the document unless it exists; tells whether this call created it.
QCoro::Task<bool> createIfMissing(cloud::Firestore db, cloud::DocumentReference ref,
                                  std::string owner) {
    auto handler = [ref, owner](Transaction& t) -> QCoro::Task<bool> {
        // Reading the document, even when it is missing, is what makes two concurrent calls
        // conflict. The one that loses at commit runs again, finds the document and returns false.
        auto snap = co_await t.get(ref);
        if (snap.exists())
            co_return false;
        t.set(ref, {{"owner", owner}});
        co_return true;
    };
    co_return co_await db.runTransaction(handler);
}

// Local to this file, so no other code can name it; catching it by this type proves that the
// exception was passed on as it was and not rebuilt as a general one.
struct StockError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TransactionTest : public ConformanceTest {};

TEST_P(TransactionTest, ReadsThenWritesEveryKind) {
    put("t/counter", {{"n", 41}, {"label", "x"}});
    put("t/upd", {{"a", 1}, {"m", Map{{"x", 1}}}});
    put("t/merge", {{"a", 1}, {"m", Map{{"x", 1}}}});
    put("t/del", {{"a", 1}});
    auto counter = db().doc("t/counter");
    auto upd = db().doc("t/upd");
    auto merge = db().doc("t/merge");
    auto del = db().doc("t/del");
    auto fresh = db().doc("t/fresh");
    // Starts as true so that the later check also fails if the handler never ran.
    bool freshExisted = true;
    // The handler writes to a local by reference, which works because await does not return before
    // the transaction has ended.
    await(db().runTransaction([=, &freshExisted](Transaction& t) -> QCoro::Task<void> {
        auto c = co_await t.get(counter);
        auto f = co_await t.get(fresh);
        freshExisted = f.exists();
        // A plain set replaces the document, so "label" is gone afterwards and just n = 42
        // remains.
        t.set(counter, {{"n", counterOf(c) + 1}});
        // An update changes the named paths: "m.y" is added beside "m.x", and "a" is removed.
        t.update(upd, {{"m.y", 2}, {"a", Value::deleteField()}});
        // A merge goes down into maps, so "x" survives inside "m" and "a" stays.
        t.set(merge, {{"m", Map{{"y", 2}}}}, SetOptions::Merge());
        t.remove(del);
        t.set(fresh, {{"created", true}});
    }));
    EXPECT_FALSE(freshExisted);
    EXPECT_EQ(read("t/counter"), (Map{{"n", 42}}));
    EXPECT_EQ(read("t/upd"), (Map{{"m", Map{{"x", 1}, {"y", 2}}}}));
    EXPECT_EQ(read("t/merge"), (Map{{"a", 1}, {"m", Map{{"x", 1}, {"y", 2}}}}));
    EXPECT_EQ(read("t/del"), std::nullopt);
    EXPECT_EQ(read("t/fresh"), (Map{{"created", true}}));
}

TEST_P(TransactionTest, ConcurrentIncrementsEndAtTheExactSum) {
    struct Case {
        const char* name;
        int coroutines;
        int timesEach;
    };
    const Case cases[] = {
        {"two coroutines, one increment each", 2, 1},
        {"two coroutines, five increments each in sequence", 2, 5},
        {"four coroutines, three increments each", 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // doc() without an id gives a new document for each case, so the counts cannot mix.
        auto ref = db().collection("counters").doc();
        put(ref.path(), {{"n", 0}});
        std::vector<QCoro::Task<void>> running;
        // QCoro tasks begin to run when they are created, so all the coroutines are under way
        // before the first is awaited. Creating and awaiting them one by one would leave nothing
        // to contend.
        for (int i = 0; i < c.coroutines; ++i)
            running.push_back(incrementRepeatedly(db(), ref, c.timesEach));
        for (auto& task : running) {
            // A failure is recorded and the loop goes on, so the remaining tasks are still awaited
            // and none runs on into the next case.
            try {
                await(std::move(task));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "an increment failed: " << e.what();
            }
        }
        // Four coroutines with three increments each must end at 12; two transactions that both
        // read the same value and both committed would leave less.
        EXPECT_EQ(read(ref.path()), (Map{{"n", c.coroutines * c.timesEach}}));
    }
}

TEST_P(TransactionTest, ConcurrentCreateIfMissingCreatesOnce) {
    auto ref = db().doc("t/marker");
    auto first = createIfMissing(db(), ref, "first");
    // Started before the first is awaited, so both calls may find the document missing.
    auto second = createIfMissing(db(), ref, "second");
    bool a = await(std::move(first));
    bool b = await(std::move(second));
    EXPECT_NE(a, b) << "exactly one of them must create the document";
    auto stored = read("t/marker");
    ASSERT_TRUE(stored.has_value());
    // The stored owner must be the one whose call returned true; a mismatch would mean that the
    // call told it had lost had written.
    EXPECT_EQ(stored->get("owner"), Value(a ? "first" : "second"));
}

TEST_P(TransactionTest, AnErrorFromTheHandlerReachesTheCallerUnchangedAndWritesNothing) {
    struct Case {
        const char* name;
        // Called inside the handler, after its writes. It is a coroutine, so what it throws comes
        // out where the handler awaits it.
        std::function<QCoro::Task<void>(cloud::Firestore)> raise;
        std::function<void(std::exception_ptr)> check;
    };
    // Returns a checker that keeps its own copy of the message, since it runs long after this call
    // has returned.
    auto expectMessage = [](const std::string& message) {
        return [message](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                EXPECT_EQ(std::string(x.what()), message);
            }
        };
    };
    const Case cases[] = {
        {"a std::runtime_error",
         [](cloud::Firestore) -> QCoro::Task<void> {
             // The co_return after the throw is not reached, but it makes the lambda a coroutine;
             // without it the body would be a plain function that returns no task.
             throw std::runtime_error("Insufficient stock for Widget: 2 left");
             co_return;
         },
         expectMessage("Insufficient stock for Widget: 2 left")},
        {"an exception type of the caller",
         [](cloud::Firestore) -> QCoro::Task<void> {
             throw StockError("Only 3 units of Bolt are in stock");
             co_return;
         },
         [](std::exception_ptr e) {
             try {
                 std::rethrow_exception(e);
             } catch (const StockError& x) {
                 EXPECT_STREQ(x.what(), "Only 3 units of Bolt are in stock");
             } catch (...) {
                 ADD_FAILURE() << "the exception lost its type";
             }
         }},
        {"a cloud::Exception",
         [](cloud::Firestore) -> QCoro::Task<void> {
             throw cloud::Exception(cloud::codes::kFailedPrecondition,
                                    "The balance would go below zero");
             co_return;
         },
         [](std::exception_ptr e) {
             try {
                 std::rethrow_exception(e);
             } catch (const cloud::Exception& x) {
                 EXPECT_EQ(x.code(), cloud::codes::kFailedPrecondition);
                 EXPECT_EQ(x.message(), "The balance would go below zero");
             } catch (...) {
                 ADD_FAILURE() << "the exception lost its type";
             }
         }},
        {"a cloud::Exception whose code is \"aborted\" is not taken for contention",
         [](cloud::Firestore) -> QCoro::Task<void> {
             // Uses the same code that ends a transaction after too much contention. The retry
             // decision must therefore not rest on the code alone, and the loop below still
             // expects a single attempt.
             throw cloud::Exception(cloud::codes::kAborted, "Cancelled by the cashier");
             co_return;
         },
         [](std::exception_ptr e) {
             try {
                 std::rethrow_exception(e);
             } catch (const cloud::Exception& x) {
                 EXPECT_EQ(x.code(), cloud::codes::kAborted);
                 EXPECT_EQ(x.message(), "Cancelled by the cashier");
             }
         }},
        {"the error of a store call made inside the handler",
         [](cloud::Firestore db) -> QCoro::Task<void> {
             // Braced lists stay out of co_await expressions: g++ 12 fails to compile them there.
             auto missing = db.doc("t/missing");
             Map data{{"v", 1}};
             // Goes straight to the store and not through the Transaction, so its not-found error
             // passes through the handler like any other exception.
             co_await missing.update(data);
         },
         [](std::exception_ptr e) {
             try {
                 std::rethrow_exception(e);
             } catch (const cloud::Exception& x) {
                 EXPECT_EQ(x.code(), cloud::codes::kNotFound);
             }
         }},
    };
    put("t/stock", {{"n", 2}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        auto stock = db().doc("t/stock");
        auto log = db().doc("t/log");
        // Fetched here so that the handler can pass a database to raise without calling the
        // fixture itself.
        auto fs = db();
        auto raise = c.raise;
        std::exception_ptr caught;
        try {
            await(db().runTransaction([=, &attempts](Transaction& t) -> QCoro::Task<void> {
                ++attempts;
                auto snap = co_await t.get(stock);
                // Both writes are placed before the error is raised, so the checks at the end show
                // that they were dropped: the stock stays at 2 and the log entry does not exist.
                t.set(stock, {{"n", counterOf(snap) - 1}});
                t.set(log, {{"entry", 1}});
                co_await raise(fs);
            }));
            ADD_FAILURE() << "the transaction succeeded";
        } catch (...) {
            caught = std::current_exception();
        }
        // Empty when the transaction wrongly succeeded. The checkers call std::rethrow_exception,
        // which must not be given a null pointer.
        if (caught)
            c.check(caught);
        EXPECT_EQ(attempts, 1) << "a handler error must not be retried";
        EXPECT_EQ(read("t/stock"), (Map{{"n", 2}}));
        EXPECT_EQ(read("t/log"), std::nullopt);
    }
}

TEST_P(TransactionTest, AReadAfterAWriteIsRefused) {
    put("t/a", {{"n", 1}});
    put("t/b", {{"n", 1}});
    auto a = db().doc("t/a");
    auto b = db().doc("t/b");
    conformance::expectCloudError(db().runTransaction([=](Transaction& t) -> QCoro::Task<void> {
        auto snap = co_await t.get(a);
        t.set(a, {{"n", counterOf(snap) + 1}});
        // Refused because a write has already been placed. The set of "t/a" before it must be
        // discarded too, so both documents keep n = 1.
        co_await t.get(b);
        t.set(b, {{"n", 5}});
    }),
                                  cloud::codes::kInvalidArgument);
    EXPECT_EQ(read("t/a"), (Map{{"n", 1}}));
    EXPECT_EQ(read("t/b"), (Map{{"n", 1}}));
}

TEST_P(TransactionTest, AReadOnlyTransactionCommitsAndReturnsItsResult) {
    put("t/a", {{"n", 3}});
    put("t/b", {{"n", 4}});
    auto a = db().doc("t/a");
    auto b = db().doc("t/b");
    auto missing = db().doc("t/none");
    int64_t sum = await(db().runTransaction([=](Transaction& t) -> QCoro::Task<int64_t> {
        auto x = co_await t.get(a);
        auto y = co_await t.get(b);
        auto z = co_await t.get(missing);
        // The missing document adds 0, giving 3 + 4 = 7; were it reported as existing, the sum
        // would be 107.
        co_return counterOf(x) + counterOf(y) + (z.exists() ? 100 : 0);
    }));
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(read("t/a"), (Map{{"n", 3}}));
    // Reading a missing document in a transaction must not create it.
    EXPECT_EQ(read("t/none"), std::nullopt);
    // A handler that does nothing at all commits too.
    await(db().runTransaction([](Transaction&) -> QCoro::Task<void> { co_return; }));
}

TEST_P(TransactionTest, TheHandlersResultReachesTheCaller) {
    put("t/a", {{"name", "Widget"}, {"n", 9}});
    auto a = db().doc("t/a");
    int number = await(db().runTransaction([=](Transaction& t) -> QCoro::Task<int> {
        auto snap = co_await t.get(a);
        t.update(a, {{"n", counterOf(snap) + 1}});
        // Computed from the snapshot, which still holds 9 after the update above, hence the + 1 to
        // match the stored 10.
        co_return static_cast<int>(counterOf(snap)) + 1;
    }));
    EXPECT_EQ(number, 10);
    std::string text = await(db().runTransaction([=](Transaction& t) -> QCoro::Task<std::string> {
        // Reads what the first transaction committed, so the text ends in 10 and the two have to
        // run in this order.
        auto snap = co_await t.get(a);
        co_return "INV-" + snap.get("name").asString() + "-" + std::to_string(counterOf(snap));
    }));
    EXPECT_EQ(text, "INV-Widget-10");
    EXPECT_EQ(read("t/a"), (Map{{"name", "Widget"}, {"n", 10}}));
}

// Everything read must be unchanged at commit, not only what is written.
TEST_P(TransactionTest, ContentionOnAnyDocumentReadIsRetriedWithFreshReads) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(cloud::Firestore)>
            interfere;          // once, between read and commit
        int64_t expectedTotal;  // what the retry then writes
    };
    // Builds an interference that sets one document; path and data are copied into the returned
    // lambda because it runs later, inside a handler.
    auto write = [](std::string path, Map data) {
        return [path, data](cloud::Firestore db) -> QCoro::Task<void> {
            auto ref = db.doc(path);
            co_await ref.set(data);
        };
    };
    // Undisturbed, the handler would write 0 + 2 + 3 = 5. No expected total equals 5, so a retry
    // that reused the first reads would be noticed: the cases want 105, 10, 55 and 2.
    const Case cases[] = {
        {"the written document changes", write("t/total", {{"n", 100}}), 100 + 2 + 3},
        {"a document only read changes", write("t/price", {{"n", 7}}), 0 + 7 + 3},
        {"a document read as missing is created", write("t/extra", {{"n", 50}}), 0 + 2 + 3 + 50},
        {"a document read is deleted",
         [](cloud::Firestore db) -> QCoro::Task<void> {
             auto ref = db.doc("t/tax");
             co_await ref.remove();
         },
         0 + 2},
    };
    // The reads one by one, and all in one getAll.
    for (const bool together : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(together ? "getAll" : "get");
        put("t/total", {{"n", 0}});
        put("t/price", {{"n", 2}});
        put("t/tax", {{"n", 3}});
        // An earlier case may have created this document, and the cases count on it being missing
        // at the start. In the first round there is nothing to remove, and the call must still
        // succeed.
        await(db().doc("t/extra").remove());
        auto total = db().doc("t/total");
        auto price = db().doc("t/price");
        auto tax = db().doc("t/tax");
        auto extra = db().doc("t/extra");
        int attempts = 0;
        std::vector<int64_t> seen;
        auto fs = db();
        // Copied into a local so that the handler holds it by value. A coroutine lambda reaches
        // its captures through the closure object, so that object has to live until the coroutine
        // is done.
        auto interfere = c.interfere;
        await(db().runTransaction([=, &attempts, &seen](Transaction& t) -> QCoro::Task<void> {
            ++attempts;
            cloud::DocumentSnapshot sTotal, sPrice, sTax, sExtra;
            if (together) {
                std::vector<cloud::DocumentReference> refs{total, price, tax, extra};
                auto snaps = co_await t.getAll(std::move(refs));
                EXPECT_EQ(snaps.size(), 4u);
                // A plain check and co_return, because the ASSERT macros contain a return
                // statement, which a coroutine may not use.
                if (snaps.size() != 4u)
                    co_return;
                // The snapshots are taken by position, so getAll must answer in the order of refs,
                // with an entry for the missing document as well.
                sTotal = snaps[0];
                sPrice = snaps[1];
                sTax = snaps[2];
                sExtra = snaps[3];
                EXPECT_EQ(sExtra.reference().path(), "t/extra");
            } else {
                sTotal = co_await t.get(total);
                sPrice = co_await t.get(price);
                sTax = co_await t.get(tax);
                sExtra = co_await t.get(extra);
            }
            seen.push_back(counterOf(sTotal));
            // Another writer gets in between the reads and the commit, once.
            if (attempts == 1)
                co_await interfere(fs);
            // Writes "t/total" alone; price, tax and extra are just read, yet a change to one of
            // them must cause a retry.
            t.set(total, {{"n", counterOf(sTotal) + counterOf(sPrice) + counterOf(sTax) +
                                    counterOf(sExtra)}});
        }));
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(field("t/total", "n"), Value(c.expectedTotal));
    }
}

TEST_P(TransactionTest, ContentionAtTheMomentOfCommitIsRetried) {
    CONFORMANCE_REQUIRE_HOOKS();
    put("t/a", {{"n", 1}});
    auto a = db().doc("t/a");
    int attempts = 0;
    // Set up before the transaction starts, since the task begins to run at once and could
    // otherwise pass the commit unheld.
    auto held = harness().deferNext(conformance::Operation::TransactionCommit, "t/a");
    auto running = db().runTransaction([=, &attempts](Transaction& t) -> QCoro::Task<void> {
        ++attempts;
        auto snap = co_await t.get(a);
        t.set(a, {{"n", counterOf(snap) + 1}});
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return held->reached(); }));
    // The handler has already read 1 and asked for 2, and its commit is being held, so this change
    // falls after the read and before the commit.
    put("t/a", {{"n", 20}});
    held->release();
    await(std::move(running));
    EXPECT_EQ(attempts, 2);
    // The second attempt reads 20 and writes 21; a result of 2 would mean that the first attempt
    // had overwritten the other writer.
    EXPECT_EQ(read("t/a"), (Map{{"n", 21}}));
}

TEST_P(TransactionTest, ContentionBeyondTheAttemptLimitEndsAbortedWithoutWriting) {
    struct Case {
        const char* name;
        std::optional<int> maxAttempts;
        int expectedAttempts;
    };
    const Case cases[] = {{"the default limit", std::nullopt, 5}, {"a limit of two", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("t/hot", {{"n", 0}});
        auto hot = db().doc("t/hot");
        auto other = db().doc("t/other");
        int attempts = 0;
        // Every attempt sees the document it read change before it commits.
        auto handler = [=, &attempts](Transaction& t) -> QCoro::Task<void> {
            ++attempts;
            auto snap = co_await t.get(hot);
            Map changed{{"n", attempts}};
            // Goes directly to the store, so the document just read changes in each attempt and no
            // commit can succeed. Writing the attempt number makes the content different every
            // time.
            co_await hot.set(changed);
            t.set(hot, {{"n", counterOf(snap) + 100}});
            t.set(other, {{"written", true}});
        };
        // Without a limit the call leaves the argument out, so the first case tests the library's
        // own default of five.
        auto task = c.maxAttempts ? db().runTransaction(handler, *c.maxAttempts)
                                  : db().runTransaction(handler);
        conformance::expectCloudError(std::move(task), cloud::codes::kAborted);
        EXPECT_EQ(attempts, c.expectedAttempts);
        // Holds the last interfering write, 5 or 2. A commit that got through would have left 100
        // or more.
        EXPECT_EQ(read("t/hot"), (Map{{"n", c.expectedAttempts}}));
        EXPECT_EQ(read("t/other"), std::nullopt);
    }
}

TEST_P(TransactionTest, AFailedWriteOfTheTransactionWritesNothing) {
    put("t/a", {{"n", 1}});
    auto a = db().doc("t/a");
    auto missing = db().doc("t/missing");
    auto created = db().doc("t/created");
    struct Case {
        const char* name;
        // A plain function, not a coroutine: it places its writes after the handler has read "t/a"
        // and set it.
        std::function<void(Transaction&)> writes;
        const char* code;
    };
    // Each case first places a valid write to "t/created" and then a bad one, so a transaction
    // applied in part would leave that document behind.
    const Case cases[] = {
        {"an update of a missing document",
         [=](Transaction& t) {
             t.set(created, {{"v", 1}});
             t.update(missing, {{"v", 1}});
         },
         cloud::codes::kNotFound},
        {"a field deletion in a plain set",
         [=](Transaction& t) {
             t.set(created, {{"v", 1}});
             t.set(a, {{"n", Value::deleteField()}});
         },
         cloud::codes::kInvalidArgument},
        {"an invalid path",
         [=, this](Transaction& t) {
             t.set(created, {{"v", 1}});
             // The id itself contains slashes. The joined path t/x/y/z would have the shape of a
             // document in a subcollection, but it must be refused all the same.
             t.set(db().collection("t").doc("x/y/z"), {{"v", 1}});
         },
         cloud::codes::kInvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto writes = c.writes;
        // The test does not mind whether the error arises when the write is placed or at commit,
        // as long as the task ends with the expected code.
        conformance::expectCloudError(db().runTransaction([=](Transaction& t) -> QCoro::Task<void> {
            auto snap = co_await t.get(a);
            t.set(a, {{"n", counterOf(snap) + 1}});
            writes(t);
        }),
                                      c.code);
        EXPECT_EQ(read("t/a"), (Map{{"n", 1}}));
        EXPECT_EQ(read("t/created"), std::nullopt);
        EXPECT_EQ(read("t/missing"), std::nullopt);
    }
}

TEST_P(TransactionTest, AnInjectedCommitFailureReachesTheCallerWithoutWriting) {
    CONFORMANCE_REQUIRE_HOOKS();
    put("t/a", {{"n", 1}});
    auto a = db().doc("t/a");
    int attempts = 0;
    // Arranged before the transaction starts, so that its first commit meets the failure.
    harness().failNext(conformance::Operation::TransactionCommit,
                       cloud::Exception(cloud::codes::kUnavailable, "link down"));
    auto error = conformance::cloudErrorOf(
        db().runTransaction([=, &attempts](Transaction& t) -> QCoro::Task<void> {
            ++attempts;
            auto snap = co_await t.get(a);
            t.set(a, {{"n", counterOf(snap) + 1}});
        }));
    // The checks below read through the optional, so the test stops here if the transaction
    // succeeded.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), cloud::codes::kUnavailable);
    EXPECT_EQ(error->message(), "link down");
    EXPECT_EQ(attempts, 1) << "only contention is retried";
    // The handler had placed n = 2, so finding 1 shows that the failed commit stored nothing.
    EXPECT_EQ(read("t/a"), (Map{{"n", 1}}));
}

CONFORMANCE_SUITE(TransactionTest);

}  // namespace
