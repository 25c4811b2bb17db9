// Shows the settings page and its dialogs for a look (not a test), in the light and the dark
// theme at two widths: settings_preview <out-dir> under xvfb-run.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <prefs/preferences.h>

#include "settings_view_host.h"
#include "support/await.h"

// Takes five pictures for each of two themes and two widths, 20 files in all, from one owner
// account of company c1. Ends with 1 at the first page that cannot be created.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Qt Quick Controls reads the style when its QML is first loaded, so it must be set before an
    // engine loads the page.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The directory must exist already, since saving an image does not create it.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir dir;
    auto store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    // The screen host is handed no services, so the preferences and the default app are installed
    // before the first page is created.
    prefs::Preferences::setInstanceForTesting(store);
    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    cloud::Auth auth(backend->services().auth);
    const std::string uid =
        testsupport::await(auth.createUserWithEmailAndPassword("ada@example.com", "secret123")).uid();
    cloud::Firestore db(backend->services().documents);
    testsupport::await(db.doc("users/" + uid).set(cloud::Map{{"role", "owner"}, {"companyId", "c1"}}));
    testsupport::await(db.doc("companies/c1").set(cloud::Map{{"name", "Ada Stores"}, {"phone", "0801 234 5678"}}));

    for (bool dark : {false, true}) {
        // Engine, window and host are declared in this order so that they are destroyed in
        // reverse: the page goes before the window and the engine it lives in.
        QQmlEngine engine;
        for (int width : {600, 1280}) {
            QQuickWindow window;
            window.resize(width, 860);
            QString errors;
            auto host = testsupport::createScreenHost(
                engine, window, QStringLiteral("SettingsScreenView.qml"), &errors,
                QStringLiteral("Component.onCompleted: AppTheme.dark = %1").arg(dark ? "true" : "false"));
            if (!host) {
                qWarning().noquote() << errors;
                return 1;
            }
            window.show();
            auto* screen = settingstest::screenOf(host.get());
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light").arg(width);
            auto shot = [&](const char* name) {
                // Runs the event loop for 400 ms so that a dialog which has just opened or closed
                // is drawn before the grab. A file is then named like settings_dark_600_page.png.
                testsupport::drainEvents(std::chrono::milliseconds(400));
                window.grabWindow().save(out + "/settings_" + tag + "_" + name + ".png");
            };
            shot("page");
            screen->_showBusinessInformation();
            // The dialog opens only after its values were loaded, so the picture has to wait for
            // the open flag. The appearance dialog below needs no such wait.
            testsupport::waitUntil([&] { return screen->businessDialog()["open"].toBool(); });
            shot("business");
            screen->closeBusinessInformation();
            screen->_showThemeSettings();
            shot("appearance");
            screen->closeThemeSettings();
            screen->_showLowStockSettings();
            testsupport::waitUntil([&] { return screen->lowStockDialog()["open"].toBool(); });
            shot("lowstock");
            screen->closeLowStockSettings();
            screen->_showDataManagement();
            testsupport::waitUntil([&] { return screen->dataDialogOpen(); });
            shot("data");
            screen->closeDataManagement();
        }
    }
    // Comes after the loops, when the pages and engines are already gone.
    cloud::App::resetDefault();
    return 0;
}
