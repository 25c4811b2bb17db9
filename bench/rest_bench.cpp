// The REST backend against the local emulators beside the embedded backend: latency and the
// number of backend calls per operation, for raw document operations and for DatabaseService
// operations as the screens call them (profile reads included). The REST side needs the
// emulators: source scripts/emulators.sh and call emulators_start first (see bench/README.md);
// without them its benchmarks report that they were skipped.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>

#include "cloud/auth.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "cloud/rest/rest_backend.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "models/product.h"
#include "services/database/database_service.h"
#include "rest_bench_backend.h"

using cloud::Map;
using ostrel::BusinessTransaction;
using ostrel::DateTime;

namespace {

using benchbackend::Kind;
using benchbackend::kEmbedded;
using benchbackend::kEmbeddedRules;
using benchbackend::kRest;

// The huge stock keeps BM_SaveCreditSale, which sells one unit of p1 per operation, from running
// out. The shared branch b1 is what makes the branch query match every seeded product.
ostrel::Product product(int i) {
    return ostrel::Product(ostrel::Product::Fields{
        .id = "p" + std::to_string(i),
        .name = "Product " + std::to_string(i),
        .description = "50 kg bag",
        .buyingPrice = 80.0,
        .sellingPrice = 100.0,
        .stockQuantity = 1'000'000'000,
        .lowStockLimit = 5,
        .createdAt = DateTime::now(),
        .branchId = "b1",
    });
}

// Each `n` gives a new id, so an operation adds a sale instead of repeating one. The customer id
// comes round again after 50: n = 0 and n = 50 both give cust0.
BusinessTransaction sale(int64_t n) {
    return BusinessTransaction(BusinessTransaction::Fields{
        .id = std::to_string(1'700'000'000'000 + n),
        .customerId = "cust" + std::to_string(n % 50),
        .customerName = "Customer",
        .productId = "p1",
        .productName = "Product 1",
        .quantity = 1,
        .unitPrice = 99.99,
        .totalAmount = 99.99,
        .date = DateTime::now(),
        .branchId = "b1",
    });
}

// A signed-in owner of company "c1" with 50 products, on either backend.
struct Fixture : benchbackend::Backend {
    // These stay null when `skip` is set, because the constructor returns before filling them;
    // check `skip` before using them.
    std::unique_ptr<cloud::Firestore> db;
    std::unique_ptr<cloud::Auth> auth;
    std::unique_ptr<ostrel::DatabaseService> service;

    // A project of its own: the emulator's access rules let an owner write only a company it
    // created.
    explicit Fixture(Kind kind)
        : Backend(kind, "demo-bench" +
                            std::to_string(QRandomGenerator::global()->generate() % 1000000)) {
        if (!skip.empty())
            return;
        db = std::make_unique<cloud::Firestore>(services.documents);
        auth = std::make_unique<cloud::Auth>(services.auth);
        // The service shares this Firestore and Auth, so it works as the account created below and
        // on the documents seeded here.
        service = std::make_unique<ostrel::DatabaseService>(*db, *auth);
        const std::string email = benchbackend::freshEmail("bench");
        const std::string uid = async::waitFor(auth->createUserWithEmailAndPassword(email, "secret123")).uid();
        // Company, membership and profile go in one commit, ahead of the products, because writing
        // under the company depends on its owner being in place.
        auto owner = db->batch();
        owner.set(db->doc("companies/c1"), Map{{"ownerId", uid}});
        owner.set(db->doc("companies/c1/members/" + uid),
                  Map{{"userId", uid}, {"role", "owner"}, {"status", "active"}});
        owner.set(db->doc("users/" + uid), Map{{"companyId", "c1"}, {"role", "owner"}});
        async::waitFor(owner.commit());
        auto batch = db->batch();
        for (int i = 0; i < 50; ++i)
            batch.set(db->doc("companies/c1/products/p" + std::to_string(i)), product(i).toMap());
        async::waitFor(batch.commit());
        // Setup made backend calls too; without this they would be spread over the measured
        // operations.
        resetCounts();
    }
};

// Runs `op` on the backend of state.range(0) and reports the calls per operation.
template <typename Op>
void run(benchmark::State& state, Op op) {
    // The library may call this function several times while it looks for an iteration count. Each
    // call gets a fresh backend, account and set of products, and `n` starts again from 0 with it.
    Fixture f(static_cast<Kind>(state.range(0)));
    // Indexed by the numeric value of Kind, so the order must follow the enum: 2 is
    // "embedded-rules". A new Kind needs an entry here.
    static const char* const kLabels[] = {"embedded", "rest-emulator", "embedded-rules"};
    state.SetLabel(kLabels[state.range(0)]);
    if (!f.skip.empty()) {
        // The label is already set, so a skipped run still shows its backend. Returning here keeps
        // `op` away from the null pointers.
        state.SkipWithError(f.skip.c_str());
        return;
    }
    int64_t n = 0;
    for (auto _ : state)
        op(f, n++);
    // kAvgIterations divides the total by the iterations: 300 calls over 100 iterations are
    // reported as 3.
    state.counters["calls"] = benchmark::Counter(f.calls(), benchmark::Counter::kAvgIterations);
}

void BM_DocumentGet(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t) {
        benchmark::DoNotOptimize(async::waitFor(f.db->doc("companies/c1/products/p1").get()));
    });
}
// The ids cycle through d0 to d99. The first 100 operations create documents and later ones
// overwrite them, so the collection stops growing at 100.
void BM_DocumentSet(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t n) {
        async::waitFor(f.db->doc("companies/c1/expenses/d" + std::to_string(n % 100)).set(Map{{"n", n}}));
    });
}
// All 50 seeded products carry b1, so the filter drops nothing and the full set is returned.
void BM_QueryFiftyDocuments(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t) {
        benchmark::DoNotOptimize(
            async::waitFor(f.db->collection("companies/c1/products").where("branchId", "b1").get()));
    });
}
void BM_GetProducts(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t) { benchmark::DoNotOptimize(async::waitFor(f.service->getProducts())); });
}
// Uses p100 to p119, clear of the seeded p0 to p49. From n = 20 on, ids already saved come round
// again, so a longer run does not keep enlarging the collection.
void BM_SaveProduct(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t n) { async::waitFor(f.service->saveProduct(product(100 + n % 20))); });
}
void BM_GenerateInvoiceNumber(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t) {
        benchmark::DoNotOptimize(async::waitFor(f.service->generateInvoiceNumber()));
    });
}
// p1 is among the seeded products, while the sale's customer is not seeded by Fixture.
void BM_SaveCreditSale(benchmark::State& state) {
    run(state, [](Fixture& f, int64_t n) {
        benchmark::DoNotOptimize(async::waitFor(f.service->saveCreditSale("0803", std::nullopt, sale(n))));
    });
}

// Registers three runs per benchmark, one for each Kind; the argument arrives as state.range(0) in
// `run`. MinTime asks for at least half a second of measuring, so slower operations get fewer
// iterations.
#define BOTH(bm) BENCHMARK(bm)->Arg(kEmbedded)->Arg(kRest)->Arg(kEmbeddedRules)->Unit(benchmark::kMillisecond)->MinTime(0.5)
BOTH(BM_DocumentGet);
BOTH(BM_DocumentSet);
BOTH(BM_QueryFiftyDocuments);
BOTH(BM_GetProducts);
BOTH(BM_SaveProduct);
BOTH(BM_GenerateInvoiceNumber);
BOTH(BM_SaveCreditSale);

}  // namespace

// The application object comes first and outlives the run, as Qt's networking and event handling
// rely on it. Initialize then takes the library's own flags out of the arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
