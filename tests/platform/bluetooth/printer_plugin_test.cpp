// The printer plugins. The machine's own plugin is tested where it can run everywhere: on a
// machine without a Bluetooth adapter (or without BlueZ) discovery fails with the platform's text,
// quickly, and a connect answers false.
#include <QBluetoothLocalDevice>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "bluetooth/qt_printer_plugin.h"
#include "bluetooth/scripted_printer_plugin.h"
#include "support/await.h"

namespace {

using namespace std::chrono_literals;
using bluetooth::ConnectionKind;
using bluetooth::DiscoveredPrinter;
using bluetooth::DiscoveryError;

// A skip in SetUp() keeps the test body from running, so these expectations apply just where Qt
// lists no local adapter.
class QtPluginWithoutAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            GTEST_SKIP() << "this machine has a Bluetooth adapter";
    }
};

TEST_F(QtPluginWithoutAdapter, DiscoveryFailsWithThePlatformsTextAndCanBeStopped) {
    auto plugin = bluetooth::createQtPrinterPlugin();
    // The second round shows that a failed start leaves the plugin able to fail the same way
    // again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            testsupport::await(plugin->startDiscovery(), 5s);
            ADD_FAILURE() << "discovery started without an adapter";
        } catch (const DiscoveryError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // Nothing is running after two failed starts, yet stopping must still complete without an
    // exception.
    EXPECT_NO_THROW(testsupport::await(plugin->stopDiscovery(), 5s));
}

TEST_F(QtPluginWithoutAdapter, ConnectAnswersFalse) {
    // The 2s given to the plugin stay below the 5s that the test waits.
    auto plugin = bluetooth::createQtPrinterPlugin(2s);
    const DiscoveredPrinter printer{"Shop Printer", "00:11:22:33:44:55",
                                    ConnectionKind::bluetoothLowEnergy};
    EXPECT_FALSE(testsupport::await(plugin->connect(printer), 5s));
}

TEST(UnavailablePrinterPlugin, FailsDiscoveryWithItsReasonAndRefusesConnects) {
    auto plugin = bluetooth::createUnavailablePrinterPlugin("No printer support here.");
    try {
        testsupport::await(plugin->startDiscovery());
        ADD_FAILURE() << "discovery started";
    } catch (const DiscoveryError& e) {
        EXPECT_STREQ(e.what(), "No printer support here.");
    }
    // An empty printer is enough, since the refusal must not depend on which printer is asked for.
    EXPECT_FALSE(testsupport::await(plugin->connect(DiscoveredPrinter{})));
}

// Answers go to the oldest waiting request: the first release, false, belongs to "AA" and the
// second, true, to "BB". Giving them out newest first would swap the two results.
TEST(ScriptedPrinterPlugin, HeldConnectsWaitForTheirAnswerInOrder) {
    bluetooth::ScriptedPrinterPlugin plugin;
    plugin.holdConnects(true);
    auto first = plugin.connect(DiscoveredPrinter{"A", "AA", ConnectionKind::bluetoothLowEnergy});
    auto second = plugin.connect(DiscoveredPrinter{"B", "BB", ConnectionKind::bluetoothLowEnergy});
    // Both connects must be waiting before any answer is given, so a wrong count ends the test
    // here.
    ASSERT_EQ(plugin.heldConnectCount(), 2u);
    plugin.releaseConnect(false);
    plugin.releaseConnect(true);
    // Awaited after both releases, because a held connect has no answer to deliver until then.
    EXPECT_FALSE(testsupport::await(std::move(first)));
    EXPECT_TRUE(testsupport::await(std::move(second)));
    EXPECT_EQ(plugin.connectRequests(), (std::vector<std::string>{"AA", "BB"}));
}

}  // namespace
