// Screen operations as a user makes them, through the screens themselves, on the embedded
// backend (/0) and on the REST backend against the emulators (/1): the cash sale and the credit
// sale through the sales screen, a repayment through the account details, and opening the
// sales page and the dashboard. `calls` counts the backend calls of one operation and, on the
// REST backend, `sequential` the round trips it waits for one after another (requests that go
// out while another is on the wire share its wait). On a real project every sequential round
// trip adds the network's latency.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <async/blocking.h>
#include <cloud/app.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "cloud/auth.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "cloud/rest/rest_backend.h"
#include "credit/credit_account_details_screen.h"
#include "dashboard/dashboard_screen.h"
#include "models/credit_account.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "sales/transactions_screen.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "rest_bench_backend.h"

using cloud::Map;

namespace {

using benchbackend::Kind;
using benchbackend::kEmbedded;
using benchbackend::kRest;

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A signed-in owner (with a name, as after onboarding) of company "c1" with 20 products,
// 10 customers and a credit account, installed as the default app the screens use.
struct ScreenFixture : benchbackend::Backend {
    std::shared_ptr<connectivity::ScriptedMonitor> monitor;

    explicit ScreenFixture(Kind kind)
        : Backend(kind, "demo-screens" + std::to_string(QRandomGenerator::global()->bounded(1'000'000))) {
        if (!skip.empty())
            return;
        cloud::App::initializeDefault(cloud::AppOptions{}, services);
        prefs::Preferences::setInstanceForTesting(
            prefs::Preferences::openForTesting(dir.filePath("preferences.json")));
        monitor = std::make_shared<connectivity::ScriptedMonitor>();
        monitor->setKinds({connectivity::Kind::wifi});
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
        async::waitFor(ostrel::ConnectivityService::instance().initialize());

        cloud::Firestore db(services.documents);
        cloud::Auth auth(services.auth);
        const std::string email = benchbackend::freshEmail("screens");
        const std::string uid =
            async::waitFor(auth.createUserWithEmailAndPassword(email, "secret123")).uid();
        // The company first: under the access rules a profile names only a company it owns.
        async::waitFor(
            db.doc("companies/c1").set(Map{{"companyName", "Bench Stores"}, {"ownerId", uid}}));
        async::waitFor(db.doc("users/" + uid).set(
            Map{{"companyId", "c1"}, {"role", "owner"}, {"name", "Bench Owner"}}));
        async::waitFor(db.doc("companies/c1/branches/b1").set(Map{{"name", "Main Street"}}));
        auto batch = db.batch();
        for (int i = 0; i < 20; ++i) {
            const std::string id = "p" + std::to_string(i);
            batch.set(db.doc("companies/c1/products/" + id),
                      ostrel::Product(ostrel::Product::Fields{.id = id,
                                                              .name = "Product " + id,
                                                              .buyingPrice = 80.0,
                                                              .sellingPrice = 100.0,
                                                              .stockQuantity = 1'000'000'000,
                                                              .lowStockLimit = 5,
                                                              .branchId = "b1"})
                          .toMap());
        }
        for (int i = 0; i < 10; ++i) {
            const std::string id = "k" + std::to_string(i);
            batch.set(db.doc("companies/c1/customers/" + id),
                      ostrel::Customer(ostrel::Customer::Fields{.id = id,
                                                                .name = "Customer " + id,
                                                                .phone = "080" + id,
                                                                .createdAt = ostrel::DateTime::now(),
                                                                .branchId = "b1"})
                          .toMap());
        }
        batch.set(db.doc("companies/c1/creditAccounts/k0"), account().toMap());
        async::waitFor(batch.commit());
    }
    ~ScreenFixture() {
        if (!skip.empty())
            return;
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }

