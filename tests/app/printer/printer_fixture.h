/*
 * Builds a printer service whose surroundings a test controls. The service reads and writes
 * through RecordingPreferences, which passes calls on to a real store in a temporary directory,
 * while the fixture's own helpers go straight to that store and so are neither recorded nor made
 * to fail. Time moves only when a test advances the manual clock, so a test first waits until the
 * service has a wait pending and then advances it.
 */
#pragma once

// The printer service and screen on a scripted plugin, a manual clock and a preferences file of
// their own; the preferences record what is written and can fail on request.

#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <async/clock.h>
#include <bluetooth/scripted_printer_plugin.h>
#include <prefs/preferences.h>

#include "services/bluetooth_printer_service.h"
#include "services/local_preferences.h"
#include "support/await.h"

namespace printertest {

using namespace std::chrono_literals;
using bluetooth::ConnectionKind;
using ostrel::BluetoothPrinter;

// The helpers below and the service meet only through these two keys, so they must stay equal to
// the ones the service uses.
inline constexpr const char* kAddressKey = "ostrel_saved_bluetooth_printer_address";
inline constexpr const char* kNameKey = "ostrel_saved_bluetooth_printer_name";

inline BluetoothPrinter ble(std::optional<std::string> name, std::string address) {
    return BluetoothPrinter{std::move(name), std::move(address),
                            ConnectionKind::bluetoothLowEnergy};
}

// Passes every call to a real store, after noting it ("set:key", "remove:key") and failing it
// when told to.
class RecordingPreferences final : public ostrel::LocalPreferences {
public:
    explicit RecordingPreferences(std::shared_ptr<ostrel::LocalPreferences> inner)
        : m_inner(std::move(inner)) {}

    // Reads leave no entry in calls; only writes do.
    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        // The local copy lives in the coroutine frame and keeps the store alive if this object is
        // destroyed while the call is suspended. No member is touched after the co_await, here and
        // in the methods below.
        auto inner = m_inner;
        if (failReads)
            throw std::runtime_error("The preferences file cannot be read.");
        auto reading = inner->getString(std::move(key));
        co_return co_await std::move(reading);
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        auto inner = m_inner;
        // Checked before the call is noted, so a refused write leaves no entry and does not reach
        // the store. The exception is thrown inside the coroutine and reaches the caller when it
        // awaits the task.
        if (failWrites)
            throw std::runtime_error("The preferences file cannot be written.");
        // Noted before the write completes, and before the key is moved away on the next line.
        calls.push_back("set:" + key);
        auto writing = inner->setString(std::move(key), std::move(value));
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(std::string key) override {
        auto inner = m_inner;
        if (failWrites)
            throw std::runtime_error("The preferences file cannot be written.");
        calls.push_back("remove:" + key);
        auto removing = inner->remove(std::move(key));
        co_await std::move(removing);
    }
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        auto inner = m_inner;
        if (failWrites)
            throw std::runtime_error("The preferences file cannot be written.");
        // An edit is one entry without keys, however many values the change touches.
        calls.push_back("edit");
        auto editing = inner->edit(std::move(change));
        co_await std::move(editing);
    }

    // Looked at on every call, so a test can switch them in the middle of its run.
    bool failReads = false;
    bool failWrites = false;
    std::vector<std::string> calls;

private:
    std::shared_ptr<ostrel::LocalPreferences> m_inner;
};

class PrinterFixture : public ::testing::Test {
protected:
    PrinterFixture()
        : store(prefs::Preferences::openForTesting(dir.filePath("preferences.json"))),
          preferences(std::make_shared<RecordingPreferences>(ostrel::LocalPreferences::of(store))),
          plugin(std::make_shared<bluetooth::ScriptedPrinterPlugin>()),
          clock(std::make_shared<async::ManualClock>()),
          service(std::make_shared<ostrel::BluetoothPrinterService>(plugin, preferences, clock)) {}

    std::optional<std::string> stored(const char* key) const { return store->getString(key); }

    // Stands for a printer saved by an earlier run. Both writes are awaited, so the service finds
    // address and name together.
    void remember(const std::string& address, const std::string& name) {
        testsupport::await(store->setString(kAddressKey, address));
        testsupport::await(store->setString(kNameKey, name));
    }

    // Lets the event loop run until the clock has a wait pending (a scan or reconnect waiting).
    bool waitingOnClock() {
        return testsupport::waitUntil([&] { return clock->pendingCount() > 0; });
    }

    // The order matters: members are built from top to bottom and each later one uses those above
    // it, and on destruction the directory goes last, after the fixture has let go of the store in
    // it.
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<RecordingPreferences> preferences;
    std::shared_ptr<bluetooth::ScriptedPrinterPlugin> plugin;
    std::shared_ptr<async::ManualClock> clock;
    std::shared_ptr<ostrel::BluetoothPrinterService> service;
};

}  // namespace printertest
