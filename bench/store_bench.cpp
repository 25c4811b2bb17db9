// A shop's long history on a file-backed embedded backend: seeding 100,000 sales in batches of
// 500 (time, and the file's size against the JSON text of the sales), and the dashboard home's
// counters and last five over them, for the owner (whole company) and a staff member (one
// branch of ten).
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include <async/blocking.h>
#include <cloud/app.h>

#include "cloud/embedded/embedded_backend.h"
#include "raw_read.h"
#include "cloud/firestore.h"
#include "dashboard/dashboard_screen.h"
#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/json_value.h"
#include "models/product.h"

using cloud::Map;

namespace {

// Sales, customers, products and expenses are spread evenly over the branches by index, so of
// 100,000 sales each branch gets 10,000.
constexpr int kBranches = 10;
// Base of both the ids and the dates of the sales, which lie one minute apart. 100,000 sales span
// about 69 days.
constexpr int64_t kStartMs = 1'600'000'000'000LL;

std::string branchOf(int i) {
    return "b" + std::to_string(i % kBranches);
}

// Builds the same sale for the same index on every run. For i = 7 the id is 1600000420000, the
// quantity 3, the unit price 187.49, the total 562.47 and the branch b7.
Map saleAt(int i) {
    // The LL suffix makes the product 64-bit: at i = 99,999 it is nearly 6,000,000,000, too large
    // for a 32-bit int.
    const std::string id = std::to_string(kStartMs + i * 60'000LL);
    const int64_t quantity = 1 + i % 5;
    const double unit = 99.99 + (i % 17) * 12.5;
    return ostrel::BusinessTransaction(
               {.id = id,
                .customerId = "cust" + std::to_string(i % 300),
                .customerName = "Customer " + std::to_string(i % 300),
                .productId = "p" + std::to_string(i % 80),
                .productName = "Product " + std::to_string(i % 80),
                .quantity = quantity,
                .unitPrice = unit,
                .totalAmount = unit * static_cast<double>(quantity),
                .date = ostrel::DateTime::fromMicrosecondsSinceEpoch((kStartMs + i * 60'000LL) * 1000),
                .branchId = branchOf(i)})
        .toMap();
}

// The order of the members matters: path is computed from dir, and on destruction db and backend
// go before dir removes the files.
struct Store {
    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::unique_ptr<cloud::Firestore> db;

    Store() : path(dir.filePath("bench.sqlite3").toStdString()) {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = path;
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        db = std::make_unique<cloud::Firestore>(backend->services().documents);
    }

    // Returns the bytes of JSON text of the sales written.
    size_t seedSales(int count) {
        size_t payload = 0;
        for (int start = 0; start < count; start += 500) {
            auto batch = db->batch();
            for (int i = start; i < std::min(count, start + 500); ++i) {
                Map sale = saleAt(i);
                // The text is measured and thrown away, but the work of making it falls inside the
                // time that BM_SeedSales reports. It must come before the map is moved into the
                // batch, as must reading the id.
                payload += ostrel::toJson(sale).dump().size();
                const std::string id = sale.get("id").asString();
                batch.set(db->doc("companies/c1/transactions/" + id), std::move(sale));
            }
            async::waitFor(batch.commit(), std::chrono::seconds(60));
        }
        return payload;
    }

    // Counts SQLite's write-ahead log as well, since committed data can still be there while the
    // store is open. A log that does not exist counts as 0 bytes, so the sum also holds after
    // closing.
    qint64 fileBytes() const {
        const QString p = QString::fromStdString(path);
        return QFileInfo(p).size() + QFileInfo(p + "-wal").size();
    }
};

// 100,000 sales in 200 batches of 500, then the store file beside the JSON of the sales.
void BM_SeedSales(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double payload = 0, file = 0;
    for (auto _ : state) {
        // Opening the store, and further down closing, measuring and deleting it, are kept out of
        // the time, which covers seedSales alone.
        state.PauseTiming();
        auto store = std::make_unique<Store>();
        state.ResumeTiming();
        payload = static_cast<double>(store->seedSales(count));
        state.PauseTiming();
        store->backend.reset();  // closing checkpoints the journal into the file
        store->db.reset();
        file = static_cast<double>(store->fileBytes());
        store.reset();
        state.ResumeTiming();
    }
    state.counters["payload_MB"] = payload / 1e6;
    state.counters["file_MB"] = file / 1e6;
    // Above 1 the file is larger than the JSON text of its sales, below 1 it is smaller.
    state.counters["file_per_payload"] = file / payload;
}
// One iteration is set by hand, as each one seeds a complete new store.
BENCHMARK(BM_SeedSales)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

// The home page of a company with 100,000 sales, 1,000 customers (50 removed), 200 products
// and 1,000 expenses: every counter, the last five sales and the low-stock list.
struct Home {
    Store store;
    std::unique_ptr<ostrel::DashboardScreen> screen;

    explicit Home(const std::string& role) {
        // The screen is constructed without arguments, so the default app has to be set to this
        // store's services before that happens.
        cloud::App::initializeDefault(cloud::AppOptions{}, store.backend->services());
        cloud::Auth auth(store.backend->services().auth);
        auto& db = *store.db;
        const std::string uid =
            async::waitFor(auth.createUserWithEmailAndPassword("bench@example.com", "secret123")).uid();
        // Both roles get branch b3, so the role is the only difference between the two accounts.
        async::waitFor(db.doc("users/" + uid).set(
            Map{{"companyId", "c1"}, {"role", role}, {"branchId", "b3"}}));
        async::waitFor(db.doc("companies/c1").set(Map{{"name", "Bench Shop"}}));
        store.seedSales(100'000);
        const auto now = ostrel::DateTime::now();
        auto batch = db.batch();
        for (int i = 0; i < 1'000; ++i) {
            // The ids cust0 to cust299 are those the sales refer to. Every index divisible by 20
            // is also divisible by 10, so all 50 removed customers are in b0 and the 100 customers
            // of b3 are all kept.
            ostrel::Customer c({.id = "cust" + std::to_string(i),
                                .name = "Customer " + std::to_string(i),
                                .phone = "080" + std::to_string(10'000'000 + i),
                                .createdAt = now,
                                .branchId = branchOf(i),
                                .isDeleted = i % 20 == 0});
            batch.set(db.doc("companies/c1/customers/" + c.id()), c.toMap());
        }
        for (int i = 0; i < 200; ++i) {
            // Stock runs from 0 to 39 against a limit of 5. The values 0 to 5 come up five times
            // each, which puts 30 products at or below the limit; five of them, all with a stock
            // of 3, are in b3.
            ostrel::Product p({.id = "p" + std::to_string(i), .name = "Product " + std::to_string(i),
                               .buyingPrice = 80.0, .sellingPrice = 100.0,
                               .stockQuantity = i % 40, .lowStockLimit = 5, .createdAt = now,
                               .branchId = branchOf(i)});
            batch.set(db.doc("companies/c1/products/" + p.id()), p.toMap());
        }
        async::waitFor(batch.commit());
        auto expenses = db.batch();
        for (int i = 0; i < 1'000; ++i) {
            // Amounts go from 1000.00 to 1004.20 in steps of 0.35, so the sums have fractions.
            ostrel::BusinessExpense e({.id = "e" + std::to_string(i), .title = "Expense",
                                       .category = "Rent", .amount = 1000.0 + (i % 13) * 0.35,
                                       .date = now, .branchId = branchOf(i)});
            expenses.set(db.doc("companies/c1/expenses/" + e.id()), e.toMap());
        }
        async::waitFor(expenses.commit());
        // Created only after all commits have finished, so that its first load sees the full data.
        screen = std::make_unique<ostrel::DashboardScreen>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Nothing else turns the event loop here, so the wait has to do it for the load to make
        // progress. Each call handles events for about 50 ms at most before the deadline is looked
        // at again.
        while (screen->isLoading()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the dashboard did not load");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    // The screen is destroyed first, while the default app and the store it was loaded from still
    // exist.
    ~Home() {
        screen.reset();
        cloud::App::resetDefault();
    }
};

void BM_DashboardHome(benchmark::State& state) {
    // Home returns after the screen's first load, so the loop times repeated loads by a screen
    // that already has its data.
    Home home(state.range(0) ? "staff" : "owner");
    double totalMs = 0;
    for (auto _ : state) {
        // The time is also taken by hand, because the ratio to the raw read below needs the total
        // in milliseconds.
        const auto start = std::chrono::steady_clock::now();
        async::waitFor(home.screen->_loadDashboardData(), std::chrono::seconds(60));
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start)
                       .count();
    }
    // The raw read of every sale in the same run: the home page reads far less than that.
    const double raw = bench::rawReadMs(home.store.path, "companies/c1/transactions");
    state.counters["raw_read_ms"] = raw;
    // Average load time divided by the raw read: 10 loads taking 50 ms together against a raw read
    // of 500 ms give 0.01.
    state.counters["per_raw_read"] = totalMs / static_cast<double>(state.iterations()) / raw;
    // With what the counters keep: the index of branchId, the summed values, the counts.
    state.counters["file_MB"] = static_cast<double>(home.store.fileBytes()) / 1e6;
    // These values show what the page counted, to be held against the seeded data: 100,000 sales
    // in the company, 10,000 of them in b3.
    state.counters["transactions"] = home.screen->totalTransactions();
    state.counters["customers"] = home.screen->totalCustomers();
    state.counters["recent"] = static_cast<double>(home.screen->recentTransactions().size());
    state.counters["sales_total"] = home.screen->totalSales();
}
// Argument 0 is the owner and 1 the staff member. Each builds its own Home and so seeds the whole
// store again.
BENCHMARK(BM_DashboardHome)->ArgName("staff")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// The application object is created before any benchmark runs and outlives them all, as Home's
// event processing needs it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
