#pragma once

// Coroutine helpers on top of QCoro. Everything resumes on the thread's event loop,
// never inline, so callers see the same interleavings as with a real network backend.

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <qcoro/qcorotask.h>

namespace async {

// Schedules `fn` on the current thread's event loop.
inline void post(std::function<void()> fn) {
    QObject* ctx = QCoreApplication::instance();
    QMetaObject::invokeMethod(ctx, std::move(fn), Qt::QueuedConnection);
}

// `co_await async::nextTick();` suspends until the event loop turns once.
struct NextTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};
inline NextTick nextTick() {
    return {};
}

// A value (or error) delivered once, later, to one awaiting coroutine. Copies share state.
template <typename T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;
        std::coroutine_handle<> waiter;
    };

public:
    OneShot() : m_state(std::make_shared<State>()) {}

    bool settled() const { return m_state->settled; }

    void resolve(T value) {
        if (m_state->settled)
            return;
        m_state->value.emplace(std::move(value));
        settle();
    }
    void reject(std::exception_ptr error) {
        if (m_state->settled)
            return;
        m_state->error = std::move(error);
        settle();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            state->waiter = h;
            if (state->settled)
                post([h] { h.resume(); });
        }
        T await_resume() {
            if (state->error)
                std::rethrow_exception(state->error);
            return std::move(*state->value);
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void settle() {
        m_state->settled = true;
        if (auto h = m_state->waiter)
            post([h] { h.resume(); });
    }
    std::shared_ptr<State> m_state;
};

struct Done {};
using Signal = OneShot<Done>;

namespace detail {
inline QCoro::Task<> guarded(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (onError) {
            onError(std::current_exception());
        } else {
            try {
                throw;
            } catch (const std::exception& e) {
                qWarning().noquote() << "Background task failed:" << e.what();
            } catch (...) {
                qWarning().noquote() << "Background task failed with an unknown error";
            }
        }
    }
}
}  // namespace detail

// The one way to start work nobody awaits: QCoro would otherwise drop its exception silently.
inline void startDetached(QCoro::Task<> task,
                          std::function<void(std::exception_ptr)> onError = {}) {
    (void)detail::guarded(std::move(task), std::move(onError));
}

// Text of an exception pointer, for logs and messages.
inline std::string describe(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace async
