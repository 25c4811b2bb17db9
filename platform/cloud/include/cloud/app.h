#pragma once

#include <memory>
#include <string>

#include "cloud/auth.h"
#include "cloud/backend.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"
#include "cloud/storage.h"

namespace cloud {

// The six deployment options of a backend app. The embedded backend needs none of them.
struct AppOptions {
    std::string apiKey;
    std::string appId;
    std::string messagingSenderId;
    std::string projectId;
    std::string authDomain;
    std::string storageBucket;
    bool operator==(const AppOptions&) const = default;
};

// What the host side offers: creates the services of an app from its options.
class BackendProvider {
public:
    virtual ~BackendProvider() = default;
    virtual BackendServices createServices(const AppOptions& options) = 0;
};

// A backend app: its options and its services. The default app lives in this library,
// so a second start of the application code in the same process finds it again.
class App {
public:
    App(AppOptions options, BackendServices services);

    static constexpr const char* kDefaultName = "[DEFAULT]";
    // The default app, or nullptr when none was initialised.
    static App* defaultApp();
    // Creates the default app; fails with "duplicate-app" when one exists already.
    static App& initializeDefault(AppOptions options, BackendServices services);
    // Drops the default app (tests only).
    static void resetDefault();

    const std::string& name() const { return m_name; }
    const AppOptions& options() const { return m_options; }
    Firestore& firestore() { return m_firestore; }
    Auth& auth() { return m_auth; }
    Storage& storage() { return m_storage; }
    Functions& functions() { return m_functions; }
    const BackendServices& services() const { return m_services; }

private:
    std::string m_name = kDefaultName;
    AppOptions m_options;
    BackendServices m_services;
    Firestore m_firestore;
    Auth m_auth;
    Storage m_storage;
    Functions m_functions;
};

}  // namespace cloud
