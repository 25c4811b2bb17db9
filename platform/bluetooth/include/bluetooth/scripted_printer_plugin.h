#pragma once

// A printer plugin driven by a test: discovery events on demand, scripted connect answers
// (held back until released, when asked) and failures of start and stop.

#include <deque>
#include <string>
#include <vector>

#include "async/async.h"
#include "bluetooth/printer_plugin.h"

namespace bluetooth {

class OSTREL_BLUETOOTH_EXPORT ScriptedPrinterPlugin final : public PrinterPlugin {
public:
    ScriptedPrinterPlugin();
    ~ScriptedPrinterPlugin() override;

    async::Broadcast<Printers>& discoveredPrinters() override;
    QCoro::Task<void> startDiscovery() override;
    QCoro::Task<void> stopDiscovery() override;
    QCoro::Task<bool> connect(DiscoveredPrinter printer) override;

    // Publishes one discovery event (whether or not discovery runs, as a late platform event
    // would).
    void discover(Printers printers);
    // The next start or stop fails with DiscoveryError(message); later ones succeed again.
    void failNextStart(std::string message);
    void failNextStop(std::string message);
    // What connects answer from now on (true at first).
    void setConnectAnswer(bool answer);
    // While held, connects wait until releaseConnect answers the oldest of them.
    void holdConnects(bool hold);
    void releaseConnect(bool answer);

    bool discovering() const { return m_discovering; }
    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }
    // The addresses asked for, in order.
    const std::vector<std::string>& connectRequests() const { return m_connects; }
    size_t heldConnectCount() const { return m_held.size(); }
    size_t listenerCount() const { return m_printers.listenerCount(); }

private:
    async::Broadcast<Printers> m_printers;
    std::string m_nextStartError;
    std::string m_nextStopError;
    bool m_connectAnswer = true;
    bool m_hold = false;
    std::deque<async::OneShot<bool>> m_held;
    bool m_discovering = false;
    int m_starts = 0;
    int m_stops = 0;
    std::vector<std::string> m_connects;
};

}  // namespace bluetooth
