#pragma once

// The printers a scan has found, as rows for the printer screen's list: each discovery event
// replaces the whole list, and only the rows that differ are updated, inserted or removed.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include <vector>

#include "services/bluetooth_printer_service.h"

namespace ostrel {

class BluetoothPrinterListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The printer screen owns its list of printers.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, AddressRole };

    explicit BluetoothPrinterListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_printers.size()); }
    const std::vector<BluetoothPrinter>& printers() const { return m_printers; }
    // The printer of a row, or none for a row that is not there.
    std::optional<BluetoothPrinter> printerAt(int row) const;

    void setPrinters(std::vector<BluetoothPrinter> printers);

    // What a row shows as the printer's name: its name, or "Bluetooth Printer" when it has none.
    static QString displayName(const BluetoothPrinter& printer);

signals:
    void countChanged();

private:
    std::vector<BluetoothPrinter> m_printers;
};

}  // namespace ostrel
