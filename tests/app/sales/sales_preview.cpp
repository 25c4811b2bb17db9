// Shows the sales page over a seeded company, for a look (not a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" sales_preview [--width N] [--grab out.png]
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "models/customer.h"
#include "models/product.h"
#include "sales_view_host.h"

// Fills an embedded backend with one signed-in owner, 300 products and 300 customers, then shows
// the sales host in a window 800 pixels high. The page is given no services as arguments, so the
// backend is made the default app, and the account and data are put in place, before the host is
// created. With --grab the window is saved to an image and the program quits; without it the event
// loop runs on.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    const int width = args.contains("--width") ? args[args.indexOf("--width") + 1].toInt() : 1400;
    const QString grab = args.contains("--grab") ? args[args.indexOf("--grab") + 1] : QString();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // Blocks for up to ten seconds on one task, so each seeding step has finished before the next
    // starts.
    const auto wait = [](auto task) { return async::waitFor(std::move(task), std::chrono::seconds(10)); };
    const std::string uid = wait(auth.createUserWithEmailAndPassword("owner@example.com", "secret123")).uid();
    wait(db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}, {"role", "owner"}, {"name", "Ada"}}));
    // Ids run from 1000 to 1299 and stock cycles from 0 to 6, so 1000, 1007 and 1014 show as out
    // of stock.
    for (int i = 0; i < 300; ++i) {
        const std::string id = std::to_string(1000 + i);
        wait(db.doc("companies/c1/products/" + id)
                 .set(ostrel::Product({.id = id, .name = "Peak Milk Tin " + id, .sellingPrice = 1250.5,
                                       .stockQuantity = i % 7, .branchId = "b1"})
                          .toMap()));
        wait(db.doc("companies/c1/customers/" + id)
                 .set(ostrel::Customer({.id = id, .name = "Customer " + id, .phone = "0803" + id}).toMap()));
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, 800);
    QString errors;
    auto host = salestest::createSalesHost(engine, window, &errors);
    if (!host) {
        fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    window.show();
    if (!grab.isEmpty()) {
        // The delay leaves the event loop 2.5 seconds to load and paint the page before the grab.
        QTimer::singleShot(2500, [&] {
            window.grabWindow().save(grab);
            app.quit();
        });
    }
    return app.exec();
}
