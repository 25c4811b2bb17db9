import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// The chosen day: its date with "Select Date", its figures, its sales and its expenses.
ColumnLayout {
    id: section

    required property ReportsScreen screen
    property bool wide: true
    readonly property var texts: screen.texts
    readonly property var daily: screen.daily
    readonly property color negative: "#ff8a80"

    signal pickRequested()

    spacing: 12

    ReportsHeading { text: section.texts.dailyReport }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: dayColumn.implicitHeight + 32
        radius: AppTheme.cardRadius
        color: Qt.rgba(0, 0, 0, 0.28)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)

        ColumnLayout {
            id: dayColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ReportsIcon {
                    name: "calendar"
                    size: 24
                    color: AppTheme.textColor
                }
                Label {
                    objectName: "reportDate"
                    Layout.fillWidth: true
                    text: section.screen.selectedDateText
                    textFormat: Text.PlainText
                    color: AppTheme.textColor
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                }
                FilledButton {
                    objectName: "selectDateButton"
                    text: section.texts.selectDate
                            onClicked: section.pickRequested()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: section.texts.sales
                    value: section.daily.sales
                    iconName: "trending_up"
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: section.texts.expenses
                    value: section.daily.expenses
                    iconName: "money_off"
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: section.texts.profit
                    value: section.daily.profit
                    iconName: "account_balance_wallet"
                    valueColor: section.daily.profitNegative ? section.negative : AppTheme.textColor
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: section.texts.transactions
                    value: section.daily.transactionCount
                    iconName: "receipt_long"
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: section.texts.itemsSold
                    value: section.daily.itemsSold
                    iconName: "receipt"
                }
            }
        }
    }

    ReportsHeading { text: section.texts.dailyTransactions }
    ReportsSalesTable {
        objectName: "dailySales"
        Layout.fillWidth: true
        rows: section.screen.dailySaleRows
        emptyText: section.texts.noDailyTransactions
        emptyColor: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.8)
    }

    ReportsHeading { text: section.texts.dailyExpenses }
    ReportsExpensesTable {
        objectName: "dailyExpenses"
        Layout.fillWidth: true
        rows: section.screen.dailyExpenseRows
        emptyText: section.texts.noDailyExpenses
        emptyColor: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.8)
    }
}
