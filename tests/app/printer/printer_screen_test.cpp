// BluetoothPrinterScreen on the scripted plugin and a manual clock: the scan, connecting,
// reconnecting and forgetting with their messages; and the screen on this machine's own plugin
// when no adapter is there.
#include <QBluetoothLocalDevice>
#include <QStringList>

#include <memory>

#include <bluetooth/qt_printer_plugin.h>

#include "message_recorder.h"
#include "printer/bluetooth_printer_screen.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

using ostrel::BluetoothPrinterScreen;
using testsupport::await;
using testsupport::waitUntil;

class PrinterScreenTest : public PrinterFixture {
protected:
    std::unique_ptr<BluetoothPrinterScreen> open() {
        auto screen = std::make_unique<BluetoothPrinterScreen>(service);
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }

    // Starts a scan and waits until it runs its five seconds.
    void startScan(BluetoothPrinterScreen& screen) {
        screen.scanForPrinters();
        ASSERT_TRUE(waitingOnClock());
    }

    std::vector<std::string> listed(const BluetoothPrinterScreen& screen) const {
        std::vector<std::string> names;
        for (const BluetoothPrinter& p : screen.printers()->printers())
            names.push_back(p.name.value_or("<none>"));
        return names;
    }

    QStringList shown;
    testsupport::MessageRecorder recorder{shown};
};

TEST_F(PrinterScreenTest, LoadsTheRememberedPrinterWhenOpened) {
    remember("AA", "Kitchen XP-58");
    auto screen = open();
    EXPECT_TRUE(screen->hasSavedPrinter());
    EXPECT_EQ(screen->savedPrinterName(), "Kitchen XP-58");

    remember("BB", "");
    screen = open();
    EXPECT_TRUE(screen->hasSavedPrinter());
    EXPECT_EQ(screen->savedPrinterLabel(), "Bluetooth Printer");
}

