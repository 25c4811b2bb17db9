// Shows a console page over a few seeded companies for a look (not a test): run under xvfb-run.
// Arguments: [page=home|companies|users|activity|security] [empty] [denied] [width=<px>]
// [shot=<file.png>]; with a shot it saves the window and quits.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "support/app_view_url.h"
#include "support/await.h"

// Builds a whole console session in one process and shows one page of it in a window. The
// arguments choose the page and the state to look at; then an embedded backend is opened and
// installed as the default app, one account is created on it and, unless refused or empty pages
// are wanted, it is marked as owner and the store is filled. Only after that is the QML host
// created, because the view it loads works over the default app and should find the account and
// the records in place. The event loop then runs until the window closes or the screenshot timer
// quits it.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    bool empty = false;
    bool denied = false;
    int width = 1280;
    QString page = "home";
    QString shot;
    // Arguments may come in any order, a repeated one takes its last value, and unknown ones are
    // ignored. The mid() offsets are the lengths of the prefixes, so "width=600" leaves "600".
    for (int i = 1; i < argc; ++i) {
        const QString arg = argv[i];
        if (arg == "empty")
            empty = true;
        else if (arg == "denied")
            denied = true;
        else if (arg.startsWith("width="))
            width = arg.mid(6).toInt();
        else if (arg.startsWith("page="))
            page = arg.mid(5);
        else if (arg.startsWith("shot="))
            shot = arg.mid(5);
    }
    const QString files[][2] = {{"home", "PlatformOwnerScreenView.qml"},
                                {"companies", "PlatformConsoleCompaniesView.qml"},
                                {"users", "PlatformConsoleUsersView.qml"},
                                {"activity", "PlatformConsoleActivityView.qml"},
                                {"security", "PlatformSecurityScreenView.qml"}};
    // Starting from the home entry makes it the fallback: "page=users" picks
    // PlatformConsoleUsersView.qml, while a name that matches no row still shows the home.
    QString file = files[0][1];
    for (const auto& f : files)
        if (f[0] == page)
            file = f[1];

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    // Both clients sit on the same services as the default app, so what is written through them is
    // what the views read.
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // The account has to exist before going on, since its uid is what the owner mark below is
    // attached to.
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("platform@ostrel.ng", "secret123")).uid();
    if (!denied)
        backend->markPlatformOwner(uid);
    if (!empty) {
        const char* names[] = {"Ikeja Mart", "Lekki Foods", "Abuja Pharmacy", "Kano Textiles",
                               "Yaba Electronics", ""};
        const char* people[] = {"Ada Obi", "Musa Bello", "Zainab Lawal"};
        // Six companies whose creation times lie one day (86400000 ms) apart, so company2 gets
        // 1741172800000 and a list ordered by date has a definite order.
        for (int c = 0; c < 6; ++c) {
            const std::string id = "company" + std::to_string(c);
            cloud::Map company{{"ownerId", "owner-" + std::to_string(c)},
                               {"createdAt", cloud::Timestamp::fromMillisecondsSinceEpoch(
                                                 1741000000000LL + c * 86400000LL)}};
            // The last entry of names is an empty string, so company5 has no "name" field and
            // carries only "companyName", which shows how a page copes with that shape.
            if (names[c][0])
                company.set("name", names[c]);
            else
                company.set("companyName", "Fallback Ventures");
            testsupport::await(db.doc("companies/" + id).set(company));
            // Each company gets the same three people: m0 an active owner, m1 active staff with a
            // branch, m2 pending staff with a blank branch.
            for (int m = 0; m < 3; ++m)
                testsupport::await(db.doc("companies/" + id + "/members/m" + std::to_string(m))
                                       .set(cloud::Map{{"name", people[m]},
                                                       {"email", "person" + std::to_string(m) + "@shop.ng"},
                                                       {"role", m == 0 ? "owner" : "staff"},
                                                       {"status", m == 2 ? "pending" : "active"},
                                                       {"branchName", m == 1 ? "Yaba" : ""}}));
            // Odd companies log a deleted customer and even ones an added product. The time is
            // text here, not a store timestamp as in createdAt; the digit is c + 1 after a fixed
            // zero, giving 2025-03-01 to 2025-03-06, so this pattern holds for at most nine
            // companies.
            cloud::Map record{{"action", c % 2 ? "customer_deleted" : "product_added"},
                              {"entityType", c % 2 ? "customer" : "product"},
                              {"entityName", "Record " + std::to_string(c)},
                              {"performedByName", "Ada Obi"},
                              {"performedByEmail", "ada@shop.ng"},
                              {"performedByRole", "owner"},
                              {"timestamp", "2025-03-0" + std::to_string(c + 1) + "T10:00:00.000"}};
            if (c % 2)
                record.set("reason", "Duplicate account");
            testsupport::await(db.doc("companies/" + id + "/activityLogs/a").set(record));
        }
        // Alternates the two event types an hour (3600000 ms) apart, so e3 is the newest.
        for (int e = 0; e < 4; ++e)
            testsupport::await(db.doc("platformSecurityEvents/e" + std::to_string(e))
                                   .set(cloud::Map{{"eventType", e % 2 ? "security_status_refresh_requested"
                                                                       : "security_screen_open_requested"},
                                                   {"createdAt", cloud::Timestamp::fromMillisecondsSinceEpoch(
                                                                     1741000000000LL + e * 3600000LL)}}));
    }

    // Declared before the component and the window object, and therefore destroyed after them, as
    // both depend on a living engine.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The host is compiled from this text, with "%1" replaced by the address of the chosen view.
    // The width is left out because it comes from the arguments and is set on the window
    // afterwards.
    component.setData(QStringLiteral(R"(import QtQuick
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
    Loader { anchors.fill: parent; source: "%1" }
    TransientMessageHost {}
})").arg(testsupport::appViewUrl(file)).toUtf8(), QUrl(QStringLiteral("qrc:/platformpreview/Host.qml")));
    // A host that fails to compile gives a null object, which the cast passes on as null, so one
    // check covers that and a root that is no window.
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window) {
        qWarning() << component.errorString();
        return 1;
    }
    window->setWidth(width);
    if (!shot.isEmpty()) {
        // The timer starts counting down now but can fire only once exec() runs, which gives the
        // view two seconds to load and draw. With the window as context, the callback is dropped
        // if the window is destroyed first.
        QTimer::singleShot(2000, window, [window, shot] {
            window->grabWindow().save(shot);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
