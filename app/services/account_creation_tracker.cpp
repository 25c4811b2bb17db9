#include "services/account_creation_tracker.h"

#include <QtGlobal>

namespace ostrel {

AccountCreationTracker& AccountCreationTracker::instance() {
    static AccountCreationTracker tracker;
    return tracker;
}

void AccountCreationTracker::begin() {
    ++m_active;
}

void AccountCreationTracker::end() {
    if (m_active == 0) {
        qWarning("AccountCreationTracker::end() without begin()");
        return;
    }
    if (--m_active > 0)
        return;
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto& w : waiters)
        w.resolve(async::Done{});
}

QCoro::Task<> AccountCreationTracker::idle() {
    // A new creation may begin between the wake-up and the resumption: wait again then.
    while (m_active > 0) {
        async::Signal signal;
        m_waiters.push_back(signal);
        co_await signal;
    }
    co_return;
}

}  // namespace ostrel
