// One online cash sale as the sales screen records it (invoice number drawn, then the sale's
// store transaction and its activity record) with 100, 10,000 and 100,000 earlier sales in the
// company and in the account's own copies (file-backed embedded backend). The time must not
// grow with the history.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "models/invoice.h"
#include "models/product.h"
#include "services/database/database_service.h"

using cloud::Map;

namespace {

// Holds everything one run needs: a fresh store in its own temporary directory, one account and
// the seeded history. Members are destroyed in reverse order, so the service goes before the db
// and auth it was given, and the directory goes last, once the database in it has been let go.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;
    std::unique_ptr<cloud::Auth> auth;
    std::unique_ptr<ostrel::DatabaseService> service;

    explicit Fixture(int history) {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
        auth = std::make_unique<cloud::Auth>(backend->services().auth);
        service = std::make_unique<ostrel::DatabaseService>(*db, *auth);
        // A fixed address can be used because every Fixture opens a new database, where no such
        // account exists yet. The uid then names the account's own copies below.
        const std::string uid =
            async::waitFor(auth->createUserWithEmailAndPassword("bench@example.com", "secret123"))
                .uid();
        async::waitFor(db->doc("users/" + uid).set(
            Map{{"companyId", "c1"}, {"role", "owner"}, {"name", "Bench"}}));
        // A stock of 1,000,000,000 stays far above the 30 single units that one run sells.
        async::waitFor(db->doc("companies/c1/products/p1")
                           .set(ostrel::Product({.id = "p1", .name = "Rice", .sellingPrice = 100.0,
                                                 .stockQuantity = 1'000'000'000, .branchId = "b1"})
                                    .toMap()));
        const auto now = ostrel::DateTime::now();
        // Each sale takes three documents, so a full batch holds 480 writes. A history of 10,000
        // needs 63 batches, and the last one starts at 9,920 with the remaining 80 sales.
        for (int start = 0; start < history; start += 160) {
            auto batch = db->batch();
            for (int i = start; i < std::min(history, start + 160); ++i) {
                // Seeded ids run from 1600000000000 to 1600000099999 at most, well below the ids
                // that the measured sales use.
                const std::string id = std::to_string(1'600'000'000'000LL + i);
                const auto sale = ostrel::BusinessTransaction(
                    {.id = id, .customerId = "k1", .customerName = "Customer", .productId = "p1",
                     .productName = "Rice", .quantity = 1, .unitPrice = 100.0,
                     .totalAmount = 100.0, .date = now, .branchId = "b1"});
                batch.set(db->doc("companies/c1/transactions/" + id), sale.toMap());
                batch.set(db->doc("users/" + uid + "/transactions/" + id), sale.toMap());
                batch.set(db->doc("users/" + uid + "/invoices/" + id),
                          Map{{"id", id}, {"invoiceNumber", "INV-" + id}, {"totalAmount", 100.0}});
            }
            async::waitFor(batch.commit());
        }
    }
};

void BM_RecordOnlineSale(benchmark::State& state) {
    // Built before the loop, so that seeding is not part of the measured time.
    Fixture f(static_cast<int>(state.range(0)));
    // Starts above every seeded id and goes up by one for each sale, so no measured sale
    // overwrites an earlier document.
    int64_t next = 1'800'000'000'000LL;
    for (auto _ : state) {
        const std::string id = std::to_string(next++);
        ostrel::BusinessTransaction sale({.id = id, .customerId = "k1", .customerName = "Customer",
                                          .productId = "p1", .productName = "Rice", .quantity = 1,
                                          .unitPrice = 100.0, .totalAmount = 100.0,
                                          .date = ostrel::DateTime::now(), .branchId = "b1"});
        // Waits until the sale has finished, so that an iteration covers the whole recording and
        // not just its start.
        benchmark::DoNotOptimize(async::waitFor(f.service->recordOnlineSale("0801", sale)));
    }
}
// The count is fixed because each measured sale adds to the history: 30 sales take the smallest
// case from 100 to 130 at most.
BENCHMARK(BM_RecordOnlineSale)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->ArgName("earlier_sales")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
