#pragma once

// A monitor driven by a test: it reports the kinds it is told, emits changes on request and
// fails checks on request.

#include <exception>
#include <string>

#include "connectivity/monitor.h"

namespace connectivity {

class OSTREL_CONNECTIVITY_EXPORT ScriptedMonitor final : public Monitor {
public:
    explicit ScriptedMonitor(Kinds initial = {Kind::wifi});
    ~ScriptedMonitor() override;

    QCoro::Task<Kinds> checkConnectivity() override;
    async::Broadcast<Kinds>& changes() override;

    // What the next checks report, without an event.
    void setKinds(Kinds kinds);
    // Sets the current kinds and publishes them on the change stream.
    void change(Kinds kinds);
    // The next check fails with MonitorError(message) (or `error`); later checks succeed again.
    void failNextCheck(std::string message);
    void failNextCheck(std::exception_ptr error);

    const Kinds& kinds() const { return m_kinds; }
    int checkCount() const { return m_checks; }
    // Subscriptions currently open on the change stream.
    size_t listenerCount() const { return m_changes.listenerCount(); }

private:
    Kinds m_kinds;
    std::exception_ptr m_nextError;
    int m_checks = 0;
    async::Broadcast<Kinds> m_changes;
};

}  // namespace connectivity
