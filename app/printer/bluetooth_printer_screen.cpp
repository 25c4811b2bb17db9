/*
 * Runs the printer page's actions as coroutines against the shared printer service and turns their
 * results into properties and short messages. The invokable methods start a task through one
 * helper that logs whatever escapes it; the tasks with leading underscores do the work. Each task
 * keeps its own reference to the service and a guarded pointer to the page, because the page may
 * be destroyed while the task is suspended. The scanning flag admits one scan at a time, and the
 * busy flag one connect or reconnect.
 */
#include "bluetooth_printer_screen.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <async/async.h>

#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

void showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

QString failureText(const char* prefix, std::exception_ptr error) {
    return QString::fromUtf8(prefix) + QString::fromStdString(errorText(error));
}

// The printer's name when it has one that is not blank.
std::optional<QString> nameOf(const BluetoothPrinter& printer) {
    if (!printer.name || QString::fromStdString(*printer.name).trimmed().isEmpty())
        return std::nullopt;
    return QString::fromStdString(*printer.name);
}

}  // namespace

BluetoothPrinterScreen::BluetoothPrinterScreen(QObject* parent)
    : BluetoothPrinterScreen(BluetoothPrinterService::instance(), parent) {}

BluetoothPrinterScreen::BluetoothPrinterScreen(std::shared_ptr<BluetoothPrinterService> service,
                                               QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_printers(new BluetoothPrinterListModel(this)) {
    // The empty-list hint depends on the row count, so a count change is passed on as a change of
    // the hint.
    connect(m_printers, &BluetoothPrinterListModel::countChanged, this,
            &BluetoothPrinterScreen::showNoPrintersChanged);
    // Started last, once the service and the list model exist, because the task works on members.
    start(_loadSavedPrinter(), "The saved printer could not be read:");
}

BluetoothPrinterScreen::~BluetoothPrinterScreen() {
    // The task may finish after the page is gone, so the failure callback captures nothing of it.
    async::startDetached(m_service->stopScan(), [](std::exception_ptr error) {
        qWarning().noquote() << "Printer scan could not be stopped:"
                             << QString::fromStdString(errorText(error));
    });
}

QString BluetoothPrinterScreen::savedPrinterLabel() const {
    return m_savedPrinterName.isEmpty() ? QStringLiteral("Bluetooth Printer") : m_savedPrinterName;
}

bool BluetoothPrinterScreen::showNoPrinters() const {
    return !m_scanning && m_printers->count() == 0;
}

QVariantMap BluetoothPrinterScreen::texts() const {
    return QVariantMap{
        {"title", "Bluetooth Printer"},
        {"headerTitle", "Bluetooth Thermal Printer"},
        {"headerText", "Connect your receipt printer once and OstrelApp can remember it."},
        {"savedTitle", "Saved Printer"},
        {"reconnect", "Reconnect"},
        {"forget", "Forget"},
        {"scan", "Scan for Printers"},
        {"scanning", "Scanning..."},
        {"available", "Available Printers"},
        {"connect", "Connect"},
        {"emptyTitle", "No printers found yet."},
        {"emptyText", "Turn on your Bluetooth thermal printer and tap \"Scan for Printers\"."}};
}

// The label is captured as a bare pointer and read when the task fails, so it must outlive the
// task; the callers pass string literals.
void BluetoothPrinterScreen::start(QCoro::Task<void> task, const char* label) {
    async::startDetached(std::move(task), [label](std::exception_ptr error) {
        qWarning().noquote() << label << QString::fromStdString(errorText(error));
    });
}

QCoro::Task<void> BluetoothPrinterScreen::_loadSavedPrinter() {
    // The pointer becomes null when the page is destroyed, so it is tested after an await before
    // members are touched.
    QPointer<BluetoothPrinterScreen> guard(this);
    // A local copy keeps the service alive even if the page drops its own reference during an
    // await.
    auto service = m_service;
    std::exception_ptr failure;
    try {
        auto asking = service->hasSavedPrinter();
        const bool has = co_await std::move(asking);
        auto naming = service->getSavedPrinterName();
        const std::string name = co_await std::move(naming);
        if (guard)
            setSavedPrinter(has, QString::fromStdString(name));
    } catch (...) {
        failure = std::current_exception();
    }
    // Loading ends on failure too, otherwise the page would stay in its loading state.
    if (guard && m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
    // Rethrown only after the page's state is settled, so that start() can log it under its label.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BluetoothPrinterScreen::_scanForPrinters() {
    // No await lies between this test and setting the flag, so two quick taps cannot both begin a
    // scan.
    if (m_scanning)
        co_return;
    // Set before the list is cleared: an empty list while not scanning would briefly show the "No
    // printers found yet." hint.
    setScanning(true);
    m_printers->setPrinters({});
    QPointer<BluetoothPrinterScreen> guard(this);
    auto service = m_service;
    std::exception_ptr failure;
    try {
        // The service may still report printers after the page has closed, so the callback carries
        // the guard and not a bare pointer.
        auto onPrinters = [guard](std::vector<BluetoothPrinter> found) {
            if (guard)
                guard->m_printers->setPrinters(std::move(found));
        };
        auto starting = service->startScan(onPrinters);
        co_await std::move(starting);
        auto clock = service->clock();
        // The scan stays open for 5000 ms; results arrive through the callback while this
        // coroutine is suspended.
        auto waiting = clock->sleep(kScanDuration);
        co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    // A closed page has already asked the service to stop; stopping again later could end a
    // scan that a newer page started.
    if (!guard)
        co_return;
    // A failed start skips the wait, yet the stop below still runs before the page leaves its
    // scanning state.
    if (failure)
        showMessage(failureText("Could not scan for printers: ", failure));
    try {
        auto stopping = service->stopScan();
        co_await std::move(stopping);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Printer scan could not be stopped:" << e.what();
    }
    // Cleared only after the stop has finished or failed, so a new scan cannot overlap the
    // stopping of this one.
    if (guard)
        setScanning(false);
}

QCoro::Task<void> BluetoothPrinterScreen::_connectPrinter(BluetoothPrinter printer) {
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<BluetoothPrinterScreen> guard(this);
    auto service = m_service;
    std::exception_ptr failure;
    try {
        auto connecting = service->connectAndRemember(printer);
        const bool connected = co_await std::move(connecting);
        if (!guard)
            co_return;
        if (connected) {
            // The name shown as saved is read back from the service and not taken from the tapped
            // row.
            auto naming = service->getSavedPrinterName();
            const std::string saved = co_await std::move(naming);
            if (guard) {
                setSavedPrinter(true, QString::fromStdString(saved));
                // A printer named "P80" gives "P80 connected successfully."; a missing or blank
                // name gives "Bluetooth printer connected successfully."
                showMessage(nameOf(printer).value_or(QStringLiteral("Bluetooth printer")) +
                            QStringLiteral(" connected successfully."));
            }
        } else {
            showMessage(QStringLiteral("Could not connect to the printer."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success, refusal and exception alike; a null failure only clears the busy flag.
    if (guard)
        endBusy(failure, "Connection failed: ");
}

QCoro::Task<void> BluetoothPrinterScreen::_reconnectSavedPrinter() {
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<BluetoothPrinterScreen> guard(this);
    auto service = m_service;
    std::exception_ptr failure;
    try {
        auto reconnecting = service->reconnectSavedPrinter();
        const std::optional<BluetoothPrinter> printer = co_await std::move(reconnecting);
        if (!guard)
            co_return;
        if (!printer) {
            showMessage(
                QStringLiteral("Saved printer could not be found. Make sure it is turned on."));
        } else {
            // The name of the printer found comes first, then the remembered name, then the
            // general label.
            showMessage(nameOf(*printer).value_or(savedPrinterLabel()) +
                        QStringLiteral(" reconnected successfully."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        endBusy(failure, "Could not reconnect: ");
}

QCoro::Task<void> BluetoothPrinterScreen::_forgetPrinter() {
    QPointer<BluetoothPrinterScreen> guard(this);
    auto service = m_service;
    std::exception_ptr failure;
    try {
        auto forgetting = service->forgetPrinter();
        co_await std::move(forgetting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // A printer that is still remembered is not shown as forgotten.
    if (failure) {
        // Returning here leaves the saved name and flag untouched.
        showMessage(failureText("Could not forget the saved printer: ", failure));
        co_return;
    }
    setSavedPrinter(false, QString());
    showMessage(QStringLiteral("Saved printer forgotten."));
}

void BluetoothPrinterScreen::scanForPrinters() {
    start(_scanForPrinters(), "Printer scan failed:");
}

void BluetoothPrinterScreen::connectPrinter(int row) {
    // This is a copy, so a scan that replaces the list during the connection does not change which
    // printer is being connected. A row that no longer exists is ignored.
    const auto printer = m_printers->printerAt(row);
    if (!printer)
        return;
    start(_connectPrinter(*printer), "Printer connection failed:");
}

void BluetoothPrinterScreen::reconnectSavedPrinter() {
    start(_reconnectSavedPrinter(), "Printer reconnection failed:");
}

void BluetoothPrinterScreen::forgetPrinter() {
    if (m_busy)
        return;
    start(_forgetPrinter(), "Forgetting the printer failed:");
}

void BluetoothPrinterScreen::setScanning(bool scanning) {
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged();
    // The hint is computed from the scanning flag and the row count, so it must be announced here
    // even if the list did not change.
    emit showNoPrintersChanged();
}

void BluetoothPrinterScreen::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BluetoothPrinterScreen::endBusy(std::exception_ptr failure, const char* failurePrefix) {
    if (failure)
        showMessage(failureText(failurePrefix, failure));
    setBusy(false);
}

void BluetoothPrinterScreen::setSavedPrinter(bool has, const QString& name) {
    // One signal serves the flag, the name and the label, so it is sent once, after both fields
    // are set, and not at all when neither differs.
    if (m_hasSavedPrinter == has && m_savedPrinterName == name)
        return;
    m_hasSavedPrinter = has;
    m_savedPrinterName = name;
    emit savedPrinterChanged();
}

}  // namespace ostrel
