#include "auth_gate.h"

namespace ostrel {

AuthGate::AuthGate(QObject* parent) : QObject(parent) {
    follow(gates::Backend::defaultApp().auth);
}

AuthGate::AuthGate(cloud::Auth auth, QObject* parent) : QObject(parent) {
    follow(std::move(auth));
}

AuthGate::~AuthGate() = default;

void AuthGate::follow(std::optional<cloud::Auth> auth) {
    if (!auth) {
        // No backend: nothing will ever sign in, so offer the sign-in screen at once.
        onAuthEvent(std::nullopt);
        return;
    }
    m_registration =
        auth->authStateChanges([this](std::optional<cloud::User> user) { onAuthEvent(user); });
}

void AuthGate::onAuthEvent(const std::optional<cloud::User>& user) {
    const State next = user ? State::SignedIn : State::SignedOut;
    const std::string uid = user ? user->uid() : std::string();
    // A new sign-in, or another account: the chain below starts over.
    const bool newSession = next == State::SignedIn && (m_state != State::SignedIn || uid != m_uid);
    m_uid = uid;
    if (newSession) {
        ++m_session;
        emit sessionChanged();
    }
    if (next != m_state) {
        m_state = next;
        emit stateChanged();
    }
}

}  // namespace ostrel
