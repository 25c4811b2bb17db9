#pragma once

// Runs the event loop until a task finishes or a timeout passes. Exceptions of the task are
// captured inside a wrapping coroutine (QCoro::waitFor hangs when a task throws).

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <async/blocking.h>

namespace testsupport {

using TimedOut = async::TimedOut;

// Awaits `task`, rethrowing its exception; throws TimedOut after `timeout`.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return async::waitFor(std::move(task), timeout);
}

// Runs the event loop until `pred` holds or the timeout passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QEventLoop loop;
    QTimer poll;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred() || std::chrono::steady_clock::now() > deadline) loop.quit();
    });
    if (pred()) return true;
    poll.start(1);
    loop.exec();
    return pred();
}

// Lets queued events run for a while (to show that nothing more arrives).
inline void drainEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(20)) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace testsupport

// Expects `expr` (a task) to fail with a cloud::Exception of `code_`.
#define EXPECT_CLOUD_ERROR(expr, code_)                                                 \
    do {                                                                                \
        try {                                                                           \
            testsupport::await(expr);                                                   \
            ADD_FAILURE() << "expected error " << (code_) << " from " #expr;            \
        } catch (const cloud::Exception& e__) {                                         \
            EXPECT_EQ(e__.code(), std::string(code_)) << e__.message();                 \
        }                                                                               \
    } while (0)
