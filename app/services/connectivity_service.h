#pragma once

// Whether the machine has a network connection: one flag, and a stream of its changes.

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/broadcast.h"
#include "connectivity/monitor.h"

namespace ostrel {

// One shared instance for the whole program; UI thread only.
class ConnectivityService {
public:
    // Created on first use, on the monitor the host published on its "connectivity" plugin (or
    // the one set for testing). Without either it assumes the machine is online, and says so.
    static ConnectivityService& instance();

    // The next instance() builds a fresh service on `monitor`.
    static void setMonitorForTesting(std::shared_ptr<connectivity::Monitor> monitor);
    // Drops the shared instance and any monitor set for testing.
    static void resetForTesting();

    explicit ConnectivityService(std::shared_ptr<connectivity::Monitor> monitor);
    ConnectivityService(const ConnectivityService&) = delete;
    ConnectivityService& operator=(const ConnectivityService&) = delete;
    ~ConnectivityService();

    // Checks the connections once, then follows their changes; a second call replaces the
    // earlier subscription. A failed check rethrows the monitor's error and leaves the flag and
    // any earlier subscription as they were.
    [[nodiscard]] QCoro::Task<void> initialize();

    // True from creation until a check or change says otherwise.
    bool isOnline() const { return m_isOnline; }

    // Each change of isOnline, delivered on the event loop after the step that caused it.
    // Nothing is replayed to a new listener.
    async::Broadcast<bool>& statusStream() { return m_statusStream; }

private:
    void _updateStatus(const connectivity::Kinds& kinds);

    std::shared_ptr<connectivity::Monitor> m_monitor;
    bool m_isOnline = true;
    std::optional<async::Subscription> m_subscription;
    async::Broadcast<bool> m_statusStream;
    // Lets a running initialize() notice that the service was destroyed while it waited.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace ostrel
