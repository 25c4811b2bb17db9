#pragma once

// The first gate: follows the sign-in state. Before the first event a progress page, for a
// signed-out account (or a stream error) the sign-in screen, for a signed-in account the rest
// of the gate chain. The chain is created anew for each sign-in (also for a switch to another
// account without a sign-out between), never for a repeated event of the same account, so
// the deletion and invitation gates read the profile once per sign-in or start.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include <cloud/auth.h>

#include "ui/gate_support.h"

namespace ostrel {

class AuthGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // Changes whenever the signed-in part of the chain must be created anew.
    Q_PROPERTY(int session READ session NOTIFY sessionChanged)

public:
    enum class State { Waiting, SignedOut, SignedIn };
    Q_ENUM(State)

    // Follows the default app's sign-in state.
    explicit AuthGate(QObject* parent = nullptr);
    explicit AuthGate(cloud::Auth auth, QObject* parent = nullptr);
    ~AuthGate() override;

    State state() const { return m_state; }
    int session() const { return m_session; }

signals:
    void stateChanged();
    void sessionChanged();

private:
    void follow(std::optional<cloud::Auth> auth);
    void onAuthEvent(const std::optional<cloud::User>& user);

    State m_state = State::Waiting;
    int m_session = 0;
    std::string m_uid;
    // Removed with the gate, so no event reaches a destroyed gate.
    cloud::AuthStateRegistration m_registration;
};

}  // namespace ostrel
