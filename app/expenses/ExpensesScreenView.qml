import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The expenses page: title bar, the total card, the list (or its progress and empty texts) and
// the "Add Expense" button. Fills its parent and owns its screen object.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: expenses

    anchors.fill: parent

    ExpensesScreen {
        id: expenses
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            Label {
                text: "Expenses"
                font.pixelSize: 22
                font.bold: true
                color: AppTheme.colors.onPrimary
            }
        }

        UnreadableRecordsNote { text: expenses.unreadableNote }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: expenses.loading
                visible: running
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                visible: !expenses.loading

                Pane {
                    objectName: "totalCard"
                    Layout.fillWidth: true
                    padding: 16
                    Material.elevation: 2
                    Material.background: AppTheme.colors.primaryContainer
                    Material.foreground: AppTheme.colors.onPrimaryContainer
                    RowLayout {
                        anchors.fill: parent
                        spacing: 16
                        ExpensesMoneyIcon {
                            color: AppTheme.colors.onPrimaryContainer
                            size: 40
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: "Total Expenses"
                                font.pixelSize: 16
                            }
                            Label {
                                objectName: "totalLabel"
                                Layout.fillWidth: true
                                text: expenses.totalText
                                font.pixelSize: 28
                                font.bold: true
                                elide: Text.ElideRight
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Label {
                        objectName: "emptyText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 24
                        visible: !expenses.hasExpenses
                        text: "No expenses recorded yet."
                        color: AppTheme.onPageBackgroundVariant
                    }

                    ListView {
                        objectName: "expenseList"
                        anchors.fill: parent
                        visible: expenses.hasExpenses
                        clip: true
                        spacing: 8
                        bottomMargin: 88
                        model: expenses.rowModel
                        reuseItems: true
                        delegate: ExpensesRowCard {
                            required property int index
                            width: ListView.view.width
                            onDeleteRequested: expenses._deleteExpense(index)
                        }
                        ScrollBar.vertical: ScrollBar {}
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addExpenseButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        radius: 24
        leftPadding: 16
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            ExpensesMoneyIcon {
                name: "add"
                size: 20
                color: AppTheme.colors.onPrimary
            }
            Label {
                text: "Add Expense"
                color: AppTheme.colors.onPrimary
                font.bold: true
            }
        }
        onClicked: expenses._addExpense()
    }

    ExpensesAddDialog { screen: expenses }
}
