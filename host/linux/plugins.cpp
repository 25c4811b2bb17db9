#include "plugins.h"

#include <memory>

#include "cloud/app.h"
#include "cloud/embedded/embedded_backend.h"
#include "engine/engine.h"

namespace {

// The application's backend start-up asks this provider for the default app's services.
void registerBackendCore(engine::PluginRegistrar& registrar) {
    cloud::embedded::EmbeddedOptions options;
    options.databasePath = cloud::embedded::defaultDatabasePath();
    registrar.publish<cloud::BackendProvider>(
        std::make_shared<cloud::embedded::EmbeddedProvider>(std::move(options)));
}

struct Plugin {
    const char* registrationName;
    void (*registerWith)(engine::PluginRegistrar&);  // null: the plugin offers nothing yet
};

// The plugins in their fixed registration order.
constexpr Plugin kPlugins[] = {
    {"documents", nullptr},
    {"connectivity", nullptr},
    {"file_selection", nullptr},
    {"auth", nullptr},
    {"backend_core", registerBackendCore},
    {"storage", nullptr},
    {"thermal_printer", nullptr},
    {"pdf_printing", nullptr},
    {"sharing", nullptr},
    {"bluetooth_le", nullptr},
    {"url_launcher", nullptr},
};

}  // namespace

void RegisterAllPlugins(engine::UiEngine* engine) {
    for (const Plugin& plugin : kPlugins) {
        engine::PluginRegistrar* registrar = engine->GetRegistrarForPlugin(plugin.registrationName);
        if (plugin.registerWith)
            plugin.registerWith(*registrar);
    }
}
