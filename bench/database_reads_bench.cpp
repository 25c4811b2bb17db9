// Reads of the data service over large collections (file-backed embedded backend): the owner
// reads the whole collection, a staff member one branch of it (10 branches).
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

namespace {

// Compares full-list reads by an owner and by a staff member at two collection sizes. The fixture
// fills company c1 with one product and one transaction per record, dealt out over the branches in
// turn, and creates the account whose role the benchmark chose. The benchmarks then call the data
// service in a loop and report the size of the last list as a counter, so a time can be judged
// against the number of records it returned.
constexpr int kBranches = 10;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;
    std::unique_ptr<cloud::Auth> auth;
    std::unique_ptr<ostrel::DatabaseService> service;

    // The role goes into the profile document together with branch b0. The owner gets the same
    // branchId, so the two profiles differ in the role alone.
    Fixture(int records, const std::string& role) {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
        auth = std::make_unique<cloud::Auth>(backend->services().auth);
        service = std::make_unique<ostrel::DatabaseService>(*db, *auth);
        const std::string uid =
            async::waitFor(auth->createUserWithEmailAndPassword("bench@example.com", "secret123")).uid();
        async::waitFor(
            db->doc("users/" + uid).set(Map{{"companyId", "c1"}, {"role", role}, {"branchId", "b0"}}));
        const auto now = ostrel::DateTime::now();
        // Each record adds two documents, so a full batch carries 1,000 writes; 10,000 records
        // take 20 commits.
        for (int start = 0; start < records; start += 500) {
            auto batch = db->batch();
            for (int i = start; i < std::min(records, start + 500); ++i) {
                const std::string id = std::to_string(1'700'000'000'000LL + i);
                // Record 23 goes to b3. Both record counts are multiples of ten, so every branch,
                // b0 included, gets exactly a tenth of the records.
                const std::string branch = "b" + std::to_string(i % kBranches);
                ostrel::Product product({.id = id, .name = "Product " + id, .description = "", .buyingPrice = 80.0,
                                         .sellingPrice = 100.0, .stockQuantity = i % 40, .lowStockLimit = 5,
                                         .createdAt = now, .branchId = branch});
                batch.set(db->doc("companies/c1/products/" + id), product.toMap());
                // Shares its id with the product above and names it as productId, so each sale
                // points at a product that exists.
                ostrel::BusinessTransaction sale({.id = id, .customerId = "cust", .customerName = "Customer",
                                                  .productId = id, .productName = "Product", .quantity = 1,
                                                  .unitPrice = 99.99, .totalAmount = 99.99, .date = now,
                                                  .branchId = branch});
                batch.set(db->doc("companies/c1/transactions/" + id), sale.toMap());
            }
            async::waitFor(batch.commit());
        }
    }
};

void BM_GetProducts(benchmark::State& state) {
    // The first argument is the record count; the second picks the role, with any nonzero value
    // meaning staff.
    Fixture f(static_cast<int>(state.range(0)), state.range(1) ? "staff" : "owner");
    size_t n = 0;
    for (auto _ : state) n = async::waitFor(f.service->getProducts()).size();
    state.counters["results"] = static_cast<double>(n);
}
// The product of the two lists gives four runs. With 100,000 records the owner's result is 100,000
// products and the staff member's is 10,000.
BENCHMARK(BM_GetProducts)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"records", "staff"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Uses the same seeding and arguments as the products benchmark, so the two can be compared run by
// run.
void BM_GetCompanyTransactions(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)), state.range(1) ? "staff" : "owner");
    size_t n = 0;
    for (auto _ : state) n = async::waitFor(f.service->getCompanyTransactions()).size();
    state.counters["results"] = static_cast<double>(n);
}
BENCHMARK(BM_GetCompanyTransactions)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"records", "staff"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argc and argv before the runs start.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
