import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The reports page: totals, the chosen day, counts, each branch and the latest sales, in one
// scrolling column with pull-to-refresh. Fills its parent and owns its screen object; every
// figure and text comes from ReportsScreen.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: reports
    readonly property bool wide: width >= 800
    readonly property var texts: reports.texts
    readonly property color textColor: AppTheme.textColor
    readonly property color greyText: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.7)
    readonly property color negative: "#ff8a80"

    anchors.fill: parent

    ReportsScreen {
        id: reports
    }

    // Until the first load has finished: the indicator, or why it failed and a retry.
    ColumnLayout {
        anchors.centerIn: parent
        visible: reports.loading
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        BusyIndicator {
            objectName: "loadingIndicator"
            Layout.alignment: Qt.AlignHCenter
            running: reports.loading && (!reports.loadFailed || reports.refreshing)
            visible: running
        }
        Label {
            objectName: "loadError"
            Layout.fillWidth: true
            visible: reports.loadFailed && !reports.refreshing
            text: reports.loadErrorText
            textFormat: Text.PlainText
            color: view.textColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            Layout.alignment: Qt.AlignHCenter
            visible: reports.loadFailed && !reports.refreshing
            text: view.texts.refresh
            onClicked: reports.refresh()
        }
    }

    Flickable {
        id: page
        objectName: "reportsPage"
        anchors.fill: parent
        visible: !reports.loading
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * margin
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        readonly property real margin: view.wide ? 28 : 16
        // Pull-to-refresh: a release this far past the top reloads.
        onDragEnded: if (contentY < -72 && !reports.refreshing) reports.refresh()

        ColumnLayout {
            id: column
            x: page.margin
            y: page.margin
            width: page.width - 2 * page.margin
            spacing: 12

            BusyIndicator {
                objectName: "refreshIndicator"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: running ? 40 : 0
                running: reports.refreshing
                visible: running
            }

            Label {
                text: view.texts.title
                color: view.textColor
                font.pixelSize: view.wide ? 30 : 24
                font.weight: Font.Black
            }
            Label {
                Layout.fillWidth: true
                text: view.texts.subtitle
                color: view.greyText
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }

            UnreadableRecordsNote { text: reports.unreadableNote }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                columns: view.wide ? 3 : 1
                columnSpacing: 12
                rowSpacing: 12
                ReportsReportCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "trending_up"
                    label: view.texts.totalSales
                    value: reports.summary.totalSales
                    tint: "#43a047"
                }
                ReportsReportCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "money_off"
                    label: view.texts.totalExpenses
                    value: reports.summary.totalExpenses
                    tint: "#e53935"
                }
                ReportsReportCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "account_balance_wallet"
                    label: view.texts.profit
                    value: reports.summary.profit
                    tint: "#1e88e5"
                    valueColor: reports.summary.profitNegative ? view.negative : view.textColor
                }
            }

            ReportsDailySection {
                Layout.fillWidth: true
                Layout.topMargin: 12
                screen: reports
                wide: view.wide
                onPickRequested: picker.openWith(reports.datePickerBounds())
            }

            ReportsHeading { text: view.texts.statistics }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: view.texts.customers
                    value: reports.summary.customers
                    iconName: "people"
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: view.texts.products
                    value: reports.summary.products
                    iconName: "inventory_2"
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: view.texts.transactions
                    value: reports.summary.transactions
                    iconName: "receipt_long"
                }
                ReportsStatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: view.texts.expenses
                    value: reports.summary.expenses
                    iconName: "money_off"
                }
            }

            ReportsHeading { text: view.texts.branchPerformance }
            ReportsNoteCard {
                Layout.fillWidth: true
                visible: reports.branches.length === 0
                text: view.texts.noBranches
            }
            Repeater {
                model: reports.branches
                ReportsBranchCard {
                    required property var modelData
                    Layout.fillWidth: true
                    branch: modelData
                    screen: reports
                    texts: view.texts
                    wide: view.wide
                    onToggled: reports.toggleBranch(modelData.id)
                }
            }

            ReportsHeading { text: view.texts.recentTransactions }
            ReportsRecentCard {
                Layout.fillWidth: true
                rows: reports.recentRows
                emptyText: view.texts.noRecent
            }

            FilledButton {
                objectName: "refreshButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: view.texts.refresh
                    enabled: !reports.refreshing
                onClicked: reports.refresh()
            }
        }
    }

    ReportsDatePicker {
        id: picker
        objectName: "datePicker"
        title: view.texts.pickerTitle
        onPicked: (year, month, day) => reports.selectDate(year, month, day)
    }
}
