/*
 * Finds printers with one discovery agent and connects to them with one low-energy controller per
 * request. Agent signals feed a device list, and each change publishes that whole list to the
 * listeners; connect looks its target up in the same list. The coroutines suspend while Qt works,
 * so they hold a weak reference to a member and check it before touching the object again. A
 * second plugin class stands in where Bluetooth is unavailable and answers each request with
 * failure or nothing.
 */
#include "bluetooth/qt_printer_plugin.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QDebug>
#include <QLowEnergyController>
#include <QObject>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

#include "async/async.h"

namespace bluetooth {
namespace {

// The address a printer is known by: the hardware address, or the platform's device id where it
// hides the address (Apple systems).
QString addressOf(const QBluetoothDeviceInfo& info) {
    if (!info.address().isNull())
        return info.address().toString();
    return info.deviceUuid().toString(QUuid::WithoutBraces);
}

// The address comes from addressOf, the same function deviceFor compares with, so a published
// printer handed back to connect finds its device again.
DiscoveredPrinter toPrinter(const QBluetoothDeviceInfo& info) {
    DiscoveredPrinter printer;
    if (!info.name().isEmpty())
        printer.name = info.name().toStdString();
    printer.address = addressOf(info).toStdString();
    // This tests one bit of a flag set: a dual-mode device (base rate and low energy, 1 | 2 = 3)
    // counts as low energy, while base rate alone (1) or no known configuration (0) gives classic.
    printer.kind = (info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
                       ? ConnectionKind::bluetoothLowEnergy
                       : ConnectionKind::bluetoothClassic;
    return printer;
}

std::string errorTextOf(const QString& text, const char* fallback) {
    return text.isEmpty() ? std::string(fallback) : text.toStdString();
}

class QtPrinterPlugin final : public PrinterPlugin {
public:
    explicit QtPrinterPlugin(std::chrono::milliseconds connectTimeout)
        : m_connectTimeout(connectTimeout) {}

    async::Broadcast<Printers>& discoveredPrinters() override { return m_printers; }

    QCoro::Task<void> startDiscovery() override {
        std::weak_ptr<int> alive = m_alive;
        // An agent that failed keeps its error and refuses to start again (an adapter plugged
        // in later would never be used): a fresh one tries anew.
        if (m_agent && !m_agent->isActive() &&
            m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
            // Cut the old agent's signals before m_agent becomes null: the error handler reads
            // m_agent->errorString() and must not run for an agent that is no longer the current
            // one.
            m_agent->disconnect();
            m_agent->deleteLater();
            m_agent = nullptr;
        }
        QBluetoothDeviceDiscoveryAgent* agent = ensureAgent();
        // A running discovery goes on (stopping and starting at once is not reliable on
        // BlueZ); the new listener hears what it has found so far.
        if (agent->isActive()) {
            if (!m_devices.empty())
                publishDevices();
            co_await async::nextTick();
            co_return;
        }
        // The list is emptied here and not in stopDiscovery, so connect can still find a device
        // after discovery has been stopped. Nothing is published for the emptying; listeners hear
        // again when the first device turns up.
        m_devices.clear();
        m_startError.reset();
        // Set before start(), which may report an error before it returns; the handler then stores
        // the text for the throw below instead of only logging it.
        m_starting = true;
        agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        // Without an adapter the agent fails inside start(); a backend that answers on the
        // next turn is heard there.
        if (agent->error() == QBluetoothDeviceDiscoveryAgent::NoError)
            co_await async::nextTick();
        // The plugin may have been destroyed during the wait, and its agent with it, so neither
        // members nor `agent` may be used past this point.
        if (alive.expired())
            co_return;
        m_starting = false;
        // Covers an error the agent holds although the handler has stored no text for it.
        if (agent->error() != QBluetoothDeviceDiscoveryAgent::NoError && !m_startError)
            m_startError = errorTextOf(agent->errorString(), "Bluetooth discovery failed.");
        if (m_startError)
            throw DiscoveryError(*m_startError);
    }

    QCoro::Task<void> stopDiscovery() override {
        if (m_agent && m_agent->isActive())
            m_agent->stop();
        co_await async::nextTick();
    }

    QCoro::Task<bool> connect(DiscoveredPrinter printer) override {
        std::weak_ptr<int> alive = m_alive;
        QLowEnergyController* controller =
            QLowEnergyController::createCentral(deviceFor(printer), &m_context);
        if (!controller)
            co_return false;
        // Copies of `answer` share one result: the handlers below resolve their copies and the
        // co_await sees it. Connected gives true; an error, a disconnect or the timeout gives
        // false. They are all attached before connectToDevice so that an early signal is not
        // missed.
        async::OneShot<bool> answer;
        QObject::connect(controller, &QLowEnergyController::connected, controller,
                         [answer]() mutable { answer.resolve(true); });
        QObject::connect(controller, &QLowEnergyController::errorOccurred, controller,
                         [answer, controller](QLowEnergyController::Error) mutable {
                             qWarning().noquote()
                                 << "Printer connection failed:" << controller->errorString();
                             answer.resolve(false);
                         });
        QObject::connect(controller, &QLowEnergyController::disconnected, controller,
                         [answer]() mutable { answer.resolve(false); });
        // With the controller as context, the timer's callback is dropped if the controller is
        // deleted first.
        QTimer::singleShot(m_connectTimeout, controller,
                           [answer]() mutable { answer.resolve(false); });
        controller->connectToDevice();
        const bool connected = co_await answer;
        // If the plugin is gone, m_context has already deleted the controller, so only the local
        // result may be used.
        if (alive.expired())
            co_return connected;
        if (!connected) {
            // QObject::disconnect drops the signal handlers, not the radio link. It comes first so
            // that closing the link below logs no further error for an attempt already answered.
            controller->disconnect();
            controller->disconnectFromDevice();
            controller->deleteLater();
            co_return false;
        }
        // One printer at a time: the earlier connection is closed.
        if (m_connected && m_connected != controller) {
            // Done only after the new connection stands: with printer A connected, a failed
            // attempt on B returns above and leaves A connected.
            m_connected->disconnectFromDevice();
            m_connected->deleteLater();
        }
        controller->disconnect();
        m_connected = controller;
        co_return true;
    }

private:
    // Creates the agent on first use, so building the plugin does not touch the adapter. Later
    // discoveries reuse it until startDiscovery discards a failed one.
    QBluetoothDeviceDiscoveryAgent* ensureAgent() {
        if (m_agent)
            return m_agent;
        m_agent = new QBluetoothDeviceDiscoveryAgent(&m_context);
        // Low-energy discovery runs until it is stopped.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m_context,
                         [this](const QBluetoothDeviceInfo& info) { remember(info); });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &m_context,
                         [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) {
                             remember(info);
                         });
        QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m_context,
                         [this](QBluetoothDeviceDiscoveryAgent::Error) {
                             const std::string text =
                                 errorTextOf(m_agent->errorString(), "Bluetooth discovery failed.");
                             // While startDiscovery waits, the error becomes its exception. Later
                             // no caller is waiting for it, so it is only logged.
                             if (m_starting)
                                 m_startError = text;
                             else
                                 qWarning().noquote()
                                     << "Printer discovery failed:" << text.c_str();
                         });
        return m_agent;
    }

