#pragma once

// The connectivity banner's state: the online flag of the connectivity service, taken when the
// object is created and updated from the service's status stream while the object lives.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "async/broadcast.h"

namespace ostrel {

class ConnectivityStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    explicit ConnectivityStatus(QObject* parent = nullptr);
    ~ConnectivityStatus() override;

    bool isOnline() const { return m_isOnline; }

signals:
    void isOnlineChanged();

private:
    bool m_isOnline;
    // Destroyed with the object, so events that arrive after it is gone are dropped.
    async::Subscription m_subscription;
};

}  // namespace ostrel
