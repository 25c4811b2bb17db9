// Shows the activity log over a seeded company for a look (not a test): run under xvfb-run.
// Arguments: [empty] [width=<px>] [shot=<file.png>]; with a shot it saves the window and quits.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "support/await.h"

namespace {

// All records get customerBranchId b1, whatever branch name is shown; the owner signed in below
// reads across branches.
cloud::Map record(const char* action, const char* name, const char* when, const char* by,
                  const char* role, const char* branch) {
    return cloud::Map{{"action", action},         {"entityId", std::string("c-") + name},
                      {"entityName", name},       {"performedByName", by},
                      {"performedByEmail", std::string(by).substr(0, 3) + "@shop.ng"},
                      {"performedByRole", role},  {"performedByBranchName", branch},
                      {"timestamp", when},        {"customerBranchId", "b1"}};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle("Material");
    bool empty = false;
    int width = 1280;
    QString shot;
    // Arguments may come in any order, a later one replaces an earlier one of its kind, and
    // unknown ones are ignored. mid(6) and mid(5) cut off the prefix: "width=900" leaves "900".
    for (int i = 1; i < argc; ++i) {
        const QString arg = argv[i];
        if (arg == "empty")
            empty = true;
        else if (arg.startsWith("width="))
            width = arg.mid(6).toInt();
        else if (arg.startsWith("shot="))
            shot = arg.mid(5);
    }

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // The QML view below is given no service, so the default app has to be in place before it is
    // created.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // The account comes first because its uid names the profile document, whose company must match
    // the path the records are written under.
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("o@example.com", "secret123")).uid();
    testsupport::await(
        db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}, {"role", "owner"}}));
    if (!empty) {
        std::vector<cloud::Map> records;
        auto deleted = record("customer_deleted", "Chinedu Okafor", "2025-03-07T09:05:00.000",
                              "Ada Obi", "owner", "Ikeja");
        // A phone and a long reason make this the fullest card and show how the text wraps.
        deleted.set("customerPhone", "08031234567");
        deleted.set("reason", "Duplicate account created at the counter by mistake; the older "
                              "account keeps the credit history.");
        records.push_back(deleted);
        records.push_back(record("customer_restored", "Funke Ade", "2025-03-06T17:45:00.000",
                                 "Ada Obi", "owner", ""));
        records.push_back(record("transaction_created", "Musa Bello", "2025-03-06T11:20:00.000",
                                 "Musa Bello", "manager", "Yaba"));
        records.push_back(record("product_restocked", "Rice 50kg", "2025-03-05T08:15:00.000",
                                 "Zainab Lawal", "staff", "Yaba"));
        records.push_back(record("product_added", "Palm Oil 5L", "2025-03-04T08:00:00.000",
                                 "Ada Obi", "admin", "Ikeja"));
        // A badly shaped record: by the rules tests its card is labelled "7" and shows "sometime"
        // in place of a date.
        records.push_back(cloud::Map{{"action", 7}, {"timestamp", "sometime"}});
        // Each write is awaited in turn, so all six records, r0 to r5, are stored before the
        // window loads.
        for (size_t i = 0; i < records.size(); ++i)
            testsupport::await(
                db.doc("companies/c1/activityLogs/r" + std::to_string(i)).set(records[i]));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The host is compiled from this string; the URL serves as its base address and names it in
    // error messages. TransientMessageHost sits beside the loaded view so that the screen's
    // messages can be seen.
    component.setData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App
ApplicationWindow {
    height: 860; visible: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface
    Loader { anchors.fill: parent; source: "qrc:/Ostrel/App/activity/ActivityLogScreenView.qml" }
    TransientMessageHost {}
})", QUrl(QStringLiteral("qrc:/activitylogpreview/Host.qml")));
    // Declared after the engine and the component, so the window is destroyed before them.
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    // Null both when creation failed and when the root is not a window; the component's errors are
    // printed in either case.
    if (!window) {
        qWarning() << component.errorString();
        return 1;
    }
    window->setWidth(width);
    if (!shot.isEmpty()) {
        // The timer starts counting now but fires inside app.exec(), leaving two seconds for
        // loading and drawing. With the window as context, the lambda is not run once the window
        // is destroyed.
        QTimer::singleShot(2000, window, [window, shot] {
            window->grabWindow().save(shot);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
