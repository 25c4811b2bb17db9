#pragma once

// The machine's own printer plugin on Qt Bluetooth (BlueZ on Linux): low-energy discovery with
// QBluetoothDeviceDiscoveryAgent, connection with QLowEnergyController.

#include <chrono>
#include <memory>
#include <string>

#include "bluetooth/printer_plugin.h"

namespace bluetooth {

// Needs a QCoreApplication; call on the UI thread. Nothing touches the adapter before the first
// discovery or connect. A connect not finished within `connectTimeout` answers false.
OSTREL_BLUETOOTH_EXPORT std::shared_ptr<PrinterPlugin> createQtPrinterPlugin(
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(10));

// A plugin for a program without Bluetooth support: discovery fails with `reason`, every
// connect answers false.
OSTREL_BLUETOOTH_EXPORT std::shared_ptr<PrinterPlugin> createUnavailablePrinterPlugin(
    std::string reason);

}  // namespace bluetooth
