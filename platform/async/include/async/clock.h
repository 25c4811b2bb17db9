#pragma once

// Waits of a fixed length behind a small interface: the program waits on the event loop's
// timers, tests move a manual clock forward instead of sleeping.

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/async.h"

namespace async {

class Clock {
public:
    virtual ~Clock() = default;
    // Completes on the event loop once `duration` has passed on this clock.
    [[nodiscard]] virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration) = 0;
};

// The event loop's timers (UI thread).
class SystemClock final : public Clock {
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration) override {
        Signal done;
        QTimer::singleShot(duration, QCoreApplication::instance(),
                           [done]() mutable { done.resolve(Done{}); });
        co_await done;
    }

    static std::shared_ptr<Clock> shared() {
        static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
        return clock;
    }
};

// Time moves only when a test says so; waits that come due complete on the next event-loop turn.
class ManualClock final : public Clock {
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration) override {
        Signal done;
        if (duration.count() <= 0) {
            done.resolve(Done{});
        } else {
            m_waits.emplace(m_now + duration, done);
        }
        co_await done;
    }

    // Moves the time forward and completes every wait that is due by then, earliest first.
    void advance(std::chrono::milliseconds step) {
        m_now += step;
        while (!m_waits.empty() && m_waits.begin()->first <= m_now) {
            Signal due = m_waits.begin()->second;
            m_waits.erase(m_waits.begin());
            due.resolve(Done{});
        }
    }

    std::chrono::milliseconds now() const { return m_now; }
    // Waits begun and not yet due.
    size_t pendingCount() const { return m_waits.size(); }

private:
    std::chrono::milliseconds m_now{0};
    std::multimap<std::chrono::milliseconds, Signal> m_waits;
};

}  // namespace async
