/*
 * Lets a caller count, hold or fail backend operations by name and path prefix. Services await
 * enter() before they do their work; it yields one event-loop turn, counts the call, waits at a
 * matching deferral, then applies the offline state and finally a matching planned failure. A
 * Deferred handle and the waiting call share one State, through which the handle resumes the call.
 */
#include <async/async.h>

#include "cloud/embedded/embedded_backend.h"

namespace cloud::embedded {

struct Hooks::Deferred::State {
    async::OneShot<bool> gate;  // true: go on; false: fail with `error`
    std::optional<Exception> error;
    bool reached = false;
};

void Hooks::Deferred::release() {
    m_state->gate.resolve(true);
}

void Hooks::Deferred::fail(Exception error) {
    // The error is stored before the gate opens, because the resumed call reads it as soon as it
    // sees false.
    m_state->error = std::move(error);
    m_state->gate.resolve(false);
}

bool Hooks::Deferred::reached() const {
    return m_state->reached;
}

namespace {
bool matches(const std::string& op, const std::string& prefix, const std::string& operation,
             const std::vector<std::string>& paths) {
    if (op != operation)
        return false;
    if (prefix.empty())
        return true;
    // The comparison is by characters, not by path segments: "users/a" also matches "users/ab".
    // With a non-empty prefix, a call without paths never matches.
    for (const auto& p : paths) {
        if (p.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}
}  // namespace

void Hooks::failNext(std::string operation, Exception error, int times, std::string pathPrefix) {
    m_failures.push_back(
        Failure{std::move(operation), std::move(pathPrefix), std::move(error), times});
}

Hooks::Deferred Hooks::deferNext(std::string operation, std::string pathPrefix) {
    auto state = std::make_shared<Deferred::State>();
    m_deferrals.push_back(Deferral{std::move(operation), std::move(pathPrefix), state});
    return Deferred(state);
}

int Hooks::callCount(const std::string& operation) const {
    for (const auto& [op, n] : m_counts) {
        if (op == operation)
            return n;
    }
    return 0;
}

void Hooks::resetCounts() {
    m_counts.clear();
}

QCoro::Task<void> Hooks::enter(std::string operation, std::vector<std::string> paths) {
    auto* self = this;
    co_await async::nextTick();
    bool counted = false;
    for (auto& [op, n] : self->m_counts) {
        if (op == operation) {
            ++n;
            counted = true;
        }
    }
    if (!counted)
        self->m_counts.emplace_back(operation, 1);

    for (auto it = self->m_deferrals.begin(); it != self->m_deferrals.end(); ++it) {
        if (!matches(it->operation, it->prefix, operation, paths))
            continue;
        auto state = it->state;
        // The entry goes before the wait, so it holds one call only and a second call passes or
        // meets the next deferral. The local shared pointer keeps the state alive.
        self->m_deferrals.erase(it);
        state->reached = true;
        bool proceed = co_await state->gate;
        if (!proceed)
            throw *state->error;
        break;
    }
    // Checked after the gate, so a call released while offline still fails. It leaves the planned
    // failures unspent.
    if (self->m_offline)
        throw Exception(codes::kUnavailable,
                        "The service is currently unavailable: the device is offline.");
    for (auto it = self->m_failures.begin(); it != self->m_failures.end(); ++it) {
        if (!matches(it->operation, it->prefix, operation, paths))
            continue;
        // Copied first, since erasing the entry destroys its error. With times 2, remaining goes
        // 2, 1, 0 and the second failing call removes the entry.
        Exception error = it->error;
        if (--it->remaining <= 0)
            self->m_failures.erase(it);
        throw error;
    }
}

}  // namespace cloud::embedded
