#include "plugins.h"

#include "engine/engine.h"

// Without the Qt platform libraries (the Win32 stand-in engine's build) every plugin gets its
// registrar in the same order and publishes nothing.
#if OSTREL_HOST_PLATFORM_PLUGINS
#include <QDebug>

#include <memory>

#include "bluetooth/qt_printer_plugin.h"
#include "cloud/app.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/rest/rest_backend.h"
#include "connectivity/system_monitor.h"
#include "picker/file_dialog_picker.h"
#include "printing/system_printing.h"
#define OSTREL_PLUGIN_ENTRY(function) function
#else
#define OSTREL_PLUGIN_ENTRY(function) nullptr
#endif

namespace {

#if OSTREL_HOST_PLATFORM_PLUGINS

// The application's backend start-up asks this provider for the default app's services: the
// REST backend when the options or the settings name a project or an emulator, the embedded
// one otherwise.
void registerBackendCore(engine::PluginRegistrar& registrar) {
    cloud::embedded::EmbeddedOptions options;
    options.databasePath = cloud::embedded::defaultDatabasePath();
    // The program's requests obey the same access rules as on a cloud project.
    options.accessRules = true;
    QString settingsFile;
    try {
        settingsFile = cloud::rest::RestSettings::defaultSettingsFile();
    } catch (const std::exception& e) {
        qWarning().noquote() << "No backend settings file can be read:" << e.what();
    }
    registrar.publish<cloud::BackendProvider>(std::make_shared<cloud::rest::ConfiguredProvider>(
        std::move(options), std::move(settingsFile)));
}

// The application follows the machine's network connections through this monitor.
void registerConnectivity(engine::PluginRegistrar& registrar) {
    registrar.publish<connectivity::Monitor>(connectivity::createSystemMonitor());
}

// The application asks this picker for images (the onboarding and settings logos).
void registerFileSelection(engine::PluginRegistrar& registrar) {
    registrar.publish<picker::ImagePicker>(picker::createFileDialogPicker());
}

// The invoice screen prints through the system print dialog and fetches the document fonts here.
void registerPdfPrinting(engine::PluginRegistrar& registrar) {
    registrar.publish<printing::Printing>(printing::createSystemPrinting());
}

// Shared invoices go to the desktop's share sheet stand-in (save, then open).
void registerSharing(engine::PluginRegistrar& registrar) {
    registrar.publish<printing::ShareSheet>(printing::createDesktopShareSheet());
}

// Printers are found and connected on Qt Bluetooth; the thermal printer and the Bluetooth Low
// Energy registrars offer the same plugin, so that one discovery serves both.
std::shared_ptr<bluetooth::PrinterPlugin> printerPlugin() {
    static const std::shared_ptr<bluetooth::PrinterPlugin> plugin =
        bluetooth::createQtPrinterPlugin();
    return plugin;
}

void registerThermalPrinter(engine::PluginRegistrar& registrar) {
    registrar.publish<bluetooth::PrinterPlugin>(printerPlugin());
}

void registerBluetoothLe(engine::PluginRegistrar& registrar) {
    registrar.publish<bluetooth::PrinterPlugin>(printerPlugin());
}

#endif

struct Plugin {
    const char* registrationName;
    void (*registerWith)(engine::PluginRegistrar&);  // null: the plugin offers nothing yet
};

// The plugins in their fixed registration order.
constexpr Plugin kPlugins[] = {
    {"documents", nullptr},
    {"connectivity", OSTREL_PLUGIN_ENTRY(registerConnectivity)},
    {"file_selection", OSTREL_PLUGIN_ENTRY(registerFileSelection)},
    {"auth", nullptr},
    {"backend_core", OSTREL_PLUGIN_ENTRY(registerBackendCore)},
    {"storage", nullptr},
    {"thermal_printer", OSTREL_PLUGIN_ENTRY(registerThermalPrinter)},
    {"pdf_printing", OSTREL_PLUGIN_ENTRY(registerPdfPrinting)},
    {"sharing", OSTREL_PLUGIN_ENTRY(registerSharing)},
    {"bluetooth_le", OSTREL_PLUGIN_ENTRY(registerBluetoothLe)},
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
