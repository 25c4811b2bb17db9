// Shows the printer page for a look (not a test), light and dark at two widths:
//   printer_preview <out-dir>            scripted printers: empty, scanning with printers found,
//                                        a saved printer, the hint after an empty scan
//   printer_preview <out-dir> --machine  this machine's own Bluetooth (here: no adapter)
// Run under xvfb-run.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <async/clock.h>
#include <bluetooth/qt_printer_plugin.h>
#include <bluetooth/scripted_printer_plugin.h>
#include <prefs/preferences.h>

#include "printer/bluetooth_printer_screen.h"
#include "services/bluetooth_printer_service.h"
#include "services/local_preferences.h"
#include "support/await.h"
#include "support/screen_view_host.h"

using namespace std::chrono_literals;
using ostrel::BluetoothPrinter;

namespace {

// The name must not be null, because a std::string is built from it.
BluetoothPrinter ble(const char* name, const char* address) {
    return BluetoothPrinter{std::string(name), address,
                            bluetooth::ConnectionKind::bluetoothLowEnergy};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Has to come before any Qt Quick Controls are loaded, as the style cannot be changed
    // afterwards.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The directory must already exist, since saving an image does not create it. The switch is
    // recognised only as the second argument.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool machine = argc > 2 && QByteArray(argv[2]) == "--machine";
    QTemporaryDir dir;
    auto store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));

    for (bool dark : {false, true}) {
        for (int width : {420, 1280}) {
            // All four rounds share one store, so a printer left by the round before would
            // otherwise show in the first picture.
            testsupport::await(store->remove("ostrel_saved_bluetooth_printer_address"));
            testsupport::await(store->remove("ostrel_saved_bluetooth_printer_name"));
            auto scripted = std::make_shared<bluetooth::ScriptedPrinterPlugin>();
            auto clock = std::make_shared<async::ManualClock>();
            // The scripted plugin keeps its own pointer because the steps below steer it; with
            // --machine the service gets the real one instead.
            std::shared_ptr<bluetooth::PrinterPlugin> plugin = scripted;
            if (machine)
                plugin = bluetooth::createQtPrinterPlugin(2s);
            // The view is handed no service, so the shared instance must be in place before the
            // view is created.
            ostrel::BluetoothPrinterService::setInstanceForTesting(
                std::make_shared<ostrel::BluetoothPrinterService>(
                    plugin, ostrel::LocalPreferences::of(store), clock));

            // Engine and window are declared before the host, so they outlive it at the end of the
            // round.
            QQmlEngine engine;
            QQuickWindow window;
            window.resize(width, 820);
            QString errors;
            auto host = testsupport::createScreenHost(
                engine, window, QStringLiteral("BluetoothPrinterScreenView.qml"), &errors,
                QStringLiteral("Component.onCompleted: AppTheme.dark = %1")
                    .arg(dark ? "true" : "false"));
            if (!host) {
                qWarning().noquote() << errors;
                return 1;
            }
            window.show();
            auto* screen = testsupport::hostedScreen<ostrel::BluetoothPrinterScreen>(host.get());
            // For example, the dark round at width 420 saves its first picture as
            // printer_dark_420_opened.png.
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light").arg(width);
            auto shot = [&](const char* name) {
                // Runs the event loop in real time, so that bindings and animations settle. The
                // manual clock stands still meanwhile, which keeps a scan or reconnect in the
                // state being pictured.
                testsupport::drainEvents(std::chrono::milliseconds(500));
                window.grabWindow().save(out + "/printer_" + tag + "_" + name + ".png");
            };
            shot("opened");
            screen->scanForPrinters();
            if (machine) {
                // Nothing advances the manual clock in this mode. The picture is taken after five
                // seconds at the latest, whether or not the scan has ended.
                testsupport::waitUntil([&] { return !screen->scanning(); }, 5s);
                shot("scan_failed");
                continue;
            }
            // Printers are announced only once the scan is in its timed wait.
            testsupport::waitUntil([&] { return clock->pendingCount() > 0; });
            scripted->discover({ble("Kitchen XP-58", "66:22:B3:10:4F:01"),
                                ble("MTP-II Counter Printer", "DC:0D:30:9A:12:7E"),
                                ble("BlueTooth Printer 58mm with a rather long announced name",
                                    "86:67:7A:00:12:34")});
            shot("scanning");
            // Row 0 is picked while the scan's wait is still pending, as the clock has not moved
            // yet.
            screen->connectPrinter(0);
            testsupport::waitUntil([&] { return screen->hasSavedPrinter(); });
            shot("connected");
            // Must be set before the reconnect starts, so that the attempt stays open until it is
            // released below.
            scripted->holdConnects(true);
            screen->reconnectSavedPrinter();
            shot("reconnecting");
            // Gets past the wait before the connection attempt, which then reaches the plugin and
            // is held there. Releasing it earlier would find nothing to release.
            clock->advance(5s);
            testsupport::waitUntil([&] { return scripted->heldConnectCount() > 0; });
            scripted->releaseConnect(true);
            testsupport::waitUntil([&] { return !screen->busy() && !screen->scanning(); });
            screen->forgetPrinter();
            testsupport::waitUntil([&] { return !screen->hasSavedPrinter(); });
            // This time no printer is announced, so advancing the clock ends the scan empty and
            // brings up the hint.
            screen->scanForPrinters();
            testsupport::waitUntil([&] { return clock->pendingCount() > 0; });
            clock->advance(5s);
            testsupport::waitUntil([&] { return !screen->scanning(); });
            shot("nothing_found");
        }
    }
    // Drops the last round's service while the application object still exists.
    ostrel::BluetoothPrinterService::resetForTesting();
    return 0;
}
