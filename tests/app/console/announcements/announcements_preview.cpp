// Shows the platform pages and the home page's panels over seeded notices, for a look (not a
// test). Run under xvfb-run: announcements_preview <announcements|configuration|panels|empty>
// <width> <out.png>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "support/await.h"
#include "support/screen_view_host.h"

// Seeds an in-memory style setup first, then builds the view, shows the window and lets a timer
// save the picture and end the event loop. Returns 1 when the view cannot be created.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QString mode = argc > 1 ? argv[1] : "announcements";
    // Text that is not a number gives 0 from toInt; the default applies just when the argument is
    // absent.
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const QString out = argc > 3 ? argv[3] : "announcements.png";

    cloud::embedded::EmbeddedOptions options;
    // The account below is a throwaway, so cheap password hashing keeps the start quick.
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // Installed before the view is built, since the host calls below are handed no backend.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    // Waits for the account because its uid is needed to mark it as platform owner.
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("root@example.com", "secret123")).uid();
    backend->markPlatformOwner(uid);
    if (mode != "empty") {
        const char* titles[] = {"Scheduled upgrade on Sunday", "New invoice layout",
                                "Holiday support hours", "<b>Markup stays text</b>"};
        for (int i = 0; i < 4; ++i) {
            // Notice 1 is the draft; 0, 2 and 3 are published, so the page shows both kinds of
            // card.
            const bool published = i != 1;
            // Each notice is a day later than the one before. Published ones carry a publication
            // time 100,000 seconds after creation, about 27.8 hours; the draft's stays null.
            cloud::Map data{
                {"title", titles[i]},
                {"message", std::string("We will improve the sync service between 01:00 and 03:00. "
                                        "Sales recorded meanwhile are kept on the device. #") +
                                std::to_string(i)},
                {"status", std::string(published ? "published" : "draft")},
                {"createdAt", cloud::Timestamp::fromMillisecondsSinceEpoch(1765000000000LL + i * 86400000LL)},
                {"publishedAt", published ? cloud::Value(cloud::Timestamp::fromMillisecondsSinceEpoch(
                                                1765100000000LL + i * 86400000LL))
                                          : cloud::Value()},
            };
            testsupport::await(db.doc("platformAnnouncements/a" + std::to_string(i)).set(data));
        }
        testsupport::await(db.doc("platformMaintenance/status")
                               .set(cloud::Map{{"enabled", true},
                                               {"message", "Payments may be slow this evening while we move servers."},
                                               {"expectedReturnAt",
                                                cloud::Timestamp::fromMillisecondsSinceEpoch(1766100000000LL)}}));
    }

    // Declared before host, so the hosted item is destroyed first, while its window and engine
    // still exist.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, 860);
    QString errors;
    std::unique_ptr<QQuickItem> host;
    if (mode == "panels") {
        // The host loads one view file, so the extra QML supplies a column with both panels; z: 1
        // lifts it above that loaded view.
        host = testsupport::createScreenHost(engine, window, "AnnouncementsPanelView.qml", &errors, R"qml(
            Flickable {
                anchors.fill: parent; anchors.margins: 24; z: 1
                Column {
                    width: parent.width
                    AnnouncementsPanelView { width: parent.width }
                    MaintenanceNoticePanelView { width: parent.width }
                    Label { text: "(the counter tiles follow here)" }
                }
            })qml");
    } else {
        // Every other mode, including "empty" and an unknown word, ends up on the announcements
        // page.
        const QString file = mode == "configuration" ? "PlatformConfigurationScreenView.qml"
                                                     : "PlatformAnnouncementsScreenView.qml";
        host = testsupport::createScreenHost(engine, window, file, &errors);
    }
    if (!host) {
        qWarning() << errors;
        return 1;
    }
    window.show();
    // The panels mode shows its own column; the loaded view stays out of the way.
    if (mode == "panels")
        QTimer::singleShot(0, &app, [&] {
            // Runs once the event loop has started. Opacity 0 stops the drawing without removing
            // the item.
            if (QQuickItem* view = testsupport::hostedView(host.get()))
                view->setOpacity(0);
        });
    // The delay leaves time for the queries and the first frames; the picture shows whatever is
    // drawn by then.
    QTimer::singleShot(1500, &app, [&] {
        window.grabWindow().save(out);
        app.quit();
    });
    return app.exec();
}
