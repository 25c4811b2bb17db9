// Entry point of the application library, run by the UI engine once the library is loaded.
#include <QtQml/qqmlextensionplugin.h>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "async/async.h"
#include "cloud/app.h"
#include "engine/app_binding.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace app {

namespace {

// Connects the process to the cloud backend's default app. A default app that already
// exists (the application code started again in a running program) is reused when its API
// key and storage bucket are the configured ones.
void initializeBackend(engine::AppBinding& binding, const cloud::AppOptions& options) {
    auto provider = binding.plugin<cloud::BackendProvider>("backend_core");
    if (!provider) throw std::runtime_error("The host offers no cloud backend.");
    cloud::App* app = cloud::App::defaultApp();
    if (!app) {
        app = &cloud::App::initializeDefault(options, provider->createServices(options));
    } else if (app->options().apiKey != options.apiKey || app->options().storageBucket != options.storageBucket) {
        throw cloud::Exception(cloud::codes::kDuplicateApp,
                               "A backend app named \"[DEFAULT]\" already exists with other options.");
    }
    const QString rule(38, QLatin1Char('='));
    qDebug().noquote() << rule;
    qDebug().noquote() << "FIREBASE PROJECT: " + QString::fromStdString(app->options().projectId);
    qDebug().noquote() << "FIREBASE APP ID: " + QString::fromStdString(app->options().appId);
    qDebug().noquote() << "FIREBASE AUTH DOMAIN: " + QString::fromStdString(app->options().authDomain);
    qDebug().noquote() << rule;
}

}  // namespace

QCoro::Task<> main() {
    // The binding first: every later step reaches the host's plugins through it.
    engine::AppBinding& binding = engine::AppBinding::ensureInitialized();

    // The embedded backend needs no deployment options.
    initializeBackend(binding, cloud::AppOptions{});

    // The connectivity service and the replay trigger come here, before the root.

    binding.runApp(QUrl(QStringLiteral("qrc:/Ostrel/App/OstrelApp.qml")));
    co_return;
}

}  // namespace app

namespace {
void start() {
    async::startDetached(app::main(), [](std::exception_ptr error) {
        qCritical().noquote() << "Start-up failed:"
                              << QString::fromStdString(async::describe(error));
    });
}
}  // namespace

ENGINE_APP_ENTRY_POINT(start)
