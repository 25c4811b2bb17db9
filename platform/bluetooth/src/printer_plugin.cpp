/*
 * Names each ConnectionKind with its enumerator's own spelling and holds the out-of-line members
 * of the error type and the interface.
 */
#include "bluetooth/printer_plugin.h"

namespace bluetooth {

std::string_view toString(ConnectionKind kind) {
    switch (kind) {
        case ConnectionKind::bluetoothLowEnergy:
            return "bluetoothLowEnergy";
        case ConnectionKind::bluetoothClassic:
            return "bluetoothClassic";
        case ConnectionKind::usb:
            return "usb";
        case ConnectionKind::network:
            return "network";
    }
    // Reached only by a value cast from outside the four enumerators.
    return "unknown";
}

DiscoveryError::DiscoveryError(const std::string& message) : std::runtime_error(message) {}
DiscoveryError::~DiscoveryError() = default;

PrinterPlugin::~PrinterPlugin() = default;

}  // namespace bluetooth
