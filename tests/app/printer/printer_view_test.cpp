// The page offscreen, on the scripted plugin: it loads without a QML warning, its buttons follow
// the screen's state, a row's "Connect" connects that printer and Escape asks to close.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <algorithm>

#include "message_recorder.h"
#include "printer/bluetooth_printer_screen.h"
#include "printer_fixture.h"
#include "support/screen_view_host.h"

namespace printertest {
namespace {

QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class PrinterViewTest : public PrinterFixture {
protected:
    PrinterViewTest() {
        ostrel::BluetoothPrinterService::setInstanceForTesting(service);
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~PrinterViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
        ostrel::BluetoothPrinterService::resetForTesting();
    }

    void load() {
        window.resize(900, 700);
        QString errors;
        host = testsupport::createScreenHost(
            engine, window, QStringLiteral("BluetoothPrinterScreenView.qml"), &errors);
        ASSERT_TRUE(host) << errors.toStdString();
        window.show();
        screen = testsupport::hostedScreen<ostrel::BluetoothPrinterScreen>(host.get());
        ASSERT_TRUE(screen) << warnings.join("\n").toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
        testsupport::drainEvents();
    }

    QQuickItem* item(const char* name) const { return host->findChild<QQuickItem*>(name); }
    bool shown(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // A list's delegates are in the item tree, not among the view's QObject children.
    static void visibleItemsNamed(QQuickItem* root, const QString& name,
                                  QList<QQuickItem*>& found) {
        for (QQuickItem* child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                found.append(child);
            visibleItemsNamed(child, name, found);
        }
    }
    void click(QQuickItem* target) {
        ASSERT_TRUE(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    QStringList warnings;
    QStringList messages;
    testsupport::MessageRecorder recorder{messages};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;
    ostrel::BluetoothPrinterScreen* screen = nullptr;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(PrinterViewTest, TheButtonsFollowTheScanAndARowConnectsItsPrinter) {
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_FALSE(shown("savedPrinterCard"));
    EXPECT_TRUE(shown("noPrintersText"));
    EXPECT_FALSE(shown("availableHeading"));
    QQuickItem* scan = item("scanButton");
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->property("text").toString(), "Scan for Printers");

    click(scan);
    ASSERT_TRUE(waitingOnClock());
    EXPECT_EQ(scan->property("text").toString(), "Scanning...");
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_FALSE(shown("noPrintersText"));

    plugin->discover({ble("Kitchen XP-58", "AA"), ble("Counter", "BB")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown("availableHeading"); }));
    testsupport::drainEvents();
    QList<QQuickItem*> connects;
    visibleItemsNamed(host.get(), "connectButton", connects);
    ASSERT_EQ(connects.size(), 2);
    std::sort(connects.begin(), connects.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    click(connects[1]);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown("savedPrinterCard"); }));
    EXPECT_EQ(plugin->connectRequests(), std::vector<std::string>{"BB"});
    EXPECT_EQ(item("savedPrinterName")->property("text").toString(), "Counter");
    EXPECT_EQ(messages, QStringList{"Counter connected successfully."});

    clock->advance(5s);
    ASSERT_TRUE(testsupport::waitUntil([&] { return scan->isEnabled(); }));
    EXPECT_EQ(scan->property("text").toString(), "Scan for Printers");

    click(item("forgetButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown("savedPrinterCard"); }));
    EXPECT_TRUE(shown("availableHeading"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PrinterViewTest, WhileBusyReconnectShowsItsRingAndTheOtherButtonsWait) {
    remember("AA", "Kitchen XP-58");
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(shown("savedPrinterCard"));
    QQuickItem* reconnect = item("reconnectButton");
    click(reconnect);
    ASSERT_TRUE(waitingOnClock());
    EXPECT_FALSE(reconnect->isEnabled());
    EXPECT_FALSE(item("forgetButton")->isEnabled());
    QQuickItem* ring = reconnect->findChild<QQuickItem*>("progressRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    clock->advance(3s);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reconnect->isEnabled(); }));
    EXPECT_EQ(messages,
              QStringList{"Saved printer could not be found. Make sure it is turned on."});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(PrinterViewTest, EscapeAsksToClose) {
    ASSERT_NO_FATAL_FAILURE(load());
    QSignalSpy closeRequests(testsupport::hostedView(host.get()), SIGNAL(closeRequested()));
    window.requestActivate();
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return closeRequests.count() == 1; }));
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return closeRequests.count() == 2; }));
}

}  // namespace
}  // namespace printertest
