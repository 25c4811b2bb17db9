#include "services/connectivity_service.h"

#include <QDebug>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "connectivity/system_monitor.h"
#include "engine/app_binding.h"

namespace ostrel {
namespace {

struct Shared {
    std::unique_ptr<ConnectivityService> instance;
    std::shared_ptr<connectivity::Monitor> monitorForTesting;
};

Shared& shared() {
    static Shared state;
    return state;
}

std::shared_ptr<connectivity::Monitor> hostMonitor() {
    try {
        auto monitor =
            engine::AppBinding::ensureInitialized().plugin<connectivity::Monitor>("connectivity");
        if (monitor)
            return monitor;
        return connectivity::createUnmonitoredMonitor("the host offers no connectivity monitor");
    } catch (const std::logic_error&) {
        // Only std::logic_error leads to this fallback; another exception leaves instance() with
        // nothing stored, so the next call tries again.
        return connectivity::createUnmonitoredMonitor("no UI engine is running");
    }
}

}  // namespace

ConnectivityService& ConnectivityService::instance() {
    Shared& state = shared();
    if (!state.instance) {
        auto monitor = state.monitorForTesting ? state.monitorForTesting : hostMonitor();
        state.instance = std::make_unique<ConnectivityService>(std::move(monitor));
    }
    return *state.instance;
}

void ConnectivityService::setMonitorForTesting(std::shared_ptr<connectivity::Monitor> monitor) {
    Shared& state = shared();
    // Destroys the running service, so references taken earlier from instance() must not be used
    // afterwards.
    state.instance.reset();
    state.monitorForTesting = std::move(monitor);
}

void ConnectivityService::resetForTesting() {
    setMonitorForTesting(nullptr);
}

ConnectivityService::ConnectivityService(std::shared_ptr<connectivity::Monitor> monitor)
    : m_monitor(std::move(monitor)) {
    if (!m_monitor)
        throw std::invalid_argument("ConnectivityService needs a connectivity monitor.");
}

ConnectivityService::~ConnectivityService() = default;

QCoro::Task<void> ConnectivityService::initialize() {
    // Taken before the wait, because the service may be destroyed during it; once this has
    // expired, no member may be touched.
    std::weak_ptr<int> alive = m_lifetime;
    std::shared_ptr<connectivity::Monitor> monitor = m_monitor;

    connectivity::Kinds kinds = co_await monitor->checkConnectivity();
    if (alive.expired())
        co_return;
    _updateStatus(kinds);

    // Cancelling is immediate: no event of the old subscription is delivered after this.
    m_subscription.reset();
    m_subscription.emplace(monitor->changes().listen(
        [this](const connectivity::Kinds& next) { _updateStatus(next); }));
}

void ConnectivityService::_updateStatus(const connectivity::Kinds& kinds) {
    // An empty list counts as offline, while one holding none and another kind counts as online.
    const bool online = std::any_of(kinds.begin(), kinds.end(), [](connectivity::Kind k) {
        return k != connectivity::Kind::none;
    });
    // The flag starts true, so a first check that finds a connection publishes nothing.
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    m_statusStream.publish(online);
}

}  // namespace ostrel
