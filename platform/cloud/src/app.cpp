/*
 * Holds the process-wide default App in one static slot. initializeDefault fills it once with
 * checked services, defaultApp returns null while it is empty, and resetDefault empties it so that
 * another App can be set up.
 */
#include "cloud/app.h"

#include <memory>

namespace cloud {

namespace {
std::unique_ptr<App>& defaultSlot() {
    static std::unique_ptr<App> app;
    return app;
}
}  // namespace

App::App(AppOptions options, BackendServices services)
    : m_options(std::move(options)),
      m_services(std::move(services)),
      m_firestore(m_services.documents),
      m_auth(m_services.auth),
      m_storage(m_services.storage),
      m_functions(m_services.functions) {}

App* App::defaultApp() {
    return defaultSlot().get();
}

App& App::initializeDefault(AppOptions options, BackendServices services) {
    auto& slot = defaultSlot();
    if (slot) {
        throw Exception(codes::kDuplicateApp,
                        "A backend app named \"[DEFAULT]\" already exists with other options.");
    }
    // A missing functions service is accepted here, unlike the other three.
    if (!services.documents || !services.auth || !services.storage)
        throw Exception(codes::kInvalidArgument,
                        "The backend offers no documents, authentication or storage service.");
    slot = std::make_unique<App>(std::move(options), std::move(services));
    return *slot;
}

// Destroys the App, so pointers and references obtained from it become invalid.
void App::resetDefault() {
    defaultSlot().reset();
}

}  // namespace cloud
