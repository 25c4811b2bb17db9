// The platform console over 1,000 companies with 10 members and 10 activity records each, from a
// file-backed embedded backend: the companies page (one read), and the users and activity pages
// (one read for the companies and one per company, one after another) with their sort and cards.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <async/blocking.h>
#include <cloud/app.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "console/platform_console_screen.h"
#include "services/database/database_service.h"

using cloud::Map;

namespace {

// Fills a store with many small companies and times how long three console pages take to load and
// build their cards. Store makes its backend the default app and marks its account as platform
// owner; loadPage then opens a fresh screen per iteration, runs the load method it was given and
// checks the record count. The three benchmarks differ only in screen type, load method, expected
// count and number of iterations.
constexpr int kCompanies = 1'000;
// Applies to members and activity records alike, so both pages expect 1,000 x 10 = 10,000 entries.
constexpr int kPerCompany = 10;

struct Store {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;

    Store() {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = dir.filePath("bench.sqlite3").toStdString();
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        cloud::Firestore db(backend->services().documents);
        cloud::Auth auth(backend->services().auth);
        const std::string uid =
            async::waitFor(auth.createUserWithEmailAndPassword("bench@example.com", "secret123"))
                .uid();
        // No profile document is written for this account; its standing is set on the backend,
        // which needs the uid from sign-up.
        backend->markPlatformOwner(uid);
        for (int c = 0; c < kCompanies; ++c) {
            const std::string id = "company" + std::to_string(c);
            // One batch per company holds 21 documents: the company, ten members and ten activity
            // records.
            auto batch = db.batch();
            // 7919 shares no factor with 1,000, so the names are all different but out of order:
            // company1 is "Company 919" and company2 "Company 838". Another company count needs
            // this checked again.
            batch.set(db.doc("companies/" + id),
                      Map{{"name", "Company " + std::to_string((c * 7919) % kCompanies)},
                          {"ownerId", "owner" + std::to_string(c)},
                          {"createdAt", cloud::Timestamp::fromMillisecondsSinceEpoch(
                                            1'735'700'000'000LL + c * 60'000LL)}});
            // Member 0 is the owner and the other nine are staff.
            for (int m = 0; m < kPerCompany; ++m) {
                const std::string n = std::to_string(m);
                batch.set(db.doc("companies/" + id + "/members/m" + n),
                          Map{{"userId", id + "-u" + n}, {"name", "Member " + n},
                              {"email", "m" + n + "@" + id + ".ng"}, {"role", m ? "staff" : "owner"},
                              {"status", "active"}, {"branchName", "Main"}});
                // The day runs from 10 to 19 and the minute from 10 to 59, so both always have two
                // digits without padding. Company 73, record 4 falls on day 14 at minute 33.
                // Companies 50 apart share their timestamps, so the sort also meets equal keys.
                batch.set(db.doc("companies/" + id + "/activityLogs/a" + n),
                          Map{{"action", "customer_deleted"}, {"entityType", "customer"},
                              {"entityName", "Customer " + n}, {"performedByName", "Member 0"},
                              {"timestamp", "2025-03-" + std::to_string(10 + m) + "T10:" +
                                                std::to_string(10 + c % 50) + ":00.000"}});
            }
            async::waitFor(batch.commit());
        }
    }
    // Resets the default app before the backend and the folder are released.
    ~Store() { cloud::App::resetDefault(); }
};

// The load method comes in as a member pointer, so one loop serves every screen type.
template <typename Screen, typename Load>
void loadPage(benchmark::State& state, Load load, int expected) {
    Store store;
    auto service = std::make_shared<ostrel::DatabaseService>();
    for (auto _ : state) {
        // Built inside the loop, so each iteration starts with an empty screen and its
        // construction is timed too.
        Screen screen(service, false);
        async::waitFor((screen.*load)(), std::chrono::seconds(300));
        if (screen.count() != expected)
            state.SkipWithError("not every record was loaded");
        benchmark::DoNotOptimize(screen.cards());
    }
}

void BM_LoadCompanies(benchmark::State& state) {
    loadPage<ostrel::PlatformOwnerCompaniesScreen>(
        state, &ostrel::PlatformOwnerCompaniesScreen::_loadCompanies, kCompanies);
}
BENCHMARK(BM_LoadCompanies)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadUsers(benchmark::State& state) {
    loadPage<ostrel::PlatformOwnerUsersScreen>(state, &ostrel::PlatformOwnerUsersScreen::_loadUsers,
                                               kCompanies * kPerCompany);
}
// Three iterations, as each load makes 1,001 reads.
BENCHMARK(BM_LoadUsers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadActivity(benchmark::State& state) {
    loadPage<ostrel::PlatformOwnerActivityScreen>(
        state, &ostrel::PlatformOwnerActivityScreen::_loadActivities, kCompanies * kPerCompany);
}
BENCHMARK(BM_LoadActivity)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
