/*
 * Finds Bluetooth Low Energy printers, connects to one and remembers its address and name in the
 * local preferences so that it can be found again later. Discovery events pass through one
 * subscription into m_foundPrinters, which reconnectSavedPrinter reads after a timed scan. The
 * service has to be owned by a shared_ptr, because several coroutines call shared_from_this to
 * stay alive while suspended. Connecting and reconnecting report failures as a plain result and a
 * log line, while scanning and the preference calls let exceptions through.
 */
#include "services/bluetooth_printer_service.h"

#include <QDebug>
#include <QString>

#include <stdexcept>
#include <utility>

#include <async/async.h>
#include <bluetooth/qt_printer_plugin.h>

#include "engine/app_binding.h"
#include "services/local_preferences.h"

namespace ostrel {
namespace {

// Holds the one shared service, empty until instance() fills it. It returns a reference so that
// the testing functions can replace or clear the same slot.
std::shared_ptr<BluetoothPrinterService>& sharedInstance() {
    static std::shared_ptr<BluetoothPrinterService> service;
    return service;
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// A printer without a name, or with a name of only spaces, is left out, as is one of another
// connection kind.
bool offered(const BluetoothPrinter& printer) {
    return printer.kind == bluetooth::ConnectionKind::bluetoothLowEnergy && printer.name &&
           !trimmed(*printer.name).empty();
}

// Never returns null from its own fallbacks: without an engine or a registered plugin it hands
// back an unavailable plugin carrying the reason, so the service can still be constructed.
std::shared_ptr<bluetooth::PrinterPlugin> hostPlugin() {
    try {
        if (auto plugin = engine::AppBinding::ensureInitialized().plugin<bluetooth::PrinterPlugin>(
                "thermal_printer"))
            return plugin;
        return bluetooth::createUnavailablePrinterPlugin(
            "This computer offers no Bluetooth printer support.");
    } catch (const std::logic_error&) {
        return bluetooth::createUnavailablePrinterPlugin("No UI engine is running.");
    }
}

}  // namespace

// The plugin is chosen on the first call and kept with the service, so the UI engine has to be
// running by then for the real one to be found.
std::shared_ptr<BluetoothPrinterService> BluetoothPrinterService::instance() {
    auto& service = sharedInstance();
    if (!service)
        service = std::make_shared<BluetoothPrinterService>(
            hostPlugin(), LocalPreferences::shared(), async::SystemClock::shared());
    return service;
}

void BluetoothPrinterService::setInstanceForTesting(
    std::shared_ptr<BluetoothPrinterService> service) {
    sharedInstance() = std::move(service);
}

void BluetoothPrinterService::resetForTesting() {
    sharedInstance().reset();
}

BluetoothPrinterService::BluetoothPrinterService(std::shared_ptr<bluetooth::PrinterPlugin> plugin,
                                                 std::shared_ptr<LocalPreferences> preferences,
                                                 std::shared_ptr<async::Clock> clock)
    : m_plugin(std::move(plugin)),
      m_preferences(std::move(preferences)),
      m_clock(std::move(clock)) {
    // The members are tested, not the parameters, which have already been moved from and would be
    // null here.
    if (!m_plugin || !m_preferences || !m_clock)
        throw std::invalid_argument(
            "BluetoothPrinterService needs a plugin, preferences and a clock.");
}

BluetoothPrinterService::~BluetoothPrinterService() = default;

QCoro::Task<void> BluetoothPrinterService::startScan(ScanCallback callback) {
    auto self = shared_from_this();
    // Cancelling is immediate: no event of the old subscription is delivered after this.
    m_deviceSubscription.reset();
    // The subscription belongs to the service, so a strong pointer in its callback would form a
    // cycle and keep both alive forever.
    std::weak_ptr<BluetoothPrinterService> weak = self;
    // Listening starts before discovery does, so printers reported right at the start are not
    // missed.
    m_deviceSubscription.emplace(m_plugin->discoveredPrinters().listen(
        [weak, callback = std::move(callback)](const bluetooth::Printers& printers) {
            if (auto service = weak.lock())
                service->onDiscovery(printers, callback);
        }));
    auto plugin = m_plugin;
    auto starting = plugin->startDiscovery();
    co_await std::move(starting);
}

void BluetoothPrinterService::onDiscovery(const bluetooth::Printers& printers,
                                          const ScanCallback& callback) {
    std::vector<BluetoothPrinter> kept;
    for (const BluetoothPrinter& printer : printers) {
        if (offered(printer))
            kept.push_back(printer);
    }
    // Each event replaces the whole list instead of adding to it, so a printer absent from the
    // latest event is gone from m_foundPrinters too.
    m_foundPrinters = std::move(kept);
    if (callback)
        callback(m_foundPrinters);
}

// Events can still arrive while the plugin is stopping, since the subscription is dropped
// afterwards. A failure is held back until then and rethrown to the caller.
QCoro::Task<void> BluetoothPrinterService::stopScan() {
    auto self = shared_from_this();
    auto plugin = m_plugin;
    // The subscription ends even when stopping fails.
    std::exception_ptr failure;
    try {
        auto stopping = plugin->stopDiscovery();
        co_await std::move(stopping);
    } catch (...) {
        failure = std::current_exception();
    }
    m_deviceSubscription.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// True means both connected and saved. False covers a refused connection, an exception and also a
// save that failed after the connection succeeded.
QCoro::Task<bool> BluetoothPrinterService::connectAndRemember(BluetoothPrinter printer) {
    auto self = shared_from_this();
    try {
        auto plugin = m_plugin;
        auto connecting = plugin->connect(printer);
        if (!co_await std::move(connecting))
            co_return false;
        auto saving = _savePrinter(printer);
        co_await std::move(saving);
        co_return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << "Printer could not be connected and remembered:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Printer could not be connected and remembered.";
    }
    co_return false;
}

QCoro::Task<void> BluetoothPrinterService::_savePrinter(BluetoothPrinter printer) {
    auto preferences = m_preferences;
    // The name is stored as the printer gave it and trimmed when read back; a missing or blank one
    // is replaced so that there is something to show.
    const std::string name = printer.name && !trimmed(*printer.name).empty()
                                 ? *printer.name
                                 : std::string(kUnnamedPrinter);
    auto address = preferences->setString(kSavedAddressKey, printer.address);
    co_await std::move(address);
    auto named = preferences->setString(kSavedNameKey, name);
    co_await std::move(named);
}

QCoro::Task<void> BluetoothPrinterService::forgetPrinter() {
    auto preferences = m_preferences;
    auto address = preferences->remove(kSavedAddressKey);
    co_await std::move(address);
    auto name = preferences->remove(kSavedNameKey);
    co_await std::move(name);
}

QCoro::Task<std::string> BluetoothPrinterService::getSavedPrinterName() {
    auto preferences = m_preferences;
    auto reading = preferences->getString(kSavedNameKey);
    const std::optional<std::string> name = co_await std::move(reading);
    co_return name ? trimmed(*name) : std::string();
}

// The address alone decides, because reconnecting matches on it; the saved name is only for
// display.
QCoro::Task<bool> BluetoothPrinterService::hasSavedPrinter() {
    auto preferences = m_preferences;
    auto reading = preferences->getString(kSavedAddressKey);
    const std::optional<std::string> address = co_await std::move(reading);
    co_return address && !trimmed(*address).empty();
}

// Gives the connected printer, or nullopt when nothing is saved, the printer is not seen, or
// connecting is refused or throws. It runs its own scan, which replaces any subscription already
// in place, so an earlier startScan callback gets no more events.
QCoro::Task<std::optional<BluetoothPrinter>> BluetoothPrinterService::reconnectSavedPrinter() {
    auto self = shared_from_this();
    try {
        auto preferences = m_preferences;
        auto reading = preferences->getString(kSavedAddressKey);
        const std::optional<std::string> stored = co_await std::move(reading);
        const std::string address = stored ? trimmed(*stored) : std::string();
        // A stored address of only spaces trims to empty and ends here, before any scan is
        // started.
        if (address.empty())
            co_return std::nullopt;

        // The callback does nothing because onDiscovery fills m_foundPrinters anyway, and that
        // list is read below.
        auto scanning = startScan([](std::vector<BluetoothPrinter>) {});
        co_await std::move(scanning);
        auto clock = m_clock;
        // Waits the full kReconnectScan even if the printer turns up early; the list is looked at
        // once, afterwards.
        auto waiting = clock->sleep(kReconnectScan);
        co_await std::move(waiting);

        std::optional<BluetoothPrinter> match;
        for (const BluetoothPrinter& printer : m_foundPrinters) {
            if (printer.address == address) {
                // Copied out of the list, since a discovery event during the connect below may
                // replace m_foundPrinters.
                match = printer;
                break;
            }
        }
        if (!match)
            co_return std::nullopt;
        auto plugin = m_plugin;
        auto connecting = plugin->connect(*match);
        if (co_await std::move(connecting))
            co_return match;
    } catch (const std::exception& e) {
        qWarning().noquote() << "Saved printer could not be reconnected:" << e.what();
    } catch (...) {
        qWarning().noquote() << "Saved printer could not be reconnected.";
    }
    co_return std::nullopt;
}

}  // namespace ostrel
