#pragma once

// The thermal printer plugin as the application sees it: discovery of nearby printers, reported
// as a stream of lists, and a connect request answered true or false.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "async/broadcast.h"
#include "bluetooth/bluetooth_export.h"

namespace bluetooth {

// How a printer is reached.
enum class ConnectionKind { bluetoothLowEnergy, bluetoothClassic, usb, network };

OSTREL_BLUETOOTH_EXPORT std::string_view toString(ConnectionKind kind);

// One printer as discovery reports it. The name is absent when the device announces none.
struct DiscoveredPrinter {
    std::optional<std::string> name;
    std::string address;
    ConnectionKind kind = ConnectionKind::bluetoothLowEnergy;

    bool operator==(const DiscoveredPrinter&) const = default;
};
using Printers = std::vector<DiscoveredPrinter>;

// Discovery could not start or stop; the message is the platform's own text.
class OSTREL_BLUETOOTH_EXPORT DiscoveryError : public std::runtime_error {
public:
    explicit DiscoveryError(const std::string& message);
    ~DiscoveryError() override;
};

// Used on the UI thread only; results and discovery events arrive on its event loop.
class OSTREL_BLUETOOTH_EXPORT PrinterPlugin {
public:
    PrinterPlugin() = default;
    PrinterPlugin(const PrinterPlugin&) = delete;
    PrinterPlugin& operator=(const PrinterPlugin&) = delete;
    virtual ~PrinterPlugin();

    // Every printer discovered so far in the running discovery, after each change.
    virtual async::Broadcast<Printers>& discoveredPrinters() = 0;

    // Completes once discovery runs; throws DiscoveryError when it cannot start. Starting while
    // discovery runs keeps it running and reports again what it has found so far.
    [[nodiscard]] virtual QCoro::Task<void> startDiscovery() = 0;
    // Ends the running discovery, if any.
    [[nodiscard]] virtual QCoro::Task<void> stopDiscovery() = 0;

    // True once the printer is connected; false when it refuses, cannot be reached in time or
    // no adapter is there. Never throws.
    [[nodiscard]] virtual QCoro::Task<bool> connect(DiscoveredPrinter printer) = 0;
};

}  // namespace bluetooth
