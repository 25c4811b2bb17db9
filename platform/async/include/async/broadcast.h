#pragma once

// A broadcast stream: any number of listeners; each receives the events published after it
// subscribed, delivered on the event loop after the step that published them (never inline).
// (The method is publish(): Qt defines "emit" as a macro.)
// A subscription stops delivery when destroyed, also for events already queued.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "async/async.h"

namespace async {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : m_cancel(std::move(o.m_cancel)) {
        o.m_cancel = nullptr;
    }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            cancel();
            m_cancel = std::move(o.m_cancel);
            o.m_cancel = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (m_cancel) {
            auto c = std::move(m_cancel);
            m_cancel = nullptr;
            c();
        }
    }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

template <typename T>
class Broadcast {
    struct Listeners {
        uint64_t next = 1;
        std::map<uint64_t, std::function<void(const T&)>> byId;
    };

public:
    Broadcast() : m_listeners(std::make_shared<Listeners>()) {}

    [[nodiscard]] Subscription listen(std::function<void(const T&)> onEvent) {
        uint64_t id = m_listeners->next++;
        m_listeners->byId.emplace(id, std::move(onEvent));
        std::weak_ptr<Listeners> weak = m_listeners;
        return Subscription([weak, id] {
            if (auto l = weak.lock())
                l->byId.erase(id);
        });
    }

    // Queues `value` for every current listener.
    void publish(T value) {
        std::weak_ptr<Listeners> weak = m_listeners;
        for (const auto& [id, fn] : m_listeners->byId) {
            post([weak, id = id, value] {
                auto l = weak.lock();
                if (!l)
                    return;
                auto it = l->byId.find(id);
                if (it == l->byId.end())
                    return;
                auto fn = it->second;  // a listener may cancel itself while running
                fn(value);
            });
        }
    }

    size_t listenerCount() const { return m_listeners->byId.size(); }

private:
    std::shared_ptr<Listeners> m_listeners;
};

}  // namespace async
