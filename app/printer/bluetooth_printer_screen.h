#pragma once

// The page "Bluetooth Printer", pushed from the settings: search for Bluetooth Low Energy
// thermal printers, connect to one (and have it remembered), reconnect to the remembered one
// and forget it. The shared BluetoothPrinterService does the device work and the remembering;
// this class holds only what the page shows. BluetoothPrinterScreenView.qml lays it out.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bluetooth_printer_list_model.h"
#include "services/bluetooth_printer_service.h"

namespace ostrel {

class BluetoothPrinterScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(BluetoothPrinterListModel* printers READ printers CONSTANT)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    // Connecting or reconnecting.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The remembered printer has been read.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasSavedPrinter READ hasSavedPrinter NOTIFY savedPrinterChanged)
    Q_PROPERTY(QString savedPrinterName READ savedPrinterName NOTIFY savedPrinterChanged)
    // The saved card's name: the saved name, or "Bluetooth Printer" when it is empty.
    Q_PROPERTY(QString savedPrinterLabel READ savedPrinterLabel NOTIFY savedPrinterChanged)
    // "No printers found yet.": not scanning and nothing found.
    Q_PROPERTY(bool showNoPrinters READ showNoPrinters NOTIFY showNoPrintersChanged)
    // The page's fixed texts, by name.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr std::chrono::milliseconds kScanDuration{5000};

    // On the shared service.
    explicit BluetoothPrinterScreen(QObject* parent = nullptr);
    explicit BluetoothPrinterScreen(std::shared_ptr<BluetoothPrinterService> service,
                                    QObject* parent = nullptr);
    // Asks the service to stop scanning, without waiting; work still running then ends
    // without touching the page.
    ~BluetoothPrinterScreen() override;

    BluetoothPrinterListModel* printers() const { return m_printers; }
    bool scanning() const { return m_scanning; }
    bool busy() const { return m_busy; }
    bool loading() const { return m_loading; }
    bool hasSavedPrinter() const { return m_hasSavedPrinter; }
    QString savedPrinterName() const { return m_savedPrinterName; }
    QString savedPrinterLabel() const;
    bool showNoPrinters() const;
    QVariantMap texts() const;

    [[nodiscard]] QCoro::Task<void> _loadSavedPrinter();
    [[nodiscard]] QCoro::Task<void> _scanForPrinters();
    [[nodiscard]] QCoro::Task<void> _connectPrinter(BluetoothPrinter printer);
    [[nodiscard]] QCoro::Task<void> _reconnectSavedPrinter();
    [[nodiscard]] QCoro::Task<void> _forgetPrinter();

    // The page's actions.
    Q_INVOKABLE void scanForPrinters();
    // "Connect" of the row `row` of `printers`.
    Q_INVOKABLE void connectPrinter(int row);
    Q_INVOKABLE void reconnectSavedPrinter();
    Q_INVOKABLE void forgetPrinter();

signals:
    void scanningChanged();
    void busyChanged();
    void loadingChanged();
    void savedPrinterChanged();
    void showNoPrintersChanged();

private:
    void setScanning(bool scanning);
    void setBusy(bool busy);
    // The end of a connect or reconnect: its failure, if any, is shown after `failurePrefix`.
    void endBusy(std::exception_ptr failure, const char* failurePrefix);
    void setSavedPrinter(bool has, const QString& name);
    void start(QCoro::Task<void> task, const char* label);

    std::shared_ptr<BluetoothPrinterService> m_service;
    BluetoothPrinterListModel* m_printers;
    bool m_scanning = false;
    bool m_busy = false;
    bool m_loading = true;
    bool m_hasSavedPrinter = false;
    QString m_savedPrinterName;
};

}  // namespace ostrel
