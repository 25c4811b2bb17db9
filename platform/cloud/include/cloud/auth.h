#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/backend.h"

namespace cloud {

// The signed-in account as callers see it.
class User {
public:
    User() = default;
    explicit User(UserRecord r) : m_r(std::move(r)) {}
    const std::string& uid() const { return m_r.uid; }
    const std::optional<std::string>& email() const { return m_r.email; }
    const std::optional<std::string>& displayName() const { return m_r.displayName; }
    bool emailVerified() const { return m_r.emailVerified; }
    int64_t creationTimeMs() const { return m_r.creationTimeMs; }
    int64_t lastSignInTimeMs() const { return m_r.lastSignInTimeMs; }

private:
    UserRecord m_r;
};

// Cancels the auth-state listener when destroyed. Move-only.
class AuthStateRegistration {
public:
    AuthStateRegistration() = default;
    explicit AuthStateRegistration(std::unique_ptr<WatchHandle> h) : m_handle(std::move(h)) {}
    void remove() { m_handle.reset(); }

private:
    std::unique_ptr<WatchHandle> m_handle;
};

// E-mail and password authentication. Failures are Exception with codes such as
// "wrong-password", "invalid-credential", "too-many-requests", "user-not-found",
// "email-already-in-use", "weak-password", "invalid-email".
class Auth {
public:
    explicit Auth(std::shared_ptr<AuthBackend> backend) : m_backend(std::move(backend)) {}
    static Auth& instance();  // of the default app

    std::optional<User> currentUser() const;
    [[nodiscard]] QCoro::Task<User> signInWithEmailAndPassword(std::string email,
                                                               std::string password);
    [[nodiscard]] QCoro::Task<User> createUserWithEmailAndPassword(std::string email,
                                                                   std::string password);
    [[nodiscard]] QCoro::Task<void> sendPasswordResetEmail(std::string email);
    // Checks the current user's credential again; fails with "no-current-user" when signed out.
    [[nodiscard]] QCoro::Task<void> reauthenticateWithCredential(std::string email,
                                                                 std::string password);
    [[nodiscard]] QCoro::Task<void> signOut();
    // The current state at once (next event-loop turn), then every change.
    AuthStateRegistration authStateChanges(std::function<void(std::optional<User>)> onChange);

private:
    std::shared_ptr<AuthBackend> m_backend;
};

}  // namespace cloud
