// Shows one dialog of the account deletion request for a look (not a test): run under
// xvfb-run. Arguments: the dialog (warning, verify, choice, transfer, closure, scheduled,
// noAdmin, closureRefused), the window width, "dark", a PNG path to save the window to and quit,
// and the window height.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "settings/account_deletion_request_screen.h"
#include "support/await.h"
#include "support/screen_view_host.h"

// Builds an in-memory backend, seeds an owner and, unless noAdmin is asked for, three admins, then
// hosts the real view in a window and walks its screen object forward to the wanted dialog. The
// default app, db and auth share that backend's services, so the seeding has to finish before the
// first request is made. From there each answer is given only once the dialog it belongs to is
// open. The run ends with a saved picture when a path was given, and otherwise stays in the event
// loop.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QString dialog = argc > 1 ? argv[1] : "warning";
    const int width = argc > 2 ? QString(argv[2]).toInt() : 1280;
    const bool dark = argc > 3 && QString(argv[3]) == "dark";
    const QString shot = argc > 4 ? argv[4] : QString();
    const int height = argc > 5 ? QString(argv[5]).toInt() : 800;

    cloud::embedded::EmbeddedOptions options;
    // The minimal hash cost keeps account creation and the later password check quick; the
    // accounts live only in this process.
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("ada@example.com", "secret123"))
            .uid();
    testsupport::await(db.doc("users/" + uid).set(cloud::Map{{"companyId", uid}, {"role", "owner"}}));
    // The noAdmin dialog is reached by leaving the admins out: the same Transfer choice then finds
    // nobody to offer.
    if (dialog != "noAdmin") {
        // The empty second name shows how the list presents an admin who has only an address.
        const char* names[] = {"Kemi Adeyemi", "", "Musa Bello"};
        for (int i = 0; i < 3; ++i)
            testsupport::await(db.doc("companies/" + uid + "/members/m" + std::to_string(i))
                                   .set(cloud::Map{{"userId", "u" + std::to_string(i)},
                                                   {"name", names[i]},
                                                   {"email", "admin" + std::to_string(i) + "@example.com"},
                                                   {"role", "admin"},
                                                   {"status", "active"}}));
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(width, height);
    QString errors;
    auto host = testsupport::createScreenHost(engine, window,
                                              QStringLiteral("AccountDeletionRequestView.qml"),
                                              &errors,
        QStringLiteral("Label { anchors.centerIn: parent; text: \"Settings page\" }\n") +
            (dark ? QStringLiteral("Component.onCompleted: AppTheme.dark = true") : QString()));
    if (!host) {
        qWarning().noquote() << errors;
        return 1;
    }
    window.show();
    auto* screen = testsupport::hostedScreen<ostrel::AccountDeletionRequestScreen>(host.get());
    // The steps finish asynchronously, so this runs the event loop until the named dialog is open.
    // Answering earlier would be lost, since the screen ignores an answer meant for another
    // dialog.
    auto reach = [&](const char* name) {
        testsupport::waitUntil([&] { return screen->dialog() == name; });
    };
    screen->requestAccountDeletion();
    reach("warning");
    // Each nested level goes one dialog further. A name that matches none of the branches, such as
    // "choice", ends at the three-way choice.
    if (dialog != "warning") {
        screen->answerWarning(true);
        reach("verify");
        if (dialog != "verify") {
            screen->verifyPassword("secret123");
            reach("choice");
            if (dialog == "transfer" || dialog == "noAdmin") {
                screen->chooseAction(ostrel::AccountDeletionRequestScreen::Transfer);
                reach(dialog == "transfer" ? "transfer" : "noAdmin");
            } else if (dialog.startsWith("closure") || dialog == "scheduled") {
                screen->chooseAction(ostrel::AccountDeletionRequestScreen::Close);
                reach("closure");
                // The lower-case text is refused and the closure dialog stays open with its
                // message, so there is no new dialog to wait for.
                if (dialog == "closureRefused")
                    screen->scheduleClosure(0, "", "delete business");
                if (dialog == "scheduled") {
                    screen->scheduleClosure(0, "", "DELETE BUSINESS");
                    reach("scheduled");
                }
            }
        }
    }
    if (!shot.isEmpty()) {
        // Processes events for 600 ms before the grab, so that the dialog has been painted and its
        // opening transition has had time to run.
        testsupport::drainEvents(std::chrono::milliseconds(600));
        window.grabWindow().save(shot);
        return 0;
    }
    return app.exec();
}
