#pragma once

// The Bluetooth Low Energy receipt printer: finding printers, connecting to one and remembering
// it on this machine (local preferences), through the host's thermal printer plugin. Printing
// does not go through here.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <async/broadcast.h>
#include <async/clock.h>
#include <bluetooth/printer_plugin.h>
#include <qcoro/qcorotask.h>

namespace ostrel {

class LocalPreferences;

using BluetoothPrinter = bluetooth::DiscoveredPrinter;

// One shared instance; UI thread only.
class BluetoothPrinterService : public std::enable_shared_from_this<BluetoothPrinterService> {
public:
    static constexpr const char* kSavedAddressKey = "ostrel_saved_bluetooth_printer_address";
    static constexpr const char* kSavedNameKey = "ostrel_saved_bluetooth_printer_name";
    // The remembered name of a printer that announces none.
    static constexpr const char* kUnnamedPrinter = "Bluetooth Printer";
    // How long a reconnect looks for the remembered printer.
    static constexpr std::chrono::milliseconds kReconnectScan{3000};

    using ScanCallback = std::function<void(std::vector<BluetoothPrinter>)>;

    // Created on first use: on the plugin the host published on its "thermal_printer" registrar
    // (one that refuses every scan outside the program), the shared preferences and the event
    // loop's timers; alive until the program ends.
    static std::shared_ptr<BluetoothPrinterService> instance();
    // The next instance() is this service / a fresh one.
    static void setInstanceForTesting(std::shared_ptr<BluetoothPrinterService> service);
    static void resetForTesting();

    BluetoothPrinterService(std::shared_ptr<bluetooth::PrinterPlugin> plugin,
                            std::shared_ptr<LocalPreferences> preferences,
                            std::shared_ptr<async::Clock> clock);
    BluetoothPrinterService(const BluetoothPrinterService&) = delete;
    BluetoothPrinterService& operator=(const BluetoothPrinterService&) = delete;
    ~BluetoothPrinterService();

    // Replaces any earlier subscription, then starts discovery; `callback` receives the Bluetooth
    // Low Energy printers with a name after every discovery event. Discovery errors reach the
    // caller.
    [[nodiscard]] QCoro::Task<void> startScan(ScanCallback callback);
    // Stops discovery and ends the subscription.
    [[nodiscard]] QCoro::Task<void> stopScan();
    // True when connected and remembered; every failure gives false.
    [[nodiscard]] QCoro::Task<bool> connectAndRemember(BluetoothPrinter printer);
    [[nodiscard]] QCoro::Task<void> _savePrinter(BluetoothPrinter printer);
    // Removes the address, then the name.
    [[nodiscard]] QCoro::Task<void> forgetPrinter();
    // The stored name trimmed, or the empty text.
    [[nodiscard]] QCoro::Task<std::string> getSavedPrinterName();
    [[nodiscard]] QCoro::Task<bool> hasSavedPrinter();
    // Scans for the remembered address for three seconds and connects to it; none when nothing
    // is remembered (without scanning), it was not found, it refused or anything failed. The
    // scan goes on until the next stopScan.
    [[nodiscard]] QCoro::Task<std::optional<BluetoothPrinter>> reconnectSavedPrinter();

    // The printers kept from the latest discovery event.
    const std::vector<BluetoothPrinter>& foundPrinters() const { return m_foundPrinters; }
    bool subscribed() const { return m_deviceSubscription.has_value(); }
    // The clock the printer screen waits on as well.
    std::shared_ptr<async::Clock> clock() const { return m_clock; }

private:
    void onDiscovery(const bluetooth::Printers& printers, const ScanCallback& callback);

    std::shared_ptr<bluetooth::PrinterPlugin> m_plugin;
    std::shared_ptr<LocalPreferences> m_preferences;
    std::shared_ptr<async::Clock> m_clock;
    std::optional<async::Subscription> m_deviceSubscription;
    std::vector<BluetoothPrinter> m_foundPrinters;
};

}  // namespace ostrel
