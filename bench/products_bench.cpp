// The products screen over 10,000 products (file-backed embedded backend): opening it (profile,
// branches and products read, page cache written, rows built for the first frame) and the
// search filter with its rows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>
#include <cloud/app.h>
#include <prefs/preferences.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "models/date_time.h"
#include "models/product.h"
#include "products/products_screen.h"

using cloud::Map;

namespace {

// Seeds one company with products and measures the products screen from the outside, as a user
// would meet it. Fixture installs the default app and the preferences instance, and the screens
// are created with no arguments on top of them, so it must exist before a screen and outlive it. A
// screen starts loading by itself; waitForLoad runs the event loop until that is over. The
// benchmarks then time the opening, a search with its rows, and the filter alone.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;

    // Opens the backend first, since the default app and the objects used for seeding all take
    // their services from it. The profile links the new account to c1 as owner before the
    // company's own data is written.
    explicit Fixture(int records) {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        prefs::Preferences::setInstanceForTesting(
            prefs::Preferences::openForTesting(dir.filePath("preferences.json")));
        cloud::Firestore db(backend->services().documents);
        cloud::Auth auth(backend->services().auth);
        const std::string uid =
            async::waitFor(auth.createUserWithEmailAndPassword("bench@example.com", "secret123"))
                .uid();
        async::waitFor(db.doc("users/" + uid).set(Map{{"companyId", "c1"}, {"role", "owner"}}));
        async::waitFor(db.doc("companies/c1").set(Map{{"companyName", "Bench Stores"}}));
        for (int b = 0; b < 10; ++b)
            async::waitFor(db.doc("companies/c1/branches/b" + std::to_string(b))
                               .set(Map{{"name", "Branch " + std::to_string(b)}}));
        const auto now = ostrel::DateTime::now();
        // Writes in batches of 500, the last one cut to what remains; zero records would write
        // none.
        for (int start = 0; start < records; start += 500) {
            auto batch = db.batch();
            for (int i = start; i < std::min(records, start + 500); ++i) {
                const std::string id = std::to_string(1'700'000'000'000LL + i);
                // Product 23 costs 102.0 (23 % 7 = 2), has 23 in stock and belongs to b3. Stock
                // cycles through 0 to 39, so the list mixes empty, low and well-stocked products.
                ostrel::Product product({.id = id,
                                         .name = "Product " + std::to_string(i),
                                         .description = "Item number " + std::to_string(i),
                                         .buyingPrice = 80.0,
                                         .sellingPrice = 100.0 + i % 7,
                                         .stockQuantity = i % 40,
                                         .lowStockLimit = 5,
                                         .createdAt = now,
                                         .branchId = "b" + std::to_string(i % 10)});
                batch.set(db.doc("companies/c1/products/" + id), product.toMap());
            }
            async::waitFor(batch.commit());
        }
    }
    // Resets the process-wide instances while the members they were built from are still alive.
    ~Fixture() {
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }
};

// Returns when loading ends or after 60 seconds, without telling the caller which. BM_OpenScreen
// notices a load that fell short by its row count.
void waitForLoad(const ostrel::ProductsScreen& screen) {
    QElapsedTimer timer;
    timer.start();
    while (screen.loading() && timer.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_OpenScreen(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Created inside the loop, because construction and the load it starts are part of what is
        // measured.
        ostrel::ProductsScreen screen;
        waitForLoad(screen);
        const QVariantList rows = screen.rows();
        // Fewer rows than were seeded means the load failed or ran out of time, and its figure
        // would be too low.
        if (rows.size() != state.range(0))
            state.SkipWithError("not every product was loaded");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OpenScreen)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke: the new search text, the filter and the rows the list shows.
void BM_SearchKeystroke(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    // The load runs once, ahead of the timed loop.
    ostrel::ProductsScreen screen;
    waitForLoad(screen);
    screen.setSearchText("warm up");  // builds the search index once
    (void)screen.rows();
    const QString queries[] = {"product 12", "item number 99", "2", "b3 ", "101.0"};
    size_t i = 0;
    for (auto _ : state) {
        // Goes round the five texts, so each iteration changes the search and the filter cannot be
        // asked for the same text twice running.
        screen.setSearchText(queries[i++ % std::size(queries)]);
        const QVariantList rows = screen.rows();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The filter alone, without the rows.
void BM_FilterOnly(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    ostrel::ProductsScreen screen;
    waitForLoad(screen);
    // The text is set once and filtered once before timing, so the loop measures repeated calls
    // with an unchanged search, unlike the keystroke benchmark, where the text changes each time.
    screen.setSearchText("item number 99");
    (void)screen._filteredProducts();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen._filteredProducts());
}
BENCHMARK(BM_FilterOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the benchmarks run, since waitForLoad processes events through it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
