// The offline lists and the replay on files, as the program keeps them: the preferences file
// in a temporary folder and the embedded backend's database file (WAL journal).
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <stdexcept>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <async/blocking.h>
#include <prefs/preferences.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "models/json_value.h"
#include "models/product.h"
#include "services/database/database_service.h"
#include "services/local_preferences.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/offline_sync_service.h"

using cloud::Map;
using ostrel::BusinessTransaction;
using ostrel::DateTime;
using ostrel::OfflineSaleService;

namespace {

// Times the pending-sales list on its own and then its replay into a database. pendingSalesText
// builds the JSON that Store writes under the sale service's key, and the service picks the list
// up from there. The replay benchmark joins a Store with a Backend, and its entries carry the uid
// of the account that Backend created. Sale and operation ids both derive from one running number,
// so separate number ranges give separate sales.
BusinessTransaction sale(int64_t n) {
    return BusinessTransaction(BusinessTransaction::Fields{
        .id = std::to_string(1'700'000'000'000 + n),
        .customerId = "cust" + std::to_string(n % 50),
        .customerName = "Customer",
        .productId = "p1",
        .productName = "Rice",
        .quantity = 1,
        .unitPrice = 99.99,
        .totalAmount = 99.99,
        .date = DateTime::now(),
        .branchId = "b1",
    });
}

// The stored text of `count` pending sales of `uid` in company c1, ids from `first` on.
std::string pendingSalesText(int64_t first, int64_t count, const std::string& uid) {
    // Starts as an explicit array, so a count of zero gives "[]" and not "null".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int64_t n = first; n < first + count; ++n) {
        ostrel::PendingOfflineSale entry;
        // Uses the same n as the sale inside: entry 7 has an operation id ending in
        // 1800000000000007 and a sale id of 1700000000007.
        entry.operationId = "offline_sale_" + std::to_string(1'800'000'000'000'000 + n);
        entry.userId = uid;
        entry.companyId = "c1";
        entry.createdAt = DateTime::now().toIsoString();
        entry.data = ostrel::PendingOfflineSale::saleData(sale(n), "08030000000");
        list.push_back(ostrel::toJson(entry.toMap()));
    }
    return list.dump();
}

// The initialisers run in declaration order and each needs the one before it: the folder, the
// preferences file in it, the wrapper, the sale service. Reordering the members would break this.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> preferences =
        prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    std::shared_ptr<ostrel::LocalPreferences> local = ostrel::LocalPreferences::of(preferences);
    OfflineSaleService sales{local};

    // Replaces the whole stored list and waits for the write to finish, so a later step starts
    // from the new text.
    void putSales(std::string text) {
        async::waitFor(preferences->setString(OfflineSaleService::kStorageKey, std::move(text)));
    }
};

// One more sale on a list that holds 1,000: read, parse, append, write the whole file.
void BM_AppendToPendingSales1000(benchmark::State& state) {
    Store store;
    const std::string thousand = pendingSalesText(0, 1000, "uid");
    // Number 5000 lies outside the 0 to 999 already in the list, so the appended sale has an id of
    // its own.
    const Map data = ostrel::PendingOfflineSale::saleData(sale(5000), "08030000000");
    store.putSales(thousand);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            async::waitFor(store.sales.addPendingSale("c1", data, std::string("uid"))));
        state.PauseTiming();
        // Puts the list back to 1,000 entries while the clock is stopped; otherwise it would grow
        // by one per iteration and later appends would cost more than earlier ones.
        store.putSales(thousand);
        state.ResumeTiming();
    }
    // Size of the list before the append, not after it.
    state.counters["listBytes"] = static_cast<double>(thousand.size());
}
BENCHMARK(BM_AppendToPendingSales1000)->Unit(benchmark::kMillisecond);

// The floor of any append: storing a text of 1,001 entries in the preferences file.
void BM_StorePendingSalesText1001(benchmark::State& state) {
    Store store;
    // 1,001 entries is the length the list has after one append to 1,000. The text is built
    // beforehand, so no parsing is timed here.
    const std::string text = pendingSalesText(0, 1001, "uid");
    for (auto _ : state)
        store.putSales(text);
}
BENCHMARK(BM_StorePendingSalesText1001)->Unit(benchmark::kMillisecond);

// A signed-in owner of c1 with one product in ample stock, on a database file.
struct Backend {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;
    std::unique_ptr<cloud::Auth> auth;
    // Kept because the pending sales have to be written under this account's id.
    std::string uid;

    Backend() {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
        auth = std::make_unique<cloud::Auth>(backend->services().auth);
        uid = async::waitFor(auth->createUserWithEmailAndPassword("bench@example.com", "secret123"))
                  .uid();
        async::waitFor(db->doc("users/" + uid).set(Map{{"companyId", "c1"}, {"role", "owner"}}));
        const ostrel::Product product(ostrel::Product::Fields{
            .id = "p1",
            .name = "Rice",
            .description = "50 kg bag",
            .buyingPrice = 80.0,
            .sellingPrice = 100.0,
            .stockQuantity = 1'000'000'000,
            .lowStockLimit = 5,
            .createdAt = DateTime::now(),
            .branchId = "b1",
        });
        async::waitFor(db->doc("companies/c1/products/p1").set(product.toMap()));
    }
};

// One replay run of 100 new pending sales: 100 store transactions and 100 list removals.
void BM_Replay100PendingSales(benchmark::State& state) {
    Backend backend;
    Store store;
    // The queue and the sale service share one LocalPreferences, so the replay works on the same
    // preferences file that putSales fills.
    ostrel::OfflineQueueService queue(store.local);
    auto replay = std::make_shared<ostrel::OfflineSyncService>(
        ostrel::DatabaseService(*backend.db, *backend.auth), queue, store.sales);
    int64_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.putSales(pendingSalesText(next, 100, backend.uid));
        // Moves on to unused numbers: the first run replays 0 to 99, the second 100 to 199. Sales
        // with ids from an earlier run would already be in the database and would not measure new
        // transactions.
        next += 100;
        state.ResumeTiming();
        async::waitFor(replay->sync());
        state.PauseTiming();
        // Checked with the clock stopped. Sales left in the list would mean the run did less work
        // than it reports; nothing here catches the exception, so the program ends.
        if (!async::waitFor(store.sales.getPendingSales()).empty())
            throw std::runtime_error("the replay left sales pending");
        state.ResumeTiming();
    }
    // A rate turned upside down, which gives time per sale: 500 sales in 2 seconds are 250 per
    // second, reported as 4 ms.
    state.counters["perSale"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 100),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Five runs replay 500 sales, so each of the 50 customers ends up with ten.
BENCHMARK(BM_Replay100PendingSales)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The replay's diagnostic lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
