#include "services/serial_lock.h"

#include <map>

#include <async/async.h>

namespace ostrel {

bool SerialLock::Acquire::await_ready() const {
    if (m_state->held)
        return false;
    m_state->held = true;
    return true;
}

SerialLock::Guard& SerialLock::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void SerialLock::Guard::release() {
    auto state = std::move(m_state);
    if (!state)
        return;
    if (state->waiters.empty()) {
        state->held = false;
        return;
    }
    // Handed straight to the next waiter (the lock stays held), resumed on the event loop so
    // that the releasing coroutine finishes its own step first.
    auto next = state->waiters.front();
    state->waiters.pop_front();
    async::post([next] { next.resume(); });
}

std::shared_ptr<SerialLock> SerialLock::forKey(const std::string& key) {
    static std::map<std::string, std::shared_ptr<SerialLock>> locks;
    auto& lock = locks[key];
    if (!lock)
        lock = std::make_shared<SerialLock>();
    return lock;
}

}  // namespace ostrel
