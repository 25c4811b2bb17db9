#pragma once

// Account creation writes the new owner's documents after the sign-in backend already reports
// the user as signed in. The gate chain must not read the profile in between, or it would see
// "no profile" for an account that is a moment away from having one. createAccount brackets
// its work with begin()/end() (or an AccountCreationScope); the gates `co_await idle()` before
// reading the profile.

#include <async/async.h>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ostrel {

class AccountCreationTracker {
public:
    static AccountCreationTracker& instance();

    // One more account creation in progress in this program.
    void begin();
    // One fewer; when none is left, every idle() waiter resumes (on a later event-loop turn).
    void end();

    bool busy() const { return m_active > 0; }
    int activeCount() const { return m_active; }

    // Completes when no account creation is in progress; at once if none is.
    // Never throws.
    QCoro::Task<> idle();

private:
    AccountCreationTracker() = default;

    int m_active = 0;
    std::vector<async::Signal> m_waiters;
};

// begin() on construction, end() on destruction: an early return or an exception still ends it.
class AccountCreationScope {
public:
    AccountCreationScope() { AccountCreationTracker::instance().begin(); }
    ~AccountCreationScope() { AccountCreationTracker::instance().end(); }
    AccountCreationScope(const AccountCreationScope&) = delete;
    AccountCreationScope& operator=(const AccountCreationScope&) = delete;
};

}  // namespace ostrel
