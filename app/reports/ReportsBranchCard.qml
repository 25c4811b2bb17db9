import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// One branch's performance; a tap shows or hides its sales and expenses.
Rectangle {
    id: card

    // A branch entry of ReportsScreen.branches, and the screen that gives its tables' rows.
    property var branch: ({})
    property ReportsScreen screen: null
    readonly property bool expanded: branch.expanded === true
    property var texts: ({})
    property bool wide: true
    readonly property color negative: "#ff8a80"
    readonly property color greyText: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g,
                                               AppTheme.textColor.b, 0.7)

    signal toggled()

    implicitHeight: content.implicitHeight + 32
    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.toggled()
    }

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g,
                               AppTheme.colors.primary.b, 0.3)
                ReportsIcon {
                    anchors.centerIn: parent
                    name: "store"
                    size: 24
                    color: AppTheme.textColor
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.branch.name
                textFormat: Text.PlainText
                color: AppTheme.textColor
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
            DashboardIcon {
                name: "chevron_right"
                size: 20
                color: card.greyText
                rotation: card.branch.expanded ? 90 : 0
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: card.wide ? 4 : 2
            columnSpacing: 12
            rowSpacing: 10
            ReportsBranchMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: card.texts.sales
                value: card.branch.sales
                iconName: "trending_up"
            }
            ReportsBranchMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: card.texts.expenses
                value: card.branch.expenses
                iconName: "money_off"
            }
            ReportsBranchMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: card.texts.profit
                value: card.branch.profit
                iconName: "account_balance_wallet"
                valueColor: card.branch.profitNegative ? card.negative : AppTheme.textColor
            }
            ReportsBranchMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: card.texts.transactions
                value: card.branch.transactions
                iconName: "receipt_long"
            }
        }

        // The details panel keeps the tables' dark grey in both themes.
        Rectangle {
            objectName: "branchDetails"
            visible: card.expanded
            Layout.fillWidth: true
            implicitHeight: details.implicitHeight + 24
            radius: 8
            color: "#24272b"
            ColumnLayout {
                id: details
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                Label {
                    text: card.texts.branchDetails
                    color: "#ffffff"
                    font.bold: true
                    font.letterSpacing: 1
                }
                Label {
                    text: card.texts.branchTransactions
                    color: "#c4c4c4"
                    font.pixelSize: 12
                    font.bold: true
                }
                ReportsSalesTable {
                    Layout.fillWidth: true
                    rows: card.expanded && card.screen ? card.screen.branchSaleRows(card.branch.id) : null
                    emptyText: card.texts.noBranchTransactions
                    emptyColor: "#c4c4c4"
                }
                Label {
                    text: card.texts.branchExpenses
                    color: "#c4c4c4"
                    font.pixelSize: 12
                    font.bold: true
                }
                ReportsExpensesTable {
                    Layout.fillWidth: true
                    rows: card.expanded && card.screen ? card.screen.branchExpenseRows(card.branch.id) : null
                    emptyText: card.texts.noBranchExpenses
                    emptyColor: "#c4c4c4"
                }
            }
        }
    }
}
