/*
 * Copies the service's online flag once, then follows its status stream and emits a change only
 * when an event differs from the value held here.
 */
#include "connectivity_status.h"

#include "services/connectivity_service.h"

namespace ostrel {

ConnectivityStatus::ConnectivityStatus(QObject* parent) : QObject(parent) {
    ConnectivityService& service = ConnectivityService::instance();
    m_isOnline = service.isOnline();
    m_subscription = service.statusStream().listen([this](bool online) {
        if (online == m_isOnline)
            return;
        m_isOnline = online;
        emit isOnlineChanged();
    });
}

ConnectivityStatus::~ConnectivityStatus() = default;

}  // namespace ostrel
