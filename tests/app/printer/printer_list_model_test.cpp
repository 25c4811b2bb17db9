// The printers list model: each discovery event replaces the list; the rows shown must match it
// after growing, shrinking and changing in place, with consistent model signals.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "printer/bluetooth_printer_list_model.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

using ostrel::BluetoothPrinterListModel;

std::vector<std::string> rows(const BluetoothPrinterListModel& model) {
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        out.push_back(
            model.data(at, BluetoothPrinterListModel::NameRole).toString().toStdString() + "@" +
            model.data(at, BluetoothPrinterListModel::AddressRole).toString().toStdString());
    }
    return out;
}

TEST(BluetoothPrinterListModel, RowsFollowEveryReplacement) {
    BluetoothPrinterListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy counts(&model, &BluetoothPrinterListModel::countChanged);

    struct Step {
        std::vector<BluetoothPrinter> printers;
        std::vector<std::string> shown;
    };
    const Step steps[] = {
        {{ble("Kitchen", "AA")}, {"Kitchen@AA"}},
        {{ble("Kitchen", "AA"), ble(std::nullopt, "BB"), ble("  ", "CC")},
         {"Kitchen@AA", "Bluetooth Printer@BB", "Bluetooth Printer@CC"}},
        {{ble("Counter", "DD"), ble(std::nullopt, "BB")}, {"Counter@DD", "Bluetooth Printer@BB"}},
        {{ble("Counter", "DD"), ble("Renamed", "BB")}, {"Counter@DD", "Renamed@BB"}},
        {{}, {}},
    };
    for (const Step& step : steps) {
        model.setPrinters(step.printers);
        EXPECT_EQ(rows(model), step.shown);
        EXPECT_EQ(model.count(), static_cast<int>(step.shown.size()));
    }
    // Only the steps that changed the number of rows say so.
    EXPECT_EQ(counts.count(), 4);
    EXPECT_EQ(model.printerAt(0), std::nullopt);
}

}  // namespace
}  // namespace printertest
