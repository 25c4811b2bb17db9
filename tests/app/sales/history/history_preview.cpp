// Shows the sales history over a seeded company for a look (not a test): run under xvfb-run
// and grab the window. Argument "offline" shows it from the page caches.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "models/business_transaction.h"
#include "models/product.h"
#include "services/connectivity_service.h"
#include "support/await.h"

// Whatever the view finds globally (preferences, connectivity monitor, default app) is installed
// before the QML is loaded, because main hands the view nothing directly. The locals must outlive
// the event loop: the temporary folder with the preferences file is removed when `dir` goes out of
// scope.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const bool offline = argc > 1 && QString(argv[1]) == "offline";
    QTemporaryDir dir;
    prefs::Preferences::setInstanceForTesting(
        prefs::Preferences::openForTesting(dir.filePath("preferences.json")));
    auto monitor = std::make_shared<connectivity::ScriptedMonitor>(
        offline ? connectivity::Kinds{connectivity::Kind::none} : connectivity::Kinds{connectivity::Kind::wifi});
    ostrel::ConnectivityService::setMonitorForTesting(monitor);
    // The scripted monitor is set before this call so that the first reading already comes from
    // it, wifi or none.
    testsupport::await(ostrel::ConnectivityService::instance().initialize());

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // `db` and `auth` below use this same backend, so what they seed lies in the store behind the
    // default app.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("o@example.com", "secret123")).uid();
    // The companyId must match the company in the path the loop writes to.
    testsupport::await(db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}, {"role", "owner"}}));
    const char* names[] = {"Rice 50kg", "Beans", "Palm Oil 5L", "Garri", "Sugar"};
    const char* customers[] = {"Ada Obi", "Musa Bello", "Chinedu Okafor", "Funke Ade"};
    // Customer, product and quantity repeat with periods of 4, 5 and 7, so the cards vary. For i =
    // 9 the sale is 3 Sugar to Musa Bello at 290, total 870. Id and date share one value that
    // grows by an hour per sale; it is in milliseconds, hence the factor 1000 for the date.
    for (int i = 0; i < 300; ++i) {
        ostrel::BusinessTransaction s(ostrel::BusinessTransaction::Fields{
            .id = std::to_string(1741166400000 + i * 3600000LL),
            .customerId = "cust" + std::to_string(i % 4),
            .customerName = customers[i % 4],
            .productId = "p" + std::to_string(i % 5),
            .productName = names[i % 5],
            .quantity = 1 + i % 7,
            .unitPrice = 250.0 + 10 * (i % 5),
            .totalAmount = (1 + i % 7) * (250.0 + 10 * (i % 5)),
            .date = ostrel::DateTime::fromMicrosecondsSinceEpoch((1741166400000LL + i * 3600000LL) * 1000),
            .branchId = "",
        });
        testsupport::await(db.doc("companies/c1/transactions/" + s.id()).set(s.toMap()));
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1200; height: 800; visible: true
    Loader { anchors.fill: parent; source: "qrc:/Ostrel/App/sales/SalesHistoryScreenView.qml" }
})", QUrl(QStringLiteral("qrc:/historypreview/Host.qml")));
    std::unique_ptr<QObject> window(component.create());
    // A null window means the host text itself could not be created. An error inside the loaded
    // view does not end up here: the Loader stays empty and a warning is printed.
    if (!window) {
        qWarning() << component.errorString();
        return 1;
    }
    return app.exec();
}
