/*
 * Reports connection kinds from Qt's network information, or a fixed answer when no backend loads.
 * createSystemMonitor() picks between the two monitors. The Qt one turns each reading into kinds
 * with kindsFor() and remembers the last reading, so that backend signals which do not alter the
 * kinds produce no event.
 */
#include "connectivity/system_monitor.h"

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <utility>

#include "async/async.h"

namespace connectivity {
namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Follows the loaded QNetworkInformation backend. Qt owns that instance; it may go away at exit.
class NetworkInformationMonitor final : public Monitor {
public:
    explicit NetworkInformationMonitor(QNetworkInformation* info) : m_info(info) {
        // Sets the starting state before the signals are connected, so the first signal is
        // compared with a real reading.
        m_last = read();
        auto onSignal = [this] { publishIfChanged(); };
        // m_context is the receiver, so destroying the monitor disconnects the lambda, which holds
        // a bare `this`.
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, &m_context, onSignal);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, &m_context, onSignal);
    }

    QCoro::Task<Kinds> checkConnectivity() override {
        co_await async::nextTick();
        // Tested after the suspension, because the instance may vanish while the check waits;
        // QPointer then reads as null.
        if (!m_info)
            throw MonitorError("The network information backend is no longer available.");
        m_last = read();
        co_return Kinds(m_last);  // QCoro moves from a returned lvalue
    }

    async::Broadcast<Kinds>& changes() override { return m_changes; }

private:
    Kinds read() const { return kindsFor(m_info->reachability(), m_info->transportMedium()); }

    // Reachability and medium change in separate signals; one event per distinct state.
    void publishIfChanged() {
        if (!m_info)
            return;
        Kinds now = read();
        // When Wi-Fi drops, the loss of reachability publishes {none}; a following medium signal
        // reads {none} again and is dropped.
        if (now == m_last)
            return;
        m_last = now;
        m_changes.publish(std::move(now));
    }

    QPointer<QNetworkInformation> m_info;
    QObject m_context;  // owns the signal connections
    Kinds m_last;
    async::Broadcast<Kinds> m_changes;
};

class UnmonitoredMonitor final : public Monitor {
public:
    QCoro::Task<Kinds> checkConnectivity() override {
        co_await async::nextTick();
        co_return Kinds{Kind::other};
    }
    async::Broadcast<Kinds>& changes() override { return m_changes; }

private:
    async::Broadcast<Kinds> m_changes;  // never emits
};

QNetworkInformation* loadBackend() {
    if (QNetworkInformation::loadDefaultBackend())
        return QNetworkInformation::instance();
    // This attempt asks for reachability alone, so the backend may report no medium, and
    // kindsFor() then gives {other} while connected.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return QNetworkInformation::instance();
    return nullptr;
}

}  // namespace

Kinds kindsFor(Reachability reachability, Medium medium) {
    // Tested before the medium, so a disconnected machine gives {none} even if a medium is still
    // reported. The other reachability values, local or site-only included, count as connected:
    // Ethernet with Local gives {ethernet}.
    if (reachability == Reachability::Disconnected)
        return {Kind::none};
    switch (medium) {
        case Medium::WiFi:
            return {Kind::wifi};
        case Medium::Ethernet:
            return {Kind::ethernet};
        case Medium::Cellular:
            return {Kind::mobile};
        case Medium::Bluetooth:
        case Medium::Unknown:
            break;
    }
    return {Kind::other};
}

std::shared_ptr<Monitor> createUnmonitoredMonitor(const std::string& reason) {
    qDebug().noquote() << "Connectivity is not monitored (" + QString::fromStdString(reason) +
                              "); the program assumes it is online.";
    return std::make_shared<UnmonitoredMonitor>();
}

std::shared_ptr<Monitor> createSystemMonitor() {
    QNetworkInformation* info = loadBackend();
    if (!info)
        return createUnmonitoredMonitor("no network information backend could be loaded");
    return std::make_shared<NetworkInformationMonitor>(info);
}

}  // namespace connectivity
