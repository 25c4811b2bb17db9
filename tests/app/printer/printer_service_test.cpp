// BluetoothPrinterService on the scripted plugin: which printers are offered, how a printer is
// remembered and forgotten, the reconnect's three-second search and the single subscription.
#include <string>
#include <vector>

#include "printer_fixture.h"

namespace printertest {
namespace {

using testsupport::await;
using testsupport::waitUntil;

class PrinterServiceTest : public PrinterFixture {};

TEST_F(PrinterServiceTest, OffersOnlyLowEnergyPrintersWithANameInThePluginsOrder) {
    std::vector<std::vector<BluetoothPrinter>> events;
    await(service->startScan([&](std::vector<BluetoothPrinter> p) { events.push_back(p); }));
    EXPECT_TRUE(plugin->discovering());

    plugin->discover({
        ble(std::nullopt, "00:00:00:00:00:01"),
        ble("Kitchen XP-58", "00:00:00:00:00:02"),
        ble("", "00:00:00:00:00:03"),
        ble(" \t ", "00:00:00:00:00:04"),
        {"Office Laser", "00:00:00:00:00:05", ConnectionKind::bluetoothClassic},
        {"Till USB", "usb-1", ConnectionKind::usb},
        {"Network Printer", "10.0.0.9", ConnectionKind::network},
        ble(" Counter ", "00:00:00:00:00:08"),
    });
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    const std::vector<BluetoothPrinter> expected = {ble("Kitchen XP-58", "00:00:00:00:00:02"),
                                                    ble(" Counter ", "00:00:00:00:00:08")};
    EXPECT_EQ(events[0], expected);
    EXPECT_EQ(service->foundPrinters(), expected);

    // Each event replaces the whole list.
    plugin->discover({ble(std::nullopt, "00:00:00:00:00:01")});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_TRUE(events[1].empty());
    EXPECT_TRUE(service->foundPrinters().empty());
}

TEST_F(PrinterServiceTest, ANewScanReplacesTheOldSubscription) {
    int first = 0;
    int second = 0;
    await(service->startScan([&](std::vector<BluetoothPrinter>) { ++first; }));
    await(service->startScan([&](std::vector<BluetoothPrinter>) { ++second; }));
    EXPECT_EQ(plugin->listenerCount(), 1u);

    plugin->discover({ble("Kitchen XP-58", "AA")});
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    testsupport::drainEvents();
    EXPECT_EQ(first, 0);
}

TEST_F(PrinterServiceTest, AnEventQueuedBeforeTheNextScanReachesOnlyTheNewCallback) {
    int first = 0;
    int second = 0;
    await(service->startScan([&](std::vector<BluetoothPrinter>) { ++first; }));
    plugin->discover({ble("Kitchen XP-58", "AA")});  // queued for the first subscription
    auto restart = service->startScan([&](std::vector<BluetoothPrinter>) { ++second; });
    await(std::move(restart));
    testsupport::drainEvents();
    EXPECT_EQ(first, 0);
}

TEST_F(PrinterServiceTest, StopScanStopsDiscoveryAndEndsTheSubscription) {
    int calls = 0;
    await(service->startScan([&](std::vector<BluetoothPrinter>) { ++calls; }));
    await(service->stopScan());
    EXPECT_FALSE(plugin->discovering());
    EXPECT_FALSE(service->subscribed());
    plugin->discover({ble("Kitchen XP-58", "AA")});
    testsupport::drainEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(PrinterServiceTest, DiscoveryErrorsReachTheCaller) {
    plugin->failNextStart("Cannot find valid Bluetooth adapter.");
    try {
        await(service->startScan({}));
        ADD_FAILURE() << "the scan started";
    } catch (const bluetooth::DiscoveryError& e) {
        EXPECT_STREQ(e.what(), "Cannot find valid Bluetooth adapter.");
    }

    plugin->failNextStop("Bluetooth adapter error.");
    EXPECT_THROW(await(service->stopScan()), bluetooth::DiscoveryError);
    // The subscription ends all the same.
    EXPECT_FALSE(service->subscribed());
}

struct RememberCase {
    const char* label;
    std::optional<std::string> name;
    const char* storedName;
};

void PrintTo(const RememberCase& c, std::ostream* os) {
    *os << c.label;
}

class RememberTest : public PrinterFixture, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(RememberTest, ConnectingRemembersTheAddressAndTheName) {
    const RememberCase& c = GetParam();
    EXPECT_TRUE(await(service->connectAndRemember(ble(c.name, "11:22:33:44:55:66"))));
    EXPECT_EQ(stored(kAddressKey), "11:22:33:44:55:66");
    EXPECT_EQ(stored(kNameKey), c.storedName);
    EXPECT_TRUE(await(service->hasSavedPrinter()));
    EXPECT_EQ(await(service->getSavedPrinterName()), std::string(c.storedName));
    EXPECT_EQ(plugin->connectRequests(), std::vector<std::string>{"11:22:33:44:55:66"});
}

INSTANTIATE_TEST_SUITE_P(Names, RememberTest,
                         ::testing::Values(RememberCase{"named", "Kitchen XP-58", "Kitchen XP-58"},
                                           RememberCase{"nameless", std::nullopt,
                                                        "Bluetooth Printer"},
                                           RememberCase{"blank", "   ", "Bluetooth Printer"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PrinterServiceTest, ARefusedConnectionOrAFailedWriteGivesFalse) {
    plugin->setConnectAnswer(false);
    EXPECT_FALSE(await(service->connectAndRemember(ble("Kitchen XP-58", "AA"))));
    EXPECT_TRUE(preferences->calls.empty());

    plugin->setConnectAnswer(true);
    preferences->failWrites = true;
    EXPECT_FALSE(await(service->connectAndRemember(ble("Kitchen XP-58", "AA"))));
    EXPECT_EQ(stored(kAddressKey), std::nullopt);
}

TEST_F(PrinterServiceTest, ForgetRemovesTheAddressAndThenTheName) {
    remember("AA", "Kitchen XP-58");
    await(service->forgetPrinter());
    EXPECT_EQ(preferences->calls, (std::vector<std::string>{std::string("remove:") + kAddressKey,
                                                            std::string("remove:") + kNameKey}));
    EXPECT_EQ(stored(kAddressKey), std::nullopt);
    EXPECT_EQ(stored(kNameKey), std::nullopt);
    EXPECT_FALSE(await(service->hasSavedPrinter()));
    EXPECT_EQ(await(service->getSavedPrinterName()), "");
    // Forgetting with nothing remembered is fine.
    EXPECT_NO_THROW(await(service->forgetPrinter()));
}

TEST_F(PrinterServiceTest, TheGettersTrimAndABlankAddressIsNoSavedPrinter) {
    remember("  ", "  Kitchen XP-58  ");
    EXPECT_FALSE(await(service->hasSavedPrinter()));
    EXPECT_EQ(await(service->getSavedPrinterName()), "Kitchen XP-58");
}

TEST_F(PrinterServiceTest, PreferencesErrorsOfTheGettersAndForgetReachTheCaller) {
    preferences->failReads = true;
    EXPECT_THROW(await(service->hasSavedPrinter()), std::runtime_error);
    EXPECT_THROW(await(service->getSavedPrinterName()), std::runtime_error);
    preferences->failWrites = true;
    EXPECT_THROW(await(service->forgetPrinter()), std::runtime_error);
}

TEST_F(PrinterServiceTest, ReconnectWithNothingRememberedGivesNoneWithoutScanning) {
    for (const char* address : {"", "   "}) {
        if (*address)
            remember(address, "Kitchen XP-58");
        EXPECT_EQ(await(service->reconnectSavedPrinter()), std::nullopt) << '"' << address << '"';
    }
    EXPECT_EQ(plugin->startCount(), 0);
    EXPECT_EQ(clock->pendingCount(), 0u);
    EXPECT_TRUE(plugin->connectRequests().empty());
}

TEST_F(PrinterServiceTest, ARememberedPrinterNotFoundWithinThreeSecondsGivesNone) {
    remember("AA", "Kitchen XP-58");
    std::optional<std::optional<BluetoothPrinter>> result;
    auto run = [&]() -> QCoro::Task<void> {
        auto reconnecting = service->reconnectSavedPrinter();
        result = co_await std::move(reconnecting);
    };
    auto task = run();
    ASSERT_TRUE(waitingOnClock());
    EXPECT_EQ(plugin->startCount(), 1);
    plugin->discover({ble("Other Printer", "BB")});
    clock->advance(2999ms);
    testsupport::drainEvents();
    EXPECT_FALSE(result.has_value()) << "the search ended before three seconds";

    clock->advance(1ms);
    await(std::move(task));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(plugin->connectRequests().empty());
    // The search goes on until the next stopScan.
    EXPECT_TRUE(plugin->discovering());
}

TEST_F(PrinterServiceTest, ARememberedPrinterFoundIsConnectedUnlessItRefuses) {
    remember("AA", "Kitchen XP-58");
    for (bool answer : {true, false}) {
        plugin->setConnectAnswer(answer);
        auto reconnecting = service->reconnectSavedPrinter();
        ASSERT_TRUE(waitingOnClock());
        plugin->discover({ble("Other Printer", "BB"), ble("Kitchen XP-58", "AA")});
        ASSERT_TRUE(waitUntil([&] { return service->foundPrinters().size() == 2; }));
        clock->advance(3s);
        const auto printer = await(std::move(reconnecting));
        if (answer) {
            EXPECT_EQ(printer, ble("Kitchen XP-58", "AA"));
        } else {
            EXPECT_EQ(printer, std::nullopt);
        }
    }
    EXPECT_EQ(plugin->connectRequests(), (std::vector<std::string>{"AA", "AA"}));
}

TEST_F(PrinterServiceTest, AReconnectWhoseScanFailsGivesNone) {
    remember("AA", "Kitchen XP-58");
    plugin->failNextStart("Cannot find valid Bluetooth adapter.");
    EXPECT_EQ(await(service->reconnectSavedPrinter()), std::nullopt);
    preferences->failReads = true;
    EXPECT_EQ(await(service->reconnectSavedPrinter()), std::nullopt);
}

}  // namespace
}  // namespace printertest
