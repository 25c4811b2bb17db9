// The invoice view and its receipt dialog load offscreen, bound to their screen, without a QML
// warning; the buttons reach the screen's actions.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <printing/recording_doubles.h>

#include "sales/invoice_screen.h"
#include "support/await.h"

// Pulls in the static plugin behind the Ostrel.App import of the test's QML.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

// A Qt message handler is a plain function and cannot capture, so the messages are kept in a
// global.
QStringList warnings;

// Keeps warnings and worse; debug and info output is dropped.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
}

TEST(InvoiceView, LoadsWithoutWarningsAndOpensTheReceipt) {
    auto printer = std::make_shared<printing::RecordingPrinting>();
    auto sheet = std::make_shared<printing::RecordingShareSheet>();
    // QML creates the screen itself and passes no Environment, so the doubles must be the defaults
    // before the component is created.
    ostrel::InvoiceScreen::setDefaultFacilitiesForTesting(printer, sheet);
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        // The inner scope destroys the view, the engine and the window while the handler is still
        // installed, so warnings from the teardown count too.
        QQuickWindow window;
        window.resize(1000, 800);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Ostrel.App
Page {
    InvoiceScreenView {
        objectName: "view"
        invoiceNumber: "INV-9"
        customerName: "Bola Ahmed"
        quantity: 2
        unitPrice: 10.5
        subtotal: 21
        totalAmount: 21
    }
}
)",
                          QUrl(QStringLiteral("qrc:/invoicetest/Host.qml")));
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        QObject* view = object->findChild<QObject*>("view");
        ASSERT_TRUE(view);
        // The view exposes its C++ screen as a property, which lets the test call the actions
        // directly.
        auto* screen = view->property("invoiceScreen").value<ostrel::InvoiceScreen*>();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }));
        EXPECT_EQ(screen->amountText(), "₦21.00");
        screen->_showReceipt();
        // Lets the bindings and the receipt dialog react to the open state before printing closes
        // it again.
        testsupport::drainEvents();
        screen->_printReceipt();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !printer->jobs.empty(); }));
        EXPECT_EQ(printer->jobs[0].name, "Receipt-INV-9");
    }
    qInstallMessageHandler(previous);
    // Drops the doubles, so that later tests in the same process do not print into them.
    ostrel::InvoiceScreen::setDefaultFacilitiesForTesting(nullptr, nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
