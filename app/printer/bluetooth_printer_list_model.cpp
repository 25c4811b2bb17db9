/*
 * Keeps the found printers as a flat list and serves each row to the view under two roles, the
 * shown name and the address. A new list is compared with the current one by position, and the
 * differences go out as remove, change and insert signals instead of a full reset. Row lookups
 * outside the list yield nothing.
 */
#include "bluetooth_printer_list_model.h"

#include <algorithm>
#include <utility>

namespace ostrel {

BluetoothPrinterListModel::BluetoothPrinterListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int BluetoothPrinterListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has children only under the invalid root index, so a valid parent reports 0.
    return parent.isValid() ? 0 : count();
}

QVariant BluetoothPrinterListModel::data(const QModelIndex& index, int role) const {
    const auto printer = printerAt(index.row());
    if (!index.isValid() || !printer)
        return {};
    switch (role) {
        case NameRole:
            return displayName(*printer);
        case AddressRole:
            return QString::fromStdString(printer->address);
        default:
            return {};
    }
}

QHash<int, QByteArray> BluetoothPrinterListModel::roleNames() const {
    return {{NameRole, "name"}, {AddressRole, "address"}};
}

std::optional<BluetoothPrinter> BluetoothPrinterListModel::printerAt(int row) const {
    if (row < 0 || row >= count())
        return std::nullopt;
    return m_printers[static_cast<size_t>(row)];
}

void BluetoothPrinterListModel::setPrinters(std::vector<BluetoothPrinter> printers) {
    const int before = count();
    const int after = static_cast<int>(printers.size());
    const int common = std::min(before, after);
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < common; ++row) {
        if (!(m_printers[static_cast<size_t>(row)] == printers[static_cast<size_t>(row)])) {
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
    }
    if (after < before) {
        // Both ends are inclusive: shrinking from 5 rows to 3 removes rows 3 to 4.
        beginRemoveRows({}, after, before - 1);
        m_printers.resize(static_cast<size_t>(after));
        endRemoveRows();
    }
    for (int row = 0; row < common; ++row)
        m_printers[static_cast<size_t>(row)] = printers[static_cast<size_t>(row)];
    // A single range spans the changes, so differences in rows 1 and 4 also announce rows 2 and 3.
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged), index(lastChanged));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_printers.insert(m_printers.end(), printers.begin() + before, printers.end());
        endInsertRows();
    }
    if (after != before)
        emit countChanged();
}

QString BluetoothPrinterListModel::displayName(const BluetoothPrinter& printer) {
    const QString name = QString::fromStdString(printer.name.value_or("")).trimmed();
    // Trimming only decides whether the name is blank; the name itself is returned with its outer
    // blanks.
    return name.isEmpty() ? QStringLiteral("Bluetooth Printer")
                          : QString::fromStdString(*printer.name);
}

}  // namespace ostrel
