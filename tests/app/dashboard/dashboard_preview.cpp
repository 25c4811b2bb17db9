// Shows the dashboard over a seeded company in a themed window, for a look at it:
//   xvfb-run -a -s "-screen 0 1600x900x24" dashboard_preview [--width N] [--height N] [--dark]
//            [--role owner|admin|manager|staff|platform] [--empty] [--select N] [--drawer]
//            [--logout] [--logo FILE] [--hold-role] [--grab out.png] [--quit-after-ms N]
// --hold-role keeps the role read waiting, to show the menu while the role is unknown.
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "dashboard/dashboard_screen.h"
#include "dashboard_view_host.h"
#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"

namespace {

// Runs the dashboard in a window over an embedded backend filled with sample data, steered by
// command line options. main() creates an account and its documents with blocking writes, then
// builds the QML host, which finds the backend through the default app. The default app must
// therefore be installed before the host is created and reset only after the host is gone. Once
// the event loop runs, three timers drive the session: one performs the requested actions, one
// saves a picture if asked, and one quits.
template <typename T>
T wait(QCoro::Task<T> task) {
    return async::waitFor(std::move(task), std::chrono::seconds(10));
}

// Blocks until the write is done, so the data is complete before the dashboard starts reading.
void put(cloud::Firestore& db, const std::string& path, cloud::Map data) {
    wait(db.doc(path).set(std::move(data)));
}

void seedCompany(cloud::Firestore& db, const std::string& company, const QString& logo) {
    cloud::Map doc{{"name", "Mama Nkechi Provisions"}, {"companyName", "Mama Nkechi"}};
    if (!logo.isEmpty())
        doc.set("logoUrl", QUrl::fromLocalFile(logo).toString().toStdString());
    put(db, "companies/" + company, std::move(doc));
    const std::string base = "companies/" + company + "/";
    // The stock levels cover the cases around the limit: p1 is below it (3 of 5), p3 exactly on it
    // (5 of 5), p4 at zero, and p2 well above.
    const struct {
        const char* id;
        const char* name;
        int stock;
        int limit;
    } products[] = {{"p1", "Golden Penny Semovita 5kg", 3, 5},
                    {"p2", "Peak Milk Tin", 40, 10},
                    {"p3", "Indomie Chicken (carton)", 5, 5},
                    {"p4", "Kings Vegetable Oil 3L", 0, 4}};
    for (const auto& p : products)
        put(db, base + "products/" + p.id,
            ostrel::Product({.id = p.id, .name = p.name, .sellingPrice = 1500,
                             .stockQuantity = p.stock, .lowStockLimit = p.limit})
                .toMap());
    const char* customers[] = {"Adaeze Okafor", "Bola Ahmed", "Chidi Eze", "Funmi Adeyemi",
                               "Tunde Bakare"};
    int n = 0;
    for (const char* c : customers) {
        // The counter is raised before use, giving c1 to c5. A customer c1 does not clash with the
        // company c1, because it lives in a collection below it.
        const std::string id = "c" + std::to_string(++n);
        put(db, base + "customers/" + id, ostrel::Customer({.id = id, .name = c}).toMap());
    }
    // Sales refer to customers and products by name, not by id, so the names have to match the
    // lists above.
    const struct {
        const char* customer;
        const char* product;
        int qty;
        double total;
        const char* date;
    } sales[] = {
        {"Adaeze Okafor", "Peak Milk Tin", 6, 5400, "2025-03-01T09:12:00"},
        {"Bola Ahmed", "Golden Penny Semovita 5kg", 2, 13000, "2025-03-02T11:40:00"},
        {"Chidi Eze", "Indomie Chicken (carton)", 1, 9800.5, "2025-03-04T15:05:00"},
        {"Funmi Adeyemi", "Kings Vegetable Oil 3L", 3, 21750, "2025-03-05T10:30:00"},
        {"Tunde Bakare", "Peak Milk Tin", 12, 10800, "2025-03-09T17:45:00"},
        {"Adaeze Okafor", "Golden Penny Semovita 5kg", 1, 6500, "2025-03-12T08:20:00"},
        {"Bola Ahmed", "Indomie Chicken (carton)", 4, 39202.25, "2025-03-15T13:00:00"},
    };
    int64_t id = 1741180000000;
    for (const auto& s : sales) {
        // Raising the number for every sale keeps the ids distinct, here ending in 001 to 007; a
        // repeated id would overwrite the earlier sale. The ids are unrelated to the sale dates.
        const std::string sid = std::to_string(++id);
        put(db, base + "transactions/" + sid,
            ostrel::BusinessTransaction({.id = sid, .customerName = s.customer,
                                         .productName = s.product, .quantity = s.qty,
                                         .totalAmount = s.total,
                                         .date = ostrel::DateTime::parse(s.date)})
                .toMap());
    }
    put(db, base + "expenses/e1",
        ostrel::BusinessExpense({.id = "e1", .title = "Shop rent", .amount = 45000}).toMap());
    put(db, base + "expenses/e2",
        ostrel::BusinessExpense({.id = "e2", .title = "Diesel", .amount = 12350.75}).toMap());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Qt Quick Controls takes its style when it is first loaded, so this has to come before QML
    // that imports it.
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Returns the argument after the name, or the fallback when the name is absent or is the last
    // argument.
    auto option = [&](const QString& name, const QString& fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int width = option("--width", "1280").toInt();
    const int height = option("--height", "720").toInt();
    const bool dark = args.contains("--dark");
    const QString role = option("--role", "owner");
    const int select = option("--select", "0").toInt();
    const QString logo = option("--logo", "");
    const QString grabPath = option("--grab", "");
    const int quitAfter = option("--quit-after-ms", "3000").toInt();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        wait(auth.createUserWithEmailAndPassword("ngozi@example.com", "secret123")).uid();
    if (role == "platform") {
        // A platform owner gets neither a profile nor a company here, so --empty and --logo make
        // no difference in this mode.
        backend->markPlatformOwner(uid);
    } else {
        put(db, "users/" + uid,
            {{"companyId", "c1"}, {"role", role.toStdString()}, {"email", "ngozi@example.com"}});
        // With --empty the profile still points at c1, but no company document or records exist.
        if (!args.contains("--empty"))
            seedCompany(db, "c1", logo);
    }

    // Nothing releases the held read, so the role stays unknown for the whole run. The hook must
    // be armed before the host creates the dashboard.
    std::optional<cloud::embedded::Hooks::Deferred> heldRole;
    if (args.contains("--hold-role"))
        heldRole = backend->hooks().deferNext("get", "platformOwners");

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, height);
    QString errors;
    std::unique_ptr<QQuickItem> host = dashboardtest::createDashboardHost(engine, window, dark, &errors);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    window.show();

    // Looked up on each call because the loader may not have created its item yet; the result is
    // null until it has.
    auto view = [&]() -> QQuickItem* {
        auto* loader = host->findChild<QQuickItem*>("dashboardLoader");
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    };
    // Waits a third of the run, 1000 ms by default, so the first loads can finish. The lambdas
    // capture locals by reference, which works because they run inside exec(), while main() still
    // holds those locals.
    QTimer::singleShot(quitAfter / 3, [&] {
        QQuickItem* v = view();
        if (!v)
            return;
        auto* screen = v->property("screen").value<ostrel::DashboardScreen*>();
        // Index 0 is already shown at the start, and selecting it would reload the counters.
        if (select != 0)
            screen->selectMenuItem(select);
        if (args.contains("--drawer")) {
            if (QObject* drawer = v->findChild<QObject*>("drawer"))
                QMetaObject::invokeMethod(drawer, "open");
        }
        if (args.contains("--logout"))
            screen->_logout();
    });
    if (!grabPath.isEmpty()) {
        // By default the picture is taken at 2500 ms: after the actions at 1000 ms, so their
        // effect is visible, and before quitting at 3000 ms.
        QTimer::singleShot(quitAfter * 5 / 6, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
        });
    }
    QTimer::singleShot(quitAfter, &app, &QGuiApplication::quit);
    const int rc = app.exec();
    // Destroys the view and its dashboard while the default app and the backend behind it still
    // exist.
    host.reset();
    cloud::App::resetDefault();
    return rc;
}