TEST_F(PrinterScreenTest, AScanListsWhatIsFoundForFiveSecondsThenStopsAndKeepsTheList) {
    auto screen = open();
    EXPECT_TRUE(screen->showNoPrinters());
    startScan(*screen);
    EXPECT_TRUE(screen->scanning());
    EXPECT_FALSE(screen->showNoPrinters()) << "the hint shows during the scan";

    plugin->discover({ble("Kitchen XP-58", "AA")});
    ASSERT_TRUE(waitUntil([&] { return screen->printers()->count() == 1; }));
    plugin->discover({ble("Kitchen XP-58", "AA"), ble(std::nullopt, "CC"), ble("Counter", "BB")});
    ASSERT_TRUE(waitUntil([&] { return screen->printers()->count() == 2; }));
    EXPECT_EQ(listed(*screen), (std::vector<std::string>{"Kitchen XP-58", "Counter"}));

    // A second press during the scan does nothing.
    screen->scanForPrinters();
    clock->advance(4999ms);
    testsupport::drainEvents();
    EXPECT_TRUE(screen->scanning());
    EXPECT_EQ(plugin->startCount(), 1);
    EXPECT_EQ(plugin->stopCount(), 0);

    clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return !screen->scanning(); }));
    EXPECT_EQ(plugin->stopCount(), 1);
    EXPECT_FALSE(plugin->discovering());
    EXPECT_EQ(listed(*screen), (std::vector<std::string>{"Kitchen XP-58", "Counter"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();

    // A new scan starts with an empty list; finding nothing ends with the hint.
    startScan(*screen);
    EXPECT_EQ(screen->printers()->count(), 0);
    clock->advance(5s);
    ASSERT_TRUE(waitUntil([&] { return !screen->scanning(); }));
    EXPECT_TRUE(screen->showNoPrinters());
}

TEST_F(PrinterScreenTest, AScanThatCannotStartSaysWhyAndEnds) {
    auto screen = open();
    plugin->failNextStart("Cannot find valid Bluetooth adapter.");
    screen->scanForPrinters();
    ASSERT_TRUE(waitUntil([&] { return !screen->scanning(); }));
    EXPECT_EQ(shown,
              QStringList{"Could not scan for printers: Cannot find valid Bluetooth adapter."});
    EXPECT_EQ(plugin->stopCount(), 1);
    EXPECT_TRUE(screen->showNoPrinters());
}

TEST_F(PrinterScreenTest, ClosingDuringTheScanStopsItOnceAndShowsNothing) {
    auto screen = open();
    startScan(*screen);
    screen.reset();
    ASSERT_TRUE(waitUntil([&] { return !plugin->discovering(); }));
    EXPECT_EQ(plugin->stopCount(), 1);

    // A new scan of a later page is not ended by the closed page's wait.
    auto later = open();
    startScan(*later);
    clock->advance(4s);
    testsupport::drainEvents();
    EXPECT_TRUE(plugin->discovering());
    EXPECT_EQ(plugin->stopCount(), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

TEST_F(PrinterScreenTest, ConnectingRemembersThePrinterAndSaysSo) {
    remember("OLD", "Old Printer");
    auto screen = open();
    startScan(*screen);
    plugin->discover({ble("Kitchen XP-58", "AA")});
    ASSERT_TRUE(waitUntil([&] { return screen->printers()->count() == 1; }));

    // The found printers can be connected while the scan runs.
    screen->connectPrinter(0);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{"Kitchen XP-58 connected successfully."});
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(screen->hasSavedPrinter());
    EXPECT_EQ(screen->savedPrinterName(), "Kitchen XP-58");
    EXPECT_EQ(stored(kAddressKey), "AA");
    EXPECT_TRUE(screen->scanning());
}

TEST_F(PrinterScreenTest, ANamelessPrinterIsNamedInTheMessageAndOnTheSavedCard) {
    auto screen = open();
    await(screen->_connectPrinter(ble(std::nullopt, "AA")));
    EXPECT_EQ(shown, QStringList{"Bluetooth printer connected successfully."});
    EXPECT_EQ(screen->savedPrinterLabel(), "Bluetooth Printer");
}

struct ConnectFailure {
    const char* label;
    bool refuse;
    bool failWrites;
    bool failReads;
    const char* message;
};

void PrintTo(const ConnectFailure& c, std::ostream* os) {
    *os << c.label;
}

class ConnectFailureTest : public PrinterScreenTest,
                           public ::testing::WithParamInterface<ConnectFailure> {};

TEST_P(ConnectFailureTest, ShowsItsMessageAndLeavesTheSavedPrinterAlone) {
    const ConnectFailure& c = GetParam();
    auto screen = open();
    plugin->setConnectAnswer(!c.refuse);
    preferences->failWrites = c.failWrites;
    preferences->failReads = c.failReads;
    await(screen->_connectPrinter(ble("Kitchen XP-58", "AA")));
    EXPECT_EQ(shown, QStringList{c.message});
    EXPECT_FALSE(screen->busy());
    EXPECT_FALSE(screen->hasSavedPrinter());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"refused", true, false, false, "Could not connect to the printer."},
        ConnectFailure{"notRemembered", false, true, false, "Could not connect to the printer."},
        ConnectFailure{"savedNameUnreadable", false, false, true,
                       "Connection failed: The preferences file cannot be read."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PrinterScreenTest, OneConnectOrReconnectAtATime) {
    remember("AA", "Kitchen XP-58");
    auto screen = open();
    plugin->holdConnects(true);
    auto first = screen->_connectPrinter(ble("Kitchen XP-58", "AA"));
    EXPECT_TRUE(screen->busy());
    await(screen->_connectPrinter(ble("Counter", "BB")));
    await(screen->_reconnectSavedPrinter());
    EXPECT_EQ(plugin->connectRequests(), std::vector<std::string>{"AA"});
    EXPECT_EQ(plugin->startCount(), 0);

    plugin->releaseConnect(true);
    await(std::move(first));
    EXPECT_FALSE(screen->busy());
}

TEST_F(PrinterScreenTest, ReconnectingSaysWhetherTheSavedPrinterWasFound) {
    remember("AA", "Kitchen XP-58");
    auto screen = open();
    startScan(*screen);
    plugin->discover({ble("Counter", "BB")});
    ASSERT_TRUE(waitUntil([&] { return screen->printers()->count() == 1; }));

    // Not found: the reconnect's own scan reports nothing; the found printers hold only the
    // other printer.
    auto missing = screen->_reconnectSavedPrinter();
    ASSERT_TRUE(waitUntil([&] { return clock->pendingCount() == 2; }));
    EXPECT_TRUE(screen->busy());
    clock->advance(3s);
    await(std::move(missing));
    EXPECT_EQ(shown.value(0), "Saved printer could not be found. Make sure it is turned on.");
    EXPECT_FALSE(screen->busy());

    auto found = screen->_reconnectSavedPrinter();
    ASSERT_TRUE(waitUntil([&] { return clock->pendingCount() == 2; }));
    plugin->discover({ble("Kitchen XP-58", "AA")});
    ASSERT_TRUE(waitUntil([&] { return service->foundPrinters().size() == 1; }));
    clock->advance(3s);
    await(std::move(found));
    EXPECT_EQ(shown.value(1), "Kitchen XP-58 reconnected successfully.");
    // The screen's list is the one its own scan reported.
    EXPECT_EQ(listed(*screen), std::vector<std::string>{"Counter"});
}

TEST_F(PrinterScreenTest, ForgettingTakesTheSavedCardAwayAndKeepsTheList) {
    remember("AA", "Kitchen XP-58");
    auto screen = open();
    startScan(*screen);
    plugin->discover({ble("Kitchen XP-58", "AA")});
    ASSERT_TRUE(waitUntil([&] { return screen->printers()->count() == 1; }));

    await(screen->_forgetPrinter());
    EXPECT_EQ(shown, QStringList{"Saved printer forgotten."});
    EXPECT_FALSE(screen->hasSavedPrinter());
    EXPECT_EQ(screen->savedPrinterName(), "");
    EXPECT_EQ(screen->printers()->count(), 1);
    EXPECT_EQ(stored(kAddressKey), std::nullopt);
}

TEST_F(PrinterScreenTest, AForgetThatCannotBeWrittenKeepsTheSavedPrinterShown) {
    remember("AA", "Kitchen XP-58");
    auto screen = open();
    preferences->failWrites = true;
    await(screen->_forgetPrinter());
    EXPECT_EQ(
        shown,
        QStringList{"Could not forget the saved printer: The preferences file cannot be written."});
    EXPECT_TRUE(screen->hasSavedPrinter());
}

// The machine's own plugin: without an adapter (or BlueZ) the scan ends at once with Qt's text.
TEST(PrinterScreenWithoutAdapter, TheScanEndsWithThePlatformsReason) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    QTemporaryDir dir;
    auto store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    auto service = std::make_shared<ostrel::BluetoothPrinterService>(
        bluetooth::createQtPrinterPlugin(2s), ostrel::LocalPreferences::of(store),
        std::make_shared<async::ManualClock>());
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};
    BluetoothPrinterScreen screen(service);
    screen.scanForPrinters();
    ASSERT_TRUE(waitUntil([&] { return !screen.scanning(); }, 5s));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Could not scan for printers: ")) << shown[0].toStdString();
    EXPECT_GT(shown[0].size(), QString("Could not scan for printers: ").size());

    // Connecting fails the way a refused printer does.
    shown.clear();
    await(screen._connectPrinter(ble("Kitchen XP-58", "00:11:22:33:44:55")), 5s);
    EXPECT_EQ(shown, QStringList{"Could not connect to the printer."});
}

}  // namespace
}  // namespace printertest
