// Latency of the data service's store transactions on a database file in a temporary folder
// (WAL journal, as the program uses it), through DatabaseService as the screens call it.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "models/product.h"
#include "services/database/database_service.h"

using cloud::Map;
using ostrel::BusinessTransaction;
using ostrel::DateTime;

namespace {

// A signed-in owner of company "c1" with one product in ample stock.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;
    std::unique_ptr<cloud::Auth> auth;
    std::unique_ptr<ostrel::DatabaseService> service;

    Fixture() {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
        auth = std::make_unique<cloud::Auth>(backend->services().auth);
        service = std::make_unique<ostrel::DatabaseService>(*db, *auth);
        const std::string uid =
            async::waitFor(auth->createUserWithEmailAndPassword("bench@example.com", "secret123"))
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

void BM_GenerateInvoiceNumber(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(async::waitFor(f.service->generateInvoiceNumber()));
}
BENCHMARK(BM_GenerateInvoiceNumber)->Unit(benchmark::kMicrosecond);

QCoro::Task<> twoDraws(ostrel::DatabaseService* service) {
    auto a = service->generateInvoiceNumber();
    auto b = service->generateInvoiceNumber();
    co_await std::move(a);
    co_await std::move(b);
}

// Two draws at once on one counter: one of them runs again.
void BM_TwoConcurrentDraws(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        async::waitFor(twoDraws(f.service.get()));
}
BENCHMARK(BM_TwoConcurrentDraws)->Unit(benchmark::kMicrosecond);

// A new credit sale each time (50 customers in turn, each account growing).
void BM_SaveCreditSale(benchmark::State& state) {
    Fixture f;
    int64_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            async::waitFor(f.service->saveCreditSale("0803", std::nullopt, sale(n++))));
}
BENCHMARK(BM_SaveCreditSale)->Unit(benchmark::kMicrosecond);

// The same credit sale submitted again: the read-only path that returns the stored number.
void BM_SaveCreditSaleAlreadyRecorded(benchmark::State& state) {
    Fixture f;
    const auto recorded = sale(0);
    async::waitFor(f.service->saveCreditSale("0803", std::nullopt, recorded));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            async::waitFor(f.service->saveCreditSale("0803", std::nullopt, recorded)));
}
BENCHMARK(BM_SaveCreditSaleAlreadyRecorded)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
