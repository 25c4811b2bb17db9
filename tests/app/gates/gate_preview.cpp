// Shows one page of the gate chain in a themed window, for a look at it:
//   xvfb-run -a -s "-screen 0 1600x900x24" gate_preview
//            --page progress|recovery|confirm|error|success
//            [--width N] [--height N] [--dark] [--grab out.png] [--quit-after-ms N]
//            [--real-screens]   (the module's screens instead of stand-ins)
// Pages "signedout" and "owner" show the sign-in screen and a new owner's onboarding.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "gate_view_host.h"
#include "services/account_creation_tracker.h"

namespace {

// The root's theming around the chain.
const char* kThemedPage = R"(
Page {
    anchors.fill: parent
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface
    Binding { target: AppTheme; property: "dark"; value: DARK }
    %1
})";

// Blocks until the task has finished, giving it ten seconds. main() needs the results of its
// sign-up and seeding in plain order, before app.exec() starts the event loop.
template <typename T>
T wait(QCoro::Task<T> task) {
    return async::waitFor(std::move(task), std::chrono::seconds(10));
}

// Returns only once the write is done, so a document seeded here is already in the backend when
// the chain is created and starts reading.
void put(cloud::Firestore& db, const std::string& path, cloud::Map data) {
    wait(db.doc(path).set(std::move(data)));
}

}  // namespace

// Seeds the backend for the chosen page, builds the chain over it and lets timers do the rest. The
// page is never selected directly: the chain arrives at it because of the sign-in state and the
// documents written here.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The style has to be set before the engine loads its first Controls type, because later
    // changes have no effect.
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Gives the word after `name`, or the fallback when the name is absent or is the last
    // argument. A trailing "--grab" therefore yields the empty path, and no picture is saved.
    auto option = [&](const QString& name, const QString& fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString page = option("--page", "recovery");
    const int width = option("--width", "1280").toInt();
    const int height = option("--height", "720").toInt();
    const bool dark = args.contains("--dark");
    const QString grabPath = option("--grab", "");
    const int quitAfter = option("--quit-after-ms", "3000").toInt();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    // The default app must exist before the chain does, since the views take their handles from
    // it. db and auth below use the same services, so the views see what is seeded through them.
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Firestore db(backend->services().documents);
    cloud::Auth auth(backend->services().auth);
    const std::string email = "ada@example.com";
    // Creating the account also signs it in. Page "signedout" has to undo that, while "owner"
    // needs no seeding: a signed-in account without documents is what leads to the onboarding.
    const std::string uid = wait(auth.createUserWithEmailAndPassword(email, "secret123")).uid();

    auto& tracker = ostrel::AccountCreationTracker::instance();
    if (page == "signedout") {
        wait(auth.signOut());
    } else if (page == "progress") {
        tracker.begin();  // the chain waits for this "account creation" until the end
    } else if (page == "recovery" || page == "confirm") {
        // 36 hours in microseconds: 36 * 3600 * 1000 * 1000 = 129,600,000,000. That does not fit
        // in 32 bits, hence the int64_t on the first factor.
        const int64_t ahead = int64_t{36} * 3600 * 1000 * 1000;
        put(db, "users/" + uid,
            {{"companyId", uid}, {"role", "owner"}, {"accountStatus", "deletion_pending"},
             {"deletionScheduledAt", cloud::Timestamp{cloud::Timestamp::now().micros + ahead}}});
    } else if (page == "error") {
        // No member document "gone" is written, so the membership check fails and the error page
        // comes up.
        put(db, "users/" + uid, {{"companyId", "c1"}, {"role", "staff"}, {"memberId", "gone"}});
    } else if (page == "success") {
        // The member is already active for this uid while the invitation is still pending. That
        // combination ends on the success page; a member still pending would go straight to the
        // dashboard.
        put(db, "companies/c1/members/m1",
            {{"userId", uid}, {"email", email}, {"role", "manager"}, {"status", "active"}});
        put(db, "invitations/i1", {{"companyId", "c1"}, {"memberId", "m1"}, {"email", email},
                                   {"role", "manager"}, {"status", "pending"}});
    }

    gatetest::StubScreens stubs;
    QQmlEngine engine;
    // Only the upper-case word is replaced, as the match is case-sensitive; Material.Dark and
    // AppTheme.dark stay. The "%1" is left for chainQml() to fill with the chain.
    QString wrapper = QString::fromUtf8(kThemedPage).replace("DARK", dark ? "true" : "false");
    QString errors;
    std::unique_ptr<QQuickItem> host =
        gatetest::createChain(engine, gatetest::chainQml(args.contains("--real-screens") ? nullptr : &stubs, width,
                                              height, wrapper), &errors);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    QQuickWindow window;
    // Sets the visual parent only; `host` still owns the item.
    host->setParentItem(window.contentItem());
    window.resize(width, height);
    window.show();

    // The confirmation dialog over the recovery page.
    if (page == "confirm") {
        // The timers share out the run: with the default 3000 ms the click comes at 1000, the
        // picture at 2000 and the end at 3000.
        QTimer::singleShot(quitAfter / 3, [&] {
            // A std::function because the lambda calls itself by name to walk the item tree.
            std::function<void(QQuickItem*)> click = [&](QQuickItem* item) {
                if (item->objectName() == "cancelDeletionButton")
                    QMetaObject::invokeMethod(item, "clicked");
                for (auto* child : item->childItems())
                    click(child);
            };
            click(window.contentItem());
        });
    }
    if (!grabPath.isEmpty()) {
        QTimer::singleShot(quitAfter * 2 / 3, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
        });
    }
    QTimer::singleShot(quitAfter, &app, &QGuiApplication::quit);
    const int rc = app.exec();
    // The chain goes first, so none of its gates is left to react when the pretended account
    // creation ends or to use the default app after its reset.
    host.reset();
    if (tracker.busy())
        tracker.end();
    cloud::App::resetDefault();
    return rc;
}
