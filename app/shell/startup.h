#pragma once

// The steps of start-up, apart from the engine and the window so that tests can drive them:
// the binding, the backend's default app with its diagnostic lines, the connectivity service,
// the triggers of the offline replay, and the root.

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/broadcast.h"
#include "cloud/app.h"

namespace ostrel {

class ConnectivityService;

// Starts the offline replay when work recorded offline can be submitted: on every change of
// the connectivity status to online, once at start-up when online, and after every sign-in
// while online. The replay itself ignores a call while one is running. Lives as long as the
// application; destroying it stops every trigger.
class ReplayTriggers {
public:
    using Sync = std::function<QCoro::Task<void>()>;

    ReplayTriggers(ConnectivityService& connectivity, Sync sync);
    ~ReplayTriggers();
    ReplayTriggers(const ReplayTriggers&) = delete;
    ReplayTriggers& operator=(const ReplayTriggers&) = delete;

    // Every later event "online" of the status stream starts one replay.
    void listenForOnline();
    // One replay now when the flag says online.
    void replayIfOnline();
    // A change from no account to a signed-in one starts one replay while online. The state
    // reported first is only taken note of.
    void followSignIns(cloud::Auth& auth);

    bool listening() const { return m_status.active(); }

private:
    void replay();

    ConnectivityService& m_connectivity;
    Sync m_sync;
    async::Subscription m_status;
    cloud::AuthStateRegistration m_auth;
    std::optional<bool> m_signedIn;
};

struct StartupEnvironment {
    // Step 1: the UI toolkit's binding to the engine.
    std::function<void()> initializeBinding;
    // Where the default app's services come from (asked in step 2; null fails start-up).
    std::function<std::shared_ptr<cloud::BackendProvider>()> backendProvider;
    cloud::AppOptions backendOptions;
    // The connectivity service, taken in step 4.
    std::function<ConnectivityService&()> connectivity;
    // One run of the offline replay.
    ReplayTriggers::Sync sync;
    // Step 6: shows the root.
    std::function<void()> runRoot;
};

// Steps 2 and 3: the default app with `options`, created through `provider` unless one exists.
// An existing one is reused when its API key and storage bucket are the given ones, and fails
// with "duplicate-app" otherwise. Writes the project id, application id and authentication
// domain between two rules (never the API key or the bucket).
cloud::App& initializeBackend(cloud::BackendProvider* provider, const cloud::AppOptions& options);

// Runs start-up in its fixed order. A failure of steps 1 to 3 ends it with that error before
// anything else runs; a failed first connectivity check is logged and start-up goes on (the
// flag stays online). Returns the replay triggers, which must live as long as the application.
[[nodiscard]] QCoro::Task<std::unique_ptr<ReplayTriggers>> startUp(StartupEnvironment env);

}  // namespace ostrel
