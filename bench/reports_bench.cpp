// The reports screen over 10,000 sales and 2,000 expenses in 10 branches: the computations on
// their own (totals, branch entries, one day), choosing another day on a loaded screen, opening
// a branch card (its rows built), and the whole load from a file-backed embedded backend.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

#include <async/blocking.h>
#include <cloud/app.h>

#include "cloud/embedded/embedded_backend.h"
#include "raw_read.h"
#include "cloud/firestore.h"
#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "reports/reports_screen.h"
#include "services/database/database_service.h"

using cloud::Map;

namespace {

// Sales and expenses are spread over the same stretch of time: 10,000 steps of 45 minutes and
// 2,000 steps of 225 minutes both come to 312.5 days. Changing one of these counts or the step
// also moves the days that BM_ComputeReports and BM_ChooseDay pick.
constexpr int kSales = 10'000;
constexpr int kExpenses = 2'000;
constexpr int kBranches = 10;
constexpr int64_t kStartMs = 1'735'700'000'000LL;  // early January 2025
constexpr int64_t kStepMs = 45 * 60 * 1000;        // a sale every 45 minutes: about 300 days

// Everything derives from `i`, so repeated runs see identical data. For i = 7 the quantity is 3,
// the unit price 99.99 + 87.5 = 187.49 and the total 562.47. The id is the time in milliseconds,
// unique because the step is positive. The branch is taken modulo 11 while branchMaps lists b0 to
// b9, so one sale in eleven names b10, a branch that is not in the list.
ostrel::BusinessTransaction saleAt(int i) {
    const int64_t at = kStartMs + i * kStepMs;
    const int64_t quantity = 1 + i % 5;
    const double unit = 99.99 + (i % 17) * 12.5;
    return ostrel::BusinessTransaction(
        {.id = std::to_string(at),
         .customerId = "cust" + std::to_string(i % 300),
         .customerName = "Customer " + std::to_string(i % 300),
         .productId = "p" + std::to_string(i % 80),
         .productName = "Product " + std::to_string(i % 80),
         .quantity = quantity,
         .unitPrice = unit,
         .totalAmount = unit * static_cast<double>(quantity),
         .date = ostrel::DateTime::fromMicrosecondsSinceEpoch(at * 1000),
         .branchId = "b" + std::to_string(i % (kBranches + 1))});
}

// The step is five times that of the sales, so a day holds about 6 expenses beside 32 sales.
// Branches run from b0 to b9. For i = 3 this gives 11 h 15 min after the start, category Rent,
// amount 1001.05 and branch b3.
ostrel::BusinessExpense expenseAt(int i) {
    const int64_t at = kStartMs + i * kStepMs * 5;
    return ostrel::BusinessExpense({.id = std::to_string(at),
                                    .title = "Expense " + std::to_string(i),
                                    .category = i % 2 ? "Rent" : "Utilities",
                                    .amount = 1000.0 + (i % 13) * 0.35,
                                    .notes = "",
                                    .date = ostrel::DateTime::fromMicrosecondsSinceEpoch(at * 1000),
                                    .branchId = "b" + std::to_string(i % kBranches)});
}

// Matches the branches Store writes, except that the id sits inside the map here, where the
// database carries it in the document path.
std::vector<cloud::Map> branchMaps() {
    std::vector<cloud::Map> out;
    for (int b = 0; b < kBranches; ++b)
        out.push_back(
            Map{{"id", "b" + std::to_string(b)}, {"name", "Branch " + std::to_string(b)}});
    return out;
}

struct Records {
    std::vector<ostrel::BusinessTransaction> sales;
    std::vector<ostrel::BusinessExpense> expenses;
    // `salesCount` changes the sales alone; the expenses stay at kExpenses. With 100,000 sales the
    // later ones therefore fall on days without expenses.
    explicit Records(int salesCount = kSales) {
        for (int i = 0; i < salesCount; ++i)
            sales.push_back(saleAt(i));
        for (int i = 0; i < kExpenses; ++i)
            expenses.push_back(expenseAt(i));
    }
};

// Member order matters: `path` is computed from `dir`, and members are destroyed in reverse, so
// this struct lets go of the backend before the temporary directory is removed.
struct Store {
    QTemporaryDir dir;
    std::string path = dir.filePath("bench.sqlite3").toStdString();
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;

