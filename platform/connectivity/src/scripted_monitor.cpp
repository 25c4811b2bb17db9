/*
 * Answers connectivity checks from stored kinds or a stored error, and publishes a change when
 * told to.
 */
#include "connectivity/scripted_monitor.h"

#include <utility>

#include "async/async.h"

namespace connectivity {

ScriptedMonitor::ScriptedMonitor(Kinds initial) : m_kinds(std::move(initial)) {}
ScriptedMonitor::~ScriptedMonitor() = default;

QCoro::Task<Kinds> ScriptedMonitor::checkConnectivity() {
    ++m_checks;
    // Read now, answer on the next turn, as a platform call would.
    Kinds kinds = m_kinds;
    // Taking the error out here makes one check fail and the next succeed, even when both are
    // pending together.
    std::exception_ptr error = std::exchange(m_nextError, nullptr);
    co_await async::nextTick();
    if (error)
        std::rethrow_exception(error);
    co_return kinds;
}

async::Broadcast<Kinds>& ScriptedMonitor::changes() {
    return m_changes;
}

void ScriptedMonitor::setKinds(Kinds kinds) {
    m_kinds = std::move(kinds);
}

void ScriptedMonitor::change(Kinds kinds) {
    // Stored first, so a check made by a listener reads the new kinds.
    m_kinds = kinds;
    m_changes.publish(std::move(kinds));
}

void ScriptedMonitor::failNextCheck(std::string message) {
    failNextCheck(std::make_exception_ptr(MonitorError(message)));
}

void ScriptedMonitor::failNextCheck(std::exception_ptr error) {
    // A second call before the next check replaces the first error; a null pointer cancels it.
    m_nextError = std::move(error);
}

}  // namespace connectivity
