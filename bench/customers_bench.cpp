// The customers screen over 10,000 customers (file-backed embedded backend): opening it (profile,
// branches and customers read, page cache written, rows built for the first frame) and the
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
#include "customers/customers_screen.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "services/database/database_service.h"

using cloud::Map;

namespace {

// Seeds one company through the cloud API and then drives the real customers screen against it.
// Each benchmark builds its Fixture ahead of the timed loop; the fixture installs the default app
// and the preferences instance for the whole process, and the screens are opened on top of those
// two. The fixture therefore has to be constructed before the first screen and destroyed after the
// last one, which the declaration order in both benchmarks gives.
struct Fixture {
    // Declared before the backend, so it is destroyed after it: the fixture drops its hold on the
    // database before the folder is deleted.
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;

    // The steps depend on each other: the app, the Firestore and the Auth objects all take their
    // services from the opened backend, and the profile document needs the uid that sign-up
    // returns.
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
        // Customers are committed 500 at a time and std::min cuts the last batch short: 10,000
        // records make 20 commits, and 1,200 would make batches of 500, 500 and 200.
        for (int start = 0; start < records; start += 500) {
            auto batch = db.batch();
            for (int i = start; i < std::min(records, start + 500); ++i) {
                const std::string id = std::to_string(1'700'000'000'000LL + i);
                // For i = 12 this gives "Customer 12", phone 08031000012, "12 Allen Avenue" and
                // branch b2. Starting the phone suffix at 1,000,000 keeps it at seven digits.
                ostrel::Customer customer({.id = id,
                                           .name = "Customer " + std::to_string(i),
                                           .phone = "0803" + std::to_string(1'000'000 + i),
                                           .email = "c" + std::to_string(i) + "@example.com",
                                           .address = std::to_string(i % 90) + " Allen Avenue",
                                           .createdAt = now,
                                           .branchId = "b" + std::to_string(i % 10)});
                batch.set(db.doc("companies/c1/customers/" + id), customer.toMap());
            }
            async::waitFor(batch.commit());
        }
    }
    // The body runs before the members are destroyed, so both process-wide instances are reset
    // while the folder and the backend still exist.
    ~Fixture() {
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }
};

// The screen over the default app, its first load finished (the page cache written too).
std::unique_ptr<ostrel::CustomersScreen> openScreen() {
    auto screen = std::make_unique<ostrel::CustomersScreen>(
        std::make_shared<ostrel::DatabaseService>(), false);
    async::waitFor(screen->_loadUserAndBranches(), std::chrono::seconds(60));
    return screen;
}

void BM_OpenScreen(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto screen = openScreen();
        const QVariantList rows = screen->rows();
        // A load that fell short would look fast, so a wrong row count marks the run as failed.
        if (rows.size() != state.range(0))
            state.SkipWithError("not every customer was loaded");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OpenScreen)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke: the new search text, the filter and the rows the list shows.
void BM_SearchKeystroke(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    // Opened outside the loop, so that the load does not count towards the keystroke time.
    auto screen = openScreen();
    const QString queries[] = {"customer 12", "allen avenue", "2", "b3 ", "@example"};
    size_t i = 0;
    for (auto _ : state) {
        // The five texts are taken in turn, so no iteration sets the text that is already there;
        // the sixth starts again at the first.
        screen->setSearchText(queries[i++ % std::size(queries)]);
        const QVariantList rows = screen->rows();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt keeps a reference to argc and argv, so both must stay valid as long as the application
    // object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