    static ostrel::CreditAccount account() {
        return ostrel::CreditAccount(ostrel::CreditAccount::Fields{
            .id = "k0",
            .customerId = "k0",
            .customerName = "Customer k0",
            .customerPhone = "080k0",
            .branchId = "b1",
            .totalCredit = 1'000'000'000.0,
            .totalPaid = 0.0,
            .createdAt = ostrel::DateTime::now(),
            .updatedAt = ostrel::DateTime::now(),
        });
    }
};

// Runs `op` (one screen operation) on the backend of state.range(0) after `prepare` and reports
// the calls and sequential round trips per operation.
template <typename Prepare, typename Op>
void run(benchmark::State& state, Prepare prepare, Op op) {
    ScreenFixture f(static_cast<Kind>(state.range(0)));
    state.SetLabel(state.range(0) == kEmbedded ? "embedded" : "rest-emulator");
    if (!f.skip.empty()) {
        state.SkipWithError(f.skip.c_str());
        return;
    }
    auto prepared = prepare();
    f.resetCounts();
    for (auto _ : state)
        op(*prepared);
    state.counters["calls"] = benchmark::Counter(f.calls(), benchmark::Counter::kAvgIterations);
    if (f.rest)
        state.counters["sequential"] =
            benchmark::Counter(f.sequential(), benchmark::Counter::kAvgIterations);
}

std::unique_ptr<ostrel::TransactionsScreen> openSalesScreen() {
    auto screen = std::make_unique<ostrel::TransactionsScreen>();
    waitUntil([&] { return !screen->isLoading(); });
    return screen;
}

void sell(ostrel::TransactionsScreen& screen, const QString& paymentType) {
    screen.setPaymentType(paymentType);
    screen.selectCustomer(0);
    screen.selectProduct(0);
    screen.setQuantityText(QStringLiteral("1"));
    if (paymentType == QStringLiteral("Credit"))
        screen.setDueDate(QDate::currentDate().addDays(30));
    async::waitFor(screen._saveTransaction());
}

void BM_ScreenCashSale(benchmark::State& state) {
    run(state, openSalesScreen, [](ostrel::TransactionsScreen& s) { sell(s, "Cash"); });
}
void BM_ScreenCreditSale(benchmark::State& state) {
    run(state, openSalesScreen, [](ostrel::TransactionsScreen& s) { sell(s, "Credit"); });
}
void BM_ScreenRepayment(benchmark::State& state) {
    run(
        state,
        [] {
            auto details = std::make_unique<ostrel::CreditAccountDetailsScreen>(
                std::make_shared<ostrel::DatabaseService>(), ScreenFixture::account(), true);
            waitUntil([&] { return details->runningTasks() == 0; });
            return details;
        },
        [](ostrel::CreditAccountDetailsScreen& details) {
            details._recordPayment();
            details.savePayment(QStringLiteral("1"), QString());
            waitUntil([&] {
                return details.runningTasks() == 0 && details.entriesStatus() != "loading" &&
                       details.paymentsStatus() != "loading";
            });
        });
}
void BM_ScreenOpenSalesPage(benchmark::State& state) {
    run(
        state, [] { return std::make_unique<int>(0); },
        [](int&) { benchmark::DoNotOptimize(openSalesScreen()); });
}
void BM_ScreenOpenDashboard(benchmark::State& state) {
    run(
        state, [] { return std::make_unique<int>(0); },
        [](int&) {
            auto screen = std::make_unique<ostrel::DashboardScreen>();
            waitUntil([&] { return !screen->isLoading(); });
            benchmark::DoNotOptimize(screen);
        });
}

#define BOTH(bm) BENCHMARK(bm)->Arg(kEmbedded)->Arg(kRest)->Unit(benchmark::kMillisecond)->MinTime(0.5)
BOTH(BM_ScreenCashSale);
BOTH(BM_ScreenCreditSale);
BOTH(BM_ScreenRepayment);
BOTH(BM_ScreenOpenSalesPage);
BOTH(BM_ScreenOpenDashboard);

}  // namespace
