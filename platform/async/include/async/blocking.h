#pragma once

// Runs the event loop until a task finishes or a timeout passes: for command-line tools,
// tests and benchmarks, never for code on the UI's own event loop. The task's exception is
// captured inside a wrapping coroutine (QCoro::waitFor hangs when a task throws).

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <qcoro/qcorotask.h>

namespace async {

struct TimedOut : std::runtime_error {
    TimedOut() : std::runtime_error("timed out waiting for a task") {}
};

namespace detail {
struct WaitState {
    bool done = false;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<WaitState> st,
                      std::shared_ptr<std::optional<T>> out) {
    try {
        out->emplace(co_await std::move(task));
    } catch (...) {
        st->error = std::current_exception();
    }
    st->done = true;
    if (st->loop)
        st->loop->quit();
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<WaitState> st) {
    try {
        co_await std::move(task);
    } catch (...) {
        st->error = std::current_exception();
    }
    st->done = true;
    if (st->loop)
        st->loop->quit();
}

inline void spin(WaitState& st, std::chrono::milliseconds timeout) {
    if (st.done)
        return;
    QEventLoop loop;
    st.loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    loop.exec();
    st.loop = nullptr;
}
}  // namespace detail

// Awaits `task`, rethrowing its exception; throws TimedOut after `timeout` (the task then
// goes on alone and its result is dropped).
template <typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    auto st = std::make_shared<detail::WaitState>();
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::captureVoid(std::move(task), st);
        detail::spin(*st, timeout);
        if (!st->done)
            throw TimedOut();
        if (st->error)
            std::rethrow_exception(st->error);
    } else {
        auto out = std::make_shared<std::optional<T>>();
        auto runner = detail::capture<T>(std::move(task), st, out);
        detail::spin(*st, timeout);
        if (!st->done)
            throw TimedOut();
        if (st->error)
            std::rethrow_exception(st->error);
        return std::move(**out);
    }
}

}  // namespace async
