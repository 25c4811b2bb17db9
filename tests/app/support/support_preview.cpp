// Shows the support pages over seeded requests for a look (not a test): run under xvfb-run.
// Arguments: [company|platform|empty-company|empty-platform] [list|create|details] [width]
// [height] [out.png]; with an output file the window is saved there and the program ends.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "support/await.h"
#include "support/platform_support_screen.h"
#include "support/screen_view_host.h"
#include "support/support_screen.h"

// Builds the backend, one account and its data first, then hosts the chosen page and drives it as
// a user would. Every backend call is awaited in turn, so the page starts on complete data.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QString mode = argc > 1 ? argv[1] : "company";
    const QString show = argc > 2 ? argv[2] : "list";
    // Qt's toInt() gives 0 for text that is not a number, so the defaults apply only when the
    // argument is left out.
    const int width = argc > 3 ? QString(argv[3]).toInt() : 1280;
    const int height = argc > 4 ? QString(argv[4]).toInt() : 800;
    const QString out = argc > 5 ? argv[5] : QString();
    // Matches both "platform" and "empty-platform"; every other mode shows the company's page.
    const bool platform = mode.endsWith("platform");

    cloud::embedded::EmbeddedOptions options;
    // A throwaway account needs no costly password hash, and the window opens sooner.
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // Nothing below hands a service to the hosted page, so the default app has to be in place
    // before the page is created.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("ada@example.com", "secret123"))
            .uid();
    // The profile names c1, the same company the page is given further down. A different one would
    // get the list refused with a company mismatch.
    testsupport::await(db.doc("users/" + uid).set(cloud::Map{{"companyId", "c1"}}));
    if (platform)
        backend->markPlatformOwner(uid);
    auto put = [&](const std::string& path, cloud::Map data) {
        testsupport::await(db.doc(path).set(std::move(data)));
    };
    const auto at = [](int m) {
        return cloud::Timestamp::fromMillisecondsSinceEpoch(1772700000000LL + m * 60000LL);
    };
    // The empty modes keep the account and its rights but store no requests, which leads to the
    // empty list instead of an error.
    if (!mode.startsWith("empty")) {
        // The creation times run against the ids: r2 at minute 40, r3 at 5 and r1 at 1, so a
        // newest-first list reads r2, r3, r1. Only r1 gets replies, which is why the details view
        // opens that one.
        put("supportRequests/r1",
            {{"id", "r1"}, {"companyId", "c1"}, {"companyName", "Mama Put Foods"},
             {"userName", "Ada Obi"}, {"userEmail", "ada@example.com"},
             {"subject", "Receipt printer stops after two sales"},
             {"message", "Since this morning the Bluetooth printer prints the first two receipts "
                         "and then stays silent until the app is restarted. We have tried a new "
                         "roll of paper and a second printer with the same result."},
             {"status", "in_progress"}, {"createdAt", at(1)}});
        put("supportRequests/r2",
            {{"id", "r2"}, {"companyId", "c1"}, {"companyName", "Mama Put Foods"},
             {"userEmail", "tunde@example.com"}, {"subject", "Add a second branch"},
             {"message", "How do we move stock between branches?"}, {"status", "open"},
             {"createdAt", at(40)}});
        // Covers the awkward values: a company name of blanks, no user fields, and markup in the
        // message that should be seen as plain characters.
        put("supportRequests/r3",
            {{"id", "r3"}, {"companyId", "c1"}, {"companyName", "  "},
             {"subject", "Invoice numbering"}, {"message", "<b>Numbers</b> skip after 99."},
             {"status", "closed"}, {"createdAt", at(5)}});
        put("supportRequests/r1/messages/m1",
            {{"id", "m1"}, {"senderName", "OSTREL DEDIDO DORA"}, {"senderRole", "platform_owner"},
             {"message", "Thanks, Ada. Which printer model is it?"}, {"createdAt", at(10)}});
        put("supportRequests/r1/messages/m2",
            {{"id", "m2"}, {"senderName", "Dora Support"}, {"senderRole", "platform_owner"},
             {"message", "A fix is on its way in the next update."}, {"createdAt", at(20)}});
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, height);
    QString errors;
    // The two pages are different QML files with different screen classes, so each later access to
    // the screen has to pick its type by `platform` again.
    auto host = testsupport::createScreenHost(
        engine, window, platform ? "PlatformSupportScreenView.qml" : "SupportScreenView.qml",
        &errors);
    if (!host) {
        qWarning() << errors;
        return 1;
    }
    window.show();
    QQuickItem* view = testsupport::hostedView(host.get());
    // Only the company page is bound to one company; the platform page lists them all and takes no
    // id.
    if (!platform) {
        view->setProperty("companyId", "c1");
        view->setProperty("companyName", "Mama Put Foods");
    }
    // The cards are filled once the list has loaded. Looking for r1 earlier would find nothing and
    // leave the details closed.
    testsupport::waitUntil([&] {
        const QString state =
            platform ? testsupport::hostedScreen<ostrel::PlatformOwnerSupportScreen>(host.get())
                           ->listState()
                     : testsupport::hostedScreen<ostrel::CompanySupportScreen>(host.get())
                           ->listState();
        return state != "waiting";
    });
    if (show == "create") {
        QMetaObject::invokeMethod(view, "newRequest");
    } else if (show == "details") {
        const QVariantList cards =
            platform ? testsupport::hostedScreen<ostrel::PlatformOwnerSupportScreen>(host.get())
                           ->cards()
                     : testsupport::hostedScreen<ostrel::CompanySupportScreen>(host.get())->cards();
        // The card goes in as a QVariant because a QML function with untyped parameters is invoked
        // with QVariant arguments. In the empty modes no card matches and the list stays in view.
        for (const QVariant& card : cards) {
            if (card.toMap()["id"] == "r1")
                QMetaObject::invokeMethod(view, "openRequest", Q_ARG(QVariant, card));
        }
    }
    if (out.isEmpty())
        return app.exec();
    // Events run for 1.2 seconds so that opening animations can end and the last frame is drawn
    // before the window is grabbed.
    testsupport::drainEvents(std::chrono::milliseconds(1200));
    window.grabWindow().save(out);
    return 0;
}
