// The sales page, the products page and the activity log in their real views (QQuickView, software rendering,
// offscreen unless a display is set) over a seeded store file: the time from asking for the
// page to the first frame that shows its list, the process's peak memory while it opens and
// scrolls, and the longest frame while scrolling the list to its end and until the page's
// offline copy is written.
//
// The store is seeded by a child process (this program with --seed), so that the seeding's
// memory does not count; the peak is reset before each page opens.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/auth.h>
#include <prefs/preferences.h>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "activity/activity_log_screen.h"
#include "models/product.h"
#include "products/products_screen.h"
#include "sales/sales_history_screen.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

using cloud::Map;

namespace {

constexpr const char* kEmail = "bench@example.com";
constexpr const char* kPassword = "secret123";

cloud::embedded::EmbeddedOptions storeOptions(const QString& dir) {
    cloud::embedded::EmbeddedOptions options;
    options.databasePath = QDir(dir).filePath("bench.sqlite3").toStdString();
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    return options;
}

// The child's work: an owner of company c1 with its products, customers, sales and activity
// records.
int seed(const QString& dir, int products, int customers, int sales, int activities) {
    auto backend = cloud::embedded::EmbeddedBackend::open(storeOptions(dir));
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        async::waitFor(auth.createUserWithEmailAndPassword(kEmail, kPassword)).uid();
    async::waitFor(db.doc("users/" + uid).set(
        Map{{"companyId", "c1"}, {"role", "owner"}, {"name", "Ada"}}));
    async::waitFor(db.doc("companies/c1").set(Map{{"companyName", "Bench Stores"}}));
    const int64_t start = ostrel::DateTime::parse("2026-01-01T08:00:00").microsecondsSinceEpoch();
    auto at = [&](int64_t offset) {
        return ostrel::DateTime::fromMicrosecondsSinceEpoch(start + offset);
    };
    auto inBatches = [&](int count, const std::function<void(cloud::WriteBatch&, int)>& put) {
        for (int first = 0; first < count; first += 500) {
            auto batch = db.batch();
            for (int i = first; i < std::min(count, first + 500); ++i)
                put(batch, i);
            async::waitFor(batch.commit(), std::chrono::seconds(120));
        }
    };
    inBatches(products, [&](cloud::WriteBatch& batch, int i) {
        const std::string id = "p" + std::to_string(i);
        batch.set(db.doc("companies/c1/products/" + id),
                  ostrel::Product({.id = id,
                                   .name = "Product " + std::to_string(i),
                                   .description = "Item number " + std::to_string(i),
                                   .buyingPrice = 80.0,
                                   .sellingPrice = 100.0 + i % 7,
                                   .stockQuantity = 10 + i % 40,
                                   .lowStockLimit = 5,
                                   .createdAt = at(int64_t(i) * 60'000'000)})
                      .toMap());
    });
    inBatches(customers, [&](cloud::WriteBatch& batch, int i) {
        const std::string id = "k" + std::to_string(i);
        batch.set(db.doc("companies/c1/customers/" + id),
                  ostrel::Customer({.id = id,
                                    .name = "Customer " + std::to_string(i),
                                    .phone = "0803" + std::to_string(1000000 + i)})
                      .toMap());
    });
    inBatches(sales, [&](cloud::WriteBatch& batch, int i) {
        const std::string id = std::to_string(1'767'000'000'000LL + i * 60'000LL);
        const int p = products ? i % products : 0;
        const int c = customers ? i % customers : 0;
        const int64_t quantity = 1 + i % 5;
        const double price = 100.0 + p % 7;
        batch.set(db.doc("companies/c1/transactions/" + id),
                  ostrel::BusinessTransaction(
                      {.id = id,
                       .customerId = "k" + std::to_string(c),
                       .customerName = "Customer " + std::to_string(c),
                       .productId = "p" + std::to_string(p),
                       .productName = "Product " + std::to_string(p),
                       .quantity = quantity,
                       .unitPrice = price,
                       .totalAmount = price * double(quantity),
                       .date = at(int64_t(i) * 60'000'000)})
                      .toMap());
    });
    // As the data service writes them: a product added or restocked, a customer deleted.
    const char* actions[] = {"product_added", "product_restocked", "customer_deleted"};
    inBatches(activities, [&](cloud::WriteBatch& batch, int i) {
        const bool product = i % 3 != 2;
        const std::string name = (product ? "Product " : "Customer ") + std::to_string(i);
        batch.set(db.doc("companies/c1/activityLogs/a" + std::to_string(i)),
                  Map{{"action", actions[i % 3]},
                      {"entityType", product ? "product" : "customer"},
                      {"entityId", "e" + std::to_string(i)},
                      {"entityName", name},
                      {"performedByUserId", "u1"},
                      {"performedByName", "Ada Obi"},
                      {"performedByEmail", "ada@example.com"},
                      {"performedByRole", "owner"},
                      {"reason", product ? "" : "Moved away"},
                      {"timestamp", at(int64_t(i) * 60'000'000).toIsoString()}});
    });
    return 0;
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Drops freed memory and starts the peak afresh from what the process holds now.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Turns the event loop until `done` or the time is up; false when it was up.
bool spin(const std::function<bool()>& done, int timeoutMs = 120'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Sets the page's search text as typing does.
using Typer = std::function<void(QQuickItem* page, const QString& text)>;

template <typename Screen>
Typer typeInto(void (Screen::*set)(const QString&)) {
    return [set](QQuickItem* page, const QString& text) {
        for (Screen* screen : page->findChildren<Screen*>())
            (screen->*set)(text);
    };
}

// With `stored`, the page is opened once before it is measured, and the program starts again on
// the preferences file that this left (the page's offline copy then is stored already, as on
// every day after the first).
void runPage(benchmark::State& state, const char* page, const char* listName, int products,
             int customers, int sales, int expectedRows, const Typer& type, int activities = 0,
             bool stored = false) {
    QTemporaryDir dir;
    const int seeded = QProcess::execute(
        QCoreApplication::applicationFilePath(),
        {"--seed", dir.path(), QString::number(products), QString::number(customers),
         QString::number(sales), QString::number(activities)});
    if (seeded != 0) {
        state.SkipWithError("seeding failed");
        for (auto _ : state) {
        }
        return;
    }
    auto backend = cloud::embedded::EmbeddedBackend::open(storeOptions(dir.path()));
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    prefs::Preferences::setInstanceForTesting(
        prefs::Preferences::openForTesting(QDir(dir.path()).filePath("preferences.json")));
    cloud::Auth auth(backend->services().auth);
    async::waitFor(auth.signInWithEmailAndPassword(kEmail, kPassword));

    const QString prefsFile = QDir(dir.path()).filePath("preferences.json");
    for (auto _ : state) {
        double firstFrame = 0;
        double listReadyAt = 0;
        double longestFrame = 0;
        int frames = 0;
        for (int pass = stored ? 0 : 1; pass < 2; ++pass) {
            const bool measured = pass == 1;
            if (measured && stored) {
                prefs::Preferences::setInstanceForTesting(
                    prefs::Preferences::openForTesting(prefsFile));
            }
            firstFrame = listReadyAt = longestFrame = 0;
            frames = 0;
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQuickView view(&engine, nullptr);
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(1280, 800);
            view.setSource(QUrl(QStringLiteral("qrc:/bench/ViewsHost.qml")));
            if (view.status() != QQuickView::Ready) {
                state.SkipWithError("the host did not load");
                break;
            }
            int swapped = 0;
            QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++swapped; });
            view.show();
            spin([&] { return swapped > 0; });
            resetPeak();

            QElapsedTimer timer;
            timer.start();
            view.rootObject()->setProperty("page", QString::fromLatin1(page));
            QQuickItem* list = nullptr;
            const bool shown = spin([&] {
                list = findItem(view.contentItem(), QString::fromLatin1(listName));
                return list && list->isVisible() &&
                       list->property("count").toInt() == expectedRows;
            });
            if (!shown) {
                state.SkipWithError("the list did not show every row");
                break;
            }
            const double listReady = double(timer.nsecsElapsed()) / 1e9;
            const int before = swapped;
            spin([&] { return swapped > before; });
            firstFrame = double(timer.nsecsElapsed()) / 1e9;
            listReadyAt = listReady;

            // Scroll a page at a time over the first screens, jump to the end, and scroll back
            // up a page at a time: each step is one frame.
            // The page's offline copy is written when the file changes and holds at least 50
            // bytes a row.
            const qint64 cacheBytes = qint64(expectedRows) * 50;
            const QDateTime unchanged = QFileInfo(prefsFile).lastModified();
            double cacheAt = 0;
            auto step = [&](const std::function<void()>& move) {
                QElapsedTimer frame;
                frame.start();
                const int at = swapped;
                move();
                spin([&] { return swapped > at; }, 10'000);
                longestFrame = std::max(longestFrame, double(frame.nsecsElapsed()) / 1e6);
                ++frames;
                const QFileInfo file(prefsFile);
                if (cacheAt == 0 && file.size() >= cacheBytes && file.lastModified() != unchanged)
                    cacheAt = double(timer.nsecsElapsed()) / 1e9;
            };
            // OSTREL_BENCH_SHOTS=DIR keeps a picture of the first frame, the list after the first
            // pages and at its end, for a look.
            const QString shots = qEnvironmentVariable("OSTREL_BENCH_SHOTS");
            auto shoot = [&](const char* what) {
                if (!shots.isEmpty())
                    view.grabWindow().save(
                        QDir(shots).filePath(QStringLiteral("%1-%2-%3.png")
                                                 .arg(QString::fromLatin1(listName))
                                                 .arg(expectedRows)
                                                 .arg(QString::fromLatin1(what))));
            };
            shoot("first");
            const qreal pageHeight = list->height();
            for (int i = 0; i < 100; ++i)
                step([&] {
                    list->setProperty("contentY", list->property("contentY").toReal() + pageHeight);
                });
            shoot("scrolled");
            step([&] { QMetaObject::invokeMethod(list, "positionViewAtEnd"); });
            shoot("end");
            for (int i = 0; i < 100; ++i)
                step([&] {
                    list->setProperty("contentY", list->property("contentY").toReal() - pageHeight);
                });
            // The page's offline copy is written off the UI thread: scrolling goes on until it
            // is in the file and a few frames after, so that its end is among the frames
            // measured. An unchanged copy is not written again: its comparison ends within the
            // 201 frames (over 2 s), as the first write does (cache_written_ms); 10 frames more.
            // (The activity log keeps no offline copy.)
            const bool keepsCopy = activities == 0;
            for (int i = 0, after = 0; keepsCopy && after < 10 && i < (stored ? 10 : 10'000);
                 ++i) {
                if (cacheAt > 0)
                    ++after;
                step([&] {
                    const qreal by = i % 2 ? -pageHeight : pageHeight;
                    list->setProperty("contentY", list->property("contentY").toReal() + by);
                });
            }
            if (!measured) {
                if (!spin([&] { return QFileInfo(prefsFile).size() >= cacheBytes; }))
                    state.SkipWithError("the page's offline copy was not written");
                continue;
            }
            state.counters["cache_written_ms"] = cacheAt * 1000;
            state.counters["rows"] = list->property("count").toInt();

            // Typing a search a letter at a time, each letter until its frame; the first builds
            // the search texts.
            const QString typed = QStringLiteral("product 42");
            double firstKey = 0, laterKeys = 0;
            for (int n = 1; n <= typed.size(); ++n) {
                QElapsedTimer key;
                key.start();
                const int at = swapped;
                type(view.rootObject(), typed.left(n));
                spin([&] { return swapped > at; }, 10'000);
                const double ms = double(key.nsecsElapsed()) / 1e6;
                (n == 1 ? firstKey : laterKeys) = std::max(n == 1 ? firstKey : laterKeys, ms);
            }
            shoot("search");
            state.counters["first_key_ms"] = firstKey;
            state.counters["key_ms"] = laterKeys;
        }
        state.SetIterationTime(firstFrame);
        state.counters["first_frame_ms"] = firstFrame * 1000;
        state.counters["list_ready_ms"] = listReadyAt * 1000;
        state.counters["longest_frame_ms"] = longestFrame;
        state.counters["frames"] = frames;
        state.counters["peak_rss_MB"] = double(statusKb("VmHWM")) / 1024;
    }
    prefs::Preferences::resetInstanceForTesting();
    cloud::App::resetDefault();
}

// The sales page over earlier sales, with 300 products and 300 customers.
void BM_SalesPage(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    runPage(state, "qrc:/Ostrel/App/sales/TransactionsScreenView.qml", "salesList", 300, 300,
            sales, sales, typeInto(&ostrel::SalesHistoryScreen::setSearchQuery));
}
BENCHMARK(BM_SalesPage)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same on a later day: the page's offline copy of the same sales is stored already.
void BM_SalesPageStored(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    runPage(state, "qrc:/Ostrel/App/sales/TransactionsScreenView.qml", "salesList", 300, 300,
            sales, sales, typeInto(&ostrel::SalesHistoryScreen::setSearchQuery), 0, true);
}
BENCHMARK(BM_SalesPageStored)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ProductsPage(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    runPage(state, "qrc:/Ostrel/App/products/ProductsScreenView.qml", "productList", products, 0,
            0, products, typeInto(&ostrel::ProductsScreen::setSearchText));
}
BENCHMARK(BM_ProductsPage)
    ->Arg(20'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The activity log over a long history of records.
void BM_ActivityLogPage(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    runPage(state, "qrc:/Ostrel/App/activity/ActivityLogScreenView.qml", "activityList", 0, 0, 0,
            records, typeInto(&ostrel::ActivityLogScreen::setSearchField), records);
}
BENCHMARK(BM_ActivityLogPage)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--seed") {
        QCoreApplication app(argc, argv);
        return seed(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                    std::atoi(argv[5]), std::atoi(argv[6]));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
