#include "startup.h"

#include <QDebug>
#include <QString>

#include <stdexcept>
#include <utility>

#include "async/async.h"
#include "services/connectivity_service.h"

namespace ostrel {

ReplayTriggers::ReplayTriggers(ConnectivityService& connectivity, Sync sync)
    : m_connectivity(connectivity), m_sync(std::move(sync)) {}

ReplayTriggers::~ReplayTriggers() = default;

void ReplayTriggers::listenForOnline() {
    m_status = m_connectivity.statusStream().listen([this](bool online) {
        if (online)
            replay();
    });
}

void ReplayTriggers::replayIfOnline() {
    if (m_connectivity.isOnline())
        replay();
}

void ReplayTriggers::followSignIns(cloud::Auth& auth) {
    m_auth = auth.authStateChanges([this](std::optional<cloud::User> user) {
        const bool signedIn = user.has_value();
        const std::optional<bool> before = std::exchange(m_signedIn, signedIn);
        // Offline, the next change to online replays anyway.
        if (before.has_value() && !*before && signedIn)
            replayIfOnline();
    });
}

void ReplayTriggers::replay() {
    // The replay handles its own failures; anything that still escapes is only logged.
    async::startDetached(m_sync(), [](std::exception_ptr error) {
        qWarning().noquote() << "Offline replay failed:"
                             << QString::fromStdString(async::describe(error));
    });
}

cloud::App& initializeBackend(cloud::BackendProvider* provider, const cloud::AppOptions& options) {
    cloud::App* app = cloud::App::defaultApp();
    if (!app) {
        if (!provider)
            throw std::runtime_error("The host offers no cloud backend.");
        app = &cloud::App::initializeDefault(options, provider->createServices(options));
    } else if (app->options().apiKey != options.apiKey ||
               app->options().storageBucket != options.storageBucket) {
        throw cloud::Exception(
            cloud::codes::kDuplicateApp,
            "A backend app named \"[DEFAULT]\" already exists with other options.");
    }
    const QString rule(38, QLatin1Char('='));
    qDebug().noquote() << rule;
    qDebug().noquote() << "FIREBASE PROJECT: " + QString::fromStdString(app->options().projectId);
    qDebug().noquote() << "FIREBASE APP ID: " + QString::fromStdString(app->options().appId);
    qDebug().noquote() << "FIREBASE AUTH DOMAIN: " +
                              QString::fromStdString(app->options().authDomain);
    qDebug().noquote() << rule;
    return *app;
}

QCoro::Task<std::unique_ptr<ReplayTriggers>> startUp(StartupEnvironment env) {
    if (!env.connectivity || !env.sync || !env.runRoot)
        throw std::invalid_argument(
            "start-up needs the connectivity service, the replay and the root");

    // Step 1: every later step reaches the host's plugins through the binding.
    if (env.initializeBinding)
        env.initializeBinding();

    // Steps 2 and 3.
    std::shared_ptr<cloud::BackendProvider> provider =
        env.backendProvider ? env.backendProvider() : nullptr;
    cloud::App& app = initializeBackend(provider.get(), env.backendOptions);

    // Step 4. A failed first check must not leave an empty window: the flag stays online.
    ConnectivityService& connectivity = env.connectivity();
    try {
        co_await connectivity.initialize();
    } catch (...) {
        qWarning().noquote() << "CONNECTIVITY CHECK FAILED: " +
                                    QString::fromStdString(
                                        async::describe(std::current_exception()));
    }

    // Step 5. The first check's result never reaches the listener; work left from an earlier
    // run is replayed once the root is up, and again after each sign-in.
    auto triggers = std::make_unique<ReplayTriggers>(connectivity, std::move(env.sync));
    triggers->listenForOnline();
    triggers->followSignIns(app.auth());

    // Step 6, then the replay in the background.
    env.runRoot();
    triggers->replayIfOnline();
    co_return triggers;
}

}  // namespace ostrel
