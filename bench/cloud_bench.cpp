// Speed of the embedded backend through the client API, on a database file in a temporary
// folder (WAL journal, as the program uses it). Each call also turns the event loop once,
// as every call of the program does.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"

using cloud::Map;
using cloud::Value;

namespace {

// Measures single writes, 500-write batches, an equality query, a full read and two competing
// transactions. Each benchmark function builds its own Fixture, so it starts from a new database
// file, and the read benchmarks load their data through fill() before the timed loop begins. Every
// asynchronous call is driven to its end by async::waitFor, so one operation finishes before the
// next is timed. That waiting needs the application object that main creates before it runs any
// benchmark.
struct Fixture {
    // Members are destroyed in reverse order, so db and this handle to the backend go before the
    // folder that holds their file is removed.
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;

    Fixture() {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
    }
};

// The numeric fields and the branch cycle with i: product(57, 10) has price 107.5, stock 17 and
// branch-7, so a branch filter matches about one in `branches` documents.
Map product(int i, int branches) {
    return Map{{"id", Value(std::to_string(i))},
               {"name", Value("Product " + std::to_string(i))},
               {"price", Value(100.5 + i % 50)},
               {"stock", Value(i % 40)},
               {"lowStockLimit", Value(5)},
               {"branchId", Value("branch-" + std::to_string(i % branches))},
               {"companyId", Value("company-1")},
               {"createdAt", Value("2026-12-18T10:15:30.123456")}};
}

// Fills `collection` with `count` documents, 500 to a batch.
void fill(cloud::Firestore& db, const std::string& collection, int count, int branches) {
    // With a count of 1,200 the batches start at 0, 500 and 1,000, and std::min cuts the last one
    // to 200 documents. A count of zero commits nothing.
    for (int start = 0; start < count; start += 500) {
        auto batch = db.batch();
        for (int i = start; i < std::min(count, start + 500); ++i)
            batch.set(db.collection(collection).doc(std::to_string(i)), product(i, branches));
        async::waitFor(batch.commit());
    }
}

void BM_SingleWrite(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        // Document ids wrap at 1,000: the first thousand passes create documents and later ones
        // overwrite them, so the collection stops growing however long the run is.
        async::waitFor(
            f.db->collection("products").doc(std::to_string(i % 1000)).set(product(i, 10)));
        ++i;
    }
}
BENCHMARK(BM_SingleWrite)->Unit(benchmark::kMicrosecond);

void BM_Batch500(benchmark::State& state) {
    Fixture f;
    int round = 0;
    for (auto _ : state) {
        auto batch = f.db->batch();
        for (int i = 0; i < 500; ++i)
            batch.set(f.db->collection("products").doc(std::to_string(i)), product(i + round, 10));
        async::waitFor(batch.commit());
        ++round;
    }
}
BENCHMARK(BM_Batch500)->Unit(benchmark::kMillisecond);

void BM_EqualityQuery1000Of100000(benchmark::State& state) {
    Fixture f;
    fill(*f.db, "products", 100000, 100);
    size_t found = 0;
    int b = 0;
    for (auto _ : state) {
        // The 100,000 documents are spread over 100 branches, so each query should find 1,000. The
        // branch changes with every pass and returns to branch-0 after 100.
        auto snap =
            async::waitFor(f.db->collection("products")
                               .where("branchId", Value("branch-" + std::to_string(b++ % 100)))
                               .get());
        found = snap.size();
    }
    state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(BM_EqualityQuery1000Of100000)->Unit(benchmark::kMillisecond);

void BM_FullRead100000(benchmark::State& state) {
    Fixture f;
    fill(*f.db, "products", 100000, 100);
    size_t found = 0;
    for (auto _ : state)
        found = async::waitFor(f.db->collection("products").get()).size();
    state.counters["results"] = static_cast<double>(found);
}
// A fixed count keeps the library from searching for one by calling the function again with more
// iterations, which would refill 100,000 documents each time.
BENCHMARK(BM_FullRead100000)->Unit(benchmark::kMillisecond)->Iterations(5);

QCoro::Task<> increment(cloud::Firestore* db) {
    // The body can run more than once, so n is read afresh inside it and never carried over from
    // an earlier attempt. The first increment finds no document and starts from 0, storing 1.
    co_await db->runTransaction([db](cloud::Transaction& t) -> QCoro::Task<void> {
        auto ref = db->doc("counters/c");
        auto snap = co_await t.get(ref);
        int64_t n = snap.exists() ? snap.get("n").asInteger() : 0;
        t.set(ref, Map{{"n", Value(n + 1)}});
    });
}

QCoro::Task<> twoAtOnce(cloud::Firestore* db) {
    // A QCoro::Task starts running when it is called, so both transactions are under way before
    // the first co_await. Awaiting increment(db) directly, one after the other, would remove the
    // contention.
    auto a = increment(db);
    auto b = increment(db);
    co_await std::move(a);
    co_await std::move(b);
}

// Two transactions on one counter at the same time: one of them retries.
void BM_ContendedTransaction(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        async::waitFor(twoAtOnce(f.db.get()));
}
BENCHMARK(BM_ContendedTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
