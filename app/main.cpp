// Entry point of the application library, run by the UI engine once the library is loaded.
#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

#include "async/async.h"
#include "backend_build_options.h"
#include "cloud/app.h"
#include "engine/app_binding.h"
#include "services/connectivity_service.h"
#include "services/offline/offline_sync_service.h"
#include "shell/backend_options.h"
#include "shell/startup.h"
#include "shell/startup_failure.h"
#include "shell/stored_object_access.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace app {

namespace {

// The replay triggers live as long as the application: never destroyed, so that no exit-time
// destructor reaches into services that are already gone. A second start replaces them.
std::unique_ptr<ostrel::ReplayTriggers>& replayTriggers() {
    static auto* triggers = new std::unique_ptr<ostrel::ReplayTriggers>();
    return *triggers;
}

cloud::AppOptions builtInBackendOptions() {
    using namespace ostrel::build;
    return cloud::AppOptions{kBackendApiKey,    kBackendAppId,      kBackendMessagingSenderId,
                             kBackendProjectId, kBackendAuthDomain, kBackendStorageBucket};
}

// Shows `rootQml` in the window. The views lie in feature folders and name one another's types
// through the module's qmldir at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
void runRoot(const QUrl& rootQml) {
    engine::AppBinding& binding = engine::AppBinding::ensureInitialized();
    binding.qmlEngine().addImportPath(QStringLiteral("qrc:/"));
    // Images of stored objects (logos) load on the embedded backend too. Never destroyed: the
    // engine keeps using it to its end.
    static auto* storedObjects = new ostrel::StoredObjectNetworkAccessFactory();
    if (!binding.qmlEngine().networkAccessManagerFactory())
        binding.qmlEngine().setNetworkAccessManagerFactory(storedObjects);
    binding.runApp(rootQml);
}

QCoro::Task<void> syncOfflineWork() {
    co_await ostrel::OfflineSyncService::instance().sync();
}

}  // namespace

QCoro::Task<> main() {
    ostrel::StartupEnvironment env;
    env.initializeBinding = [] { engine::AppBinding::ensureInitialized(); };
    env.backendProvider = [] {
        return engine::AppBinding::ensureInitialized().plugin<cloud::BackendProvider>(
            "backend_core");
    };
    env.backendOptions =
        ostrel::resolveBackendOptions(builtInBackendOptions(), ostrel::backendOptionsFilePath());
    env.connectivity = []() -> ostrel::ConnectivityService& {
        return ostrel::ConnectivityService::instance();
    };
    env.sync = &syncOfflineWork;
    env.runRoot = [] { runRoot(QUrl(QStringLiteral("qrc:/Ostrel/App/shell/OstrelApp.qml"))); };
    auto startup = ostrel::startUp(std::move(env));
    replayTriggers() = co_await std::move(startup);
}

}  // namespace app

namespace {
void start() {
    async::startDetached(app::main(), [](std::exception_ptr error) {
        const QString reason = QString::fromStdString(async::describe(error));
        qCritical().noquote() << "Start-up failed:" << reason;
        // Without a root the window would never appear: show why instead.
        ostrel::StartupFailure::setMessage(reason);
        try {
            app::runRoot(QUrl(QStringLiteral("qrc:/Ostrel/App/shell/StartupFailedPage.qml")));
        } catch (const std::exception& e) {
            qCritical().noquote() << "Start-up failed and no page can say so:" << e.what();
        }
    });
}
}  // namespace

ENGINE_APP_ENTRY_POINT(start)
