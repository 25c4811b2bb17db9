// Shows the products page over a few hundred seeded products, for a look at it (not a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" products_preview [--offline] [--count N]
//            [--search TEXT] [--add] [--unreadable N] [--grab out.png]
// --offline first opens the page online (which keeps the page cache), then shows it offline.
// --unreadable N stores the first N products with a stock that cannot be read.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "products/products_screen.h"
#include "products_view_host.h"
#include "services/connectivity_service.h"

// Everything up to the window runs synchronously, with async::waitFor on every store call, so the
// data is complete before the page first loads.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Gives the word after the name, or the fallback when the name is absent or comes last. For
    // the numeric options, toInt() turns a word that is not a number into 0.
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const bool offline = args.contains("--offline");
    const int count = option("--count", "300").toInt();
    const int unreadable = option("--unreadable", "0").toInt();
    const QString grabPath = option("--grab", "");

    // Declared before everything that uses the preferences file, so the directory is removed last.
    QTemporaryDir dir;
    prefs::Preferences::setInstanceForTesting(
        prefs::Preferences::openForTesting(dir.filePath("preferences.json")));
    auto monitor = std::make_shared<connectivity::ScriptedMonitor>();
    ostrel::ConnectivityService::setMonitorForTesting(monitor);
    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // A ProductsScreen works on the default app, so this comes before the first one is created.
    // The two clients below share its services, and what they write is what the page reads.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        async::waitFor(auth.createUserWithEmailAndPassword("ngozi@example.com", "secret123")).uid();
    // The profile is stored under the new account's uid and leads the screen to company c1.
    async::waitFor(db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}, {"role", "owner"}}));
    async::waitFor(db.doc("companies/c1").set(cloud::Map{{"companyName", "Mama Nkechi"}}));
    const char* branches[] = {"Ikeja", "Yaba", "Lekki"};
    for (int b = 0; b < 3; ++b)
        async::waitFor(db.doc("companies/c1/branches/b" + std::to_string(b))
                           .set(cloud::Map{{"name", std::string(branches[b])}}));
    const char* names[] = {"Golden Penny Semovita 5kg", "Peak Milk Tin",
                           "Indomie Chicken (carton)",  "Kings Vegetable Oil 3L",
                           "Dangote Sugar 1kg",         "Milo Refill 500g"};
    auto batch = db.batch();
    for (int i = 0; i < count; ++i) {
        // Consecutive numbers of equal length keep the ids distinct, and sorting them as text
        // gives the order of creation.
        const std::string id = std::to_string(1741180000000LL + i);
        // For i = 4 this gives "Dangote Sugar 1kg #5" at 1500 with stock 28 and no branch; for i =
        // 5, "Milo Refill 500g #6" at 1750 with stock 5, which is at the limit, in branch b2.
        // Every fifth product has no branch, so the page also shows rows that can be assigned.
        ostrel::Product product({.id = id,
                                 .name = std::string(names[i % 6]) + " #" + std::to_string(i + 1),
                                 .sellingPrice = 500.0 + 250 * (i % 9),
                                 .stockQuantity = (i * 7) % 30,
                                 .lowStockLimit = 5,
                                 .createdAt = ostrel::DateTime::now(),
                                 .branchId = i % 5 == 4 ? "" : "b" + std::to_string(i % 3)});
        cloud::Map stored = product.toMap();
        // Changed in the map after toMap(), since the stock passed to Product above is a number.
        // With --unreadable 2, the products for i = 0 and i = 1 get the text.
        if (i < unreadable)
            stored.set("stockQuantity", cloud::Value("ten"));
        batch.set(db.doc("companies/c1/products/" + id), stored);
    }
    async::waitFor(batch.commit());
    if (offline) {
        // An online visit keeps the page; then the connection goes.
        auto first = std::make_unique<ostrel::ProductsScreen>();
        // app.exec() has not started yet, so the events that the load depends on are processed
        // here.
        while (first->loading())
            app.processEvents(QEventLoop::WaitForMoreEvents, 10);
        // The monitor changes what the app believes about the connection, and the hook takes the
        // backend itself offline. Both come after the load, which would otherwise have left no
        // page to show.
        monitor->setKinds({connectivity::Kind::none});
        async::waitFor(ostrel::ConnectivityService::instance().initialize());
        backend->hooks().setOffline(true);
    }

    // Declared before the host, so the engine outlives the item created with it.
    QQmlEngine engine;
    QString errors;
    auto host = productstest::createProductsHost(engine, &errors);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    QQuickWindow window;
    window.resize(1000, 800);
    host->setParentItem(window.contentItem());
    host->setSize(QSizeF(1000, 800));
    window.show();
    const QString search = option("--search", "");
    // The delay gives the view time to load. The screen is reached through the loader's item and
    // its "screen" property. Capturing by reference works because main() stays in app.exec() while
    // the timers fire.
    QTimer::singleShot(1500, [&] {
        if (!search.isEmpty()) {
            auto* loader = host->findChild<QQuickItem*>("productsLoader");
            auto* view = loader->property("item").value<QQuickItem*>();
            view->property("screen").value<ostrel::ProductsScreen*>()->setSearchText(search);
        }
        if (args.contains("--add")) {
            auto* loader = host->findChild<QQuickItem*>("productsLoader");
            auto* view = loader->property("item").value<QQuickItem*>();
            view->property("screen").value<ostrel::ProductsScreen*>()->_addProduct();
        }
    });
    if (!grabPath.isEmpty()) {
        // One second after the search and the add dialog were started, so the picture includes
        // them. The program quits whether or not the file could be written; without --grab the
        // window stays open.
        QTimer::singleShot(2500, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
            app.quit();
        });
    }
    return app.exec();
}
