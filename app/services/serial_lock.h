#pragma once

// A first-come, first-served lock for coroutines on the UI thread. The page caches hold the lock
// of their key across each operation, so that this process's operations on a key run in the
// order they were asked for: a read sees the writes asked for before it, and a long write is
// never overtaken by a later, shorter one. (The read-modify-write of a stored text is one edit
// of the preferences store, whose lock also keeps out other processes.)

#include <coroutine>
#include <deque>
#include <memory>
#include <string>

namespace ostrel {

class SerialLock {
    struct State {
        bool held = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    // Releases the lock when destroyed (also when the holder throws).
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        Guard(Guard&& other) noexcept : m_state(std::move(other.m_state)) {}
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }

        void release();

    private:
        std::shared_ptr<State> m_state;
    };

    // `auto acquiring = lock.acquire(); auto guard = co_await acquiring;`
    class Acquire {
    public:
        explicit Acquire(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> waiter) const {
            m_state->waiters.push_back(waiter);
        }
        Guard await_resume() const { return Guard(m_state); }

    private:
        std::shared_ptr<State> m_state;
    };

    SerialLock() : m_state(std::make_shared<State>()) {}

    Acquire acquire() const { return Acquire(m_state); }
    bool held() const { return m_state->held; }
    size_t waiting() const { return m_state->waiters.size(); }

    // The one lock of a stored key in this process, whichever service instance uses it.
    static std::shared_ptr<SerialLock> forKey(const std::string& key);

private:
    std::shared_ptr<State> m_state;
};

}  // namespace ostrel