    explicit Store(int salesCount = kSales) {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = path;
        // The account is created during setup, so a costly password hash would lengthen each setup
        // without changing a measured figure.
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        // The same services are installed as the default app and used for the seeding below.
        // loadedScreen passes no backend of its own, so this has to come before a screen is made.
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        cloud::Firestore db(backend->services().documents);
        cloud::Auth auth(backend->services().auth);
        const std::string uid =
            async::waitFor(auth.createUserWithEmailAndPassword("bench@example.com", "secret123"))
                .uid();
        async::waitFor(db.doc("users/" + uid).set(Map{{"companyId", "c1"}, {"role", "owner"}}));
        for (int b = 0; b < kBranches; ++b)
            async::waitFor(db.doc("companies/c1/branches/b" + std::to_string(b))
                               .set(Map{{"name", "Branch " + std::to_string(b)}}));
        const Records records(salesCount);
        // Each commit is waited for before the next batch is filled. 10,000 sales take 20 commits
        // and 100,000 take 200; std::min bounds the last batch when the count is not a multiple of
        // 500.
        for (size_t start = 0; start < records.sales.size(); start += 500) {
            auto batch = db.batch();
            for (size_t i = start; i < std::min(records.sales.size(), start + 500); ++i)
                batch.set(db.doc("companies/c1/transactions/" + records.sales[i].id()),
                          records.sales[i].toMap());
            async::waitFor(batch.commit());
        }
        for (size_t start = 0; start < records.expenses.size(); start += 500) {
            auto batch = db.batch();
            for (size_t i = start; i < std::min(records.expenses.size(), start + 500); ++i)
                batch.set(db.doc("companies/c1/expenses/" + records.expenses[i].id()),
                          records.expenses[i].toMap());
            async::waitFor(batch.commit());
        }
    }
    // Clears the default app before the backend member is released, and leaves none behind for the
    // next Store, which installs its own.
    ~Store() { cloud::App::resetDefault(); }
};

// Returns after the load has finished, so callers can read the screen at once. Building the
// service and the screen is part of what BM_LoadReports times.
std::unique_ptr<ostrel::ReportsScreen> loadedScreen() {
    auto screen =
        std::make_unique<ostrel::ReportsScreen>(std::make_shared<ostrel::DatabaseService>(), false);
    async::waitFor(screen->_loadReports(), std::chrono::seconds(120));
    return screen;
}

// Everything a completed load computes, from the lists in memory.
void BM_ComputeReports(benchmark::State& state) {
    const Records records;
    const auto branches = branchMaps();
    // The moment of sale 5,000, 156.25 days after the start: the middle of the data, where the
    // daily report has both sales and expenses to add up.
    const auto day =
        ostrel::DateTime::fromMicrosecondsSinceEpoch((kStartMs + kSales / 2 * kStepMs) * 1000);
    for (auto _ : state) {
        auto sales = ostrel::reports::totalSales(records.sales);
        auto expenses = ostrel::reports::totalExpenses(records.expenses);
        auto entries = ostrel::reports::branchReports(branches, records.sales, records.expenses);
        auto recent = ostrel::reports::recentSales(records.sales);
        auto daily = ostrel::reports::dailyReport(records.sales, records.expenses, day);
        benchmark::DoNotOptimize(sales);
        benchmark::DoNotOptimize(expenses);
        benchmark::DoNotOptimize(entries);
        benchmark::DoNotOptimize(recent);
        benchmark::DoNotOptimize(daily);
    }
}
BENCHMARK(BM_ComputeReports)->Unit(benchmark::kMillisecond);

// A day chosen in the picker: the daily report and its table rows, from memory.
void BM_ChooseDay(benchmark::State& state) {
    Store store;
    auto screen = loadedScreen();
    // Set before the loop, the error keeps the loop from being entered, so no time is reported for
    // a partly loaded screen.
    if (screen->saleCount() != kSales)
        state.SkipWithError("not every sale was loaded");
    int offset = 0;
    for (auto _ : state) {
        // Moves on one day per iteration, so the same date is not chosen twice running, and wraps
        // after 300 days, which stays inside the 312.5 days that have sales.
        const int64_t at = kStartMs + (offset++ % 300) * 24LL * 3600 * 1000;
        screen->setSelectedDate(ostrel::DateTime::fromMicrosecondsSinceEpoch(at * 1000));
        const QVariantMap daily = screen->daily();
        benchmark::DoNotOptimize(daily);
    }
}
BENCHMARK(BM_ChooseDay)->Unit(benchmark::kMicrosecond);

// Opening one branch card: the branch entries with its ~900 sale rows.
void BM_OpenBranchCard(benchmark::State& state) {
    Store store;
    auto screen = loadedScreen();
    for (auto _ : state) {
        screen->toggleBranch("b3");
        const QVariantList branches = screen->branches();
        benchmark::DoNotOptimize(branches);
        // Closes the card again so that the next iteration starts from a closed one. Both toggles
        // are timed, but the entries are read while b3 is open, with its 909 sales (i = 3, 14, ...
        // 9991).
        screen->toggleBranch("b3");
    }
}
BENCHMARK(BM_OpenBranchCard)->Unit(benchmark::kMillisecond);

// The whole load: the five reads and the computations, over 10,000 and 100,000 sales.
void BM_LoadReports(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    Store store(sales);
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto screen = loadedScreen();
        // This sum covers loadedScreen alone. The library's own time also includes destroying the
        // screen at the end of the iteration.
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                       .count();
        if (screen->saleCount() != sales)
            state.SkipWithError("not every sale was loaded");
        benchmark::DoNotOptimize(screen);
    }
    // The same rows read raw, right after: the load's time as a multiple of it.
    const double raw = bench::rawReadMs(store.path, "companies/c1/transactions");
    state.counters["raw_read_ms"] = raw;
    // Mean load time over the fastest raw read: 5 loads taking 600 ms in total against a raw read
    // of 20 ms give 120 / 20 = 6.
    state.counters["per_raw_read"] = totalMs / static_cast<double>(state.iterations()) / raw;
}
// A fixed count spares the library its trial runs to find one, each of which would fill a new
// Store.
BENCHMARK(BM_LoadReports)->ArgName("sales")->Arg(kSales)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The Qt application object has to exist before the benchmarks run, since the screens and the
// blocking waits are used from inside them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
