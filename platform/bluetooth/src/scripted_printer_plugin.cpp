/*
 * Plays the printer plugin from a test's script: the setters store what the next calls should do,
 * and the coroutines take it up, count the call and answer on a later turn. Held connects queue up
 * and are answered oldest first.
 */
#include "bluetooth/scripted_printer_plugin.h"

#include <utility>

namespace bluetooth {

ScriptedPrinterPlugin::ScriptedPrinterPlugin() = default;
ScriptedPrinterPlugin::~ScriptedPrinterPlugin() = default;

async::Broadcast<Printers>& ScriptedPrinterPlugin::discoveredPrinters() {
    return m_printers;
}

QCoro::Task<void> ScriptedPrinterPlugin::startDiscovery() {
    ++m_starts;
    // Taken before the wait, so one scripted failure serves exactly one start.
    const std::string error = std::exchange(m_nextStartError, {});
    // Answer on the next turn, as a platform call would.
    co_await async::nextTick();
    if (!error.empty())
        throw DiscoveryError(error);
    m_discovering = true;
}

QCoro::Task<void> ScriptedPrinterPlugin::stopDiscovery() {
    ++m_stops;
    const std::string error = std::exchange(m_nextStopError, {});
    co_await async::nextTick();
    if (!error.empty())
        throw DiscoveryError(error);
    m_discovering = false;
}

QCoro::Task<bool> ScriptedPrinterPlugin::connect(DiscoveredPrinter printer) {
    m_connects.push_back(printer.address);
    if (m_hold) {
        async::OneShot<bool> answer;
        // The queued copy shares its result with the local one awaited below, which is how
        // releaseConnect reaches this call.
        m_held.push_back(answer);
        co_return co_await answer;
    }
    // Read before the wait: a setConnectAnswer made meanwhile affects only later connects.
    const bool answer = m_connectAnswer;
    co_await async::nextTick();
    co_return answer;
}

void ScriptedPrinterPlugin::discover(Printers printers) {
    m_printers.publish(std::move(printers));
}

void ScriptedPrinterPlugin::failNextStart(std::string message) {
    m_nextStartError = std::move(message);
}

void ScriptedPrinterPlugin::failNextStop(std::string message) {
    m_nextStopError = std::move(message);
}

void ScriptedPrinterPlugin::setConnectAnswer(bool answer) {
    m_connectAnswer = answer;
}

void ScriptedPrinterPlugin::holdConnects(bool hold) {
    // Switching this off does not answer connects already held; each still needs releaseConnect.
    m_hold = hold;
}

void ScriptedPrinterPlugin::releaseConnect(bool answer) {
    if (m_held.empty())
        return;
    async::OneShot<bool> oldest = m_held.front();
    m_held.pop_front();
    oldest.resolve(answer);
}

}  // namespace bluetooth