    // Keeps the device (a known address is updated in place) and reports the whole list.
    void remember(const QBluetoothDeviceInfo& info) {
        const QString address = addressOf(info);
        bool known = false;
        // A repeated sighting replaces the entry where it stands, keeping discovery order: with A,
        // B, C known, an update of B still gives three entries with B second.
        for (QBluetoothDeviceInfo& device : m_devices) {
            if (addressOf(device) == address) {
                device = info;
                known = true;
            }
        }
        if (!known)
            m_devices.push_back(info);
        publishDevices();
    }

    void publishDevices() {
        Printers printers;
        printers.reserve(m_devices.size());
        for (const QBluetoothDeviceInfo& device : m_devices)
            printers.push_back(toPrinter(device));
        m_printers.publish(std::move(printers));
    }

    // The discovered device of that address, or one made from the printer's own fields.
    QBluetoothDeviceInfo deviceFor(const DiscoveredPrinter& printer) const {
        const QString address = QString::fromStdString(printer.address);
        for (const QBluetoothDeviceInfo& device : m_devices) {
            if (addressOf(device) == address)
                return device;
        }
        QBluetoothDeviceInfo info(QBluetoothAddress(address),
                                  QString::fromStdString(printer.name.value_or("")), 0);
        // Devices built here are marked low energy whatever the printer's kind says, since connect
        // uses a low-energy controller.
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        return info;
    }

    std::chrono::milliseconds m_connectTimeout;
    async::Broadcast<Printers> m_printers;
    // Owns the agent and the controllers; its connections end with the plugin.
    QObject m_context;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    std::vector<QBluetoothDeviceInfo> m_devices;
    QLowEnergyController* m_connected = nullptr;
    bool m_starting = false;
    std::optional<std::string> m_startError;
    // Coroutines watch this through a weak_ptr to learn whether the plugin still exists. Declared
    // last, it is destroyed first, so it has already expired when m_context deletes the agent and
    // controllers.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Nothing publishes on its stream, which exists because the interface returns a reference. Each
// request waits one turn first, so callers see the same asynchronous behaviour as with a working
// plugin.
class UnavailablePrinterPlugin final : public PrinterPlugin {
public:
    explicit UnavailablePrinterPlugin(std::string reason) : m_reason(std::move(reason)) {}

    async::Broadcast<Printers>& discoveredPrinters() override { return m_printers; }
    QCoro::Task<void> startDiscovery() override {
        co_await async::nextTick();
        throw DiscoveryError(m_reason);
    }
    QCoro::Task<void> stopDiscovery() override { co_await async::nextTick(); }
    QCoro::Task<bool> connect(DiscoveredPrinter) override {
        co_await async::nextTick();
        co_return false;
    }

private:
    std::string m_reason;
    async::Broadcast<Printers> m_printers;
};

}  // namespace

std::shared_ptr<PrinterPlugin> createQtPrinterPlugin(std::chrono::milliseconds connectTimeout) {
    return std::make_shared<QtPrinterPlugin>(connectTimeout);
}

std::shared_ptr<PrinterPlugin> createUnavailablePrinterPlugin(std::string reason) {
    return std::make_shared<UnavailablePrinterPlugin>(std::move(reason));
}

}  // namespace bluetooth
