import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One credit account, pushed by the credit book with the account: the account card, the credit
// entries, the payment history and the payment dialog. It lays out and forwards only; texts and
// rules come from CreditAccountDetailsScreen.
Page {
    id: page

    // The CreditAccount to show (from CreditBookScreen.detailsRequested).
    property var account
    // The screen object, for the code that hosts the view.
    readonly property alias screen: details

    title: "Credit Account Details"

    CreditAccountDetailsScreen {
        id: details
        account: page.account
    }

    header: ToolBar {
        Material.background: AppTheme.colors.primary
        Material.foreground: AppTheme.colors.onPrimary
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.StackView.view ? 0 : 16
            ToolButton {
                visible: page.StackView.view !== null && page.StackView.index > 0
                text: "\u2190"
                font.pixelSize: 20
                Accessible.name: "Back"
                onClicked: page.StackView.view.pop()
            }
            Label {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.colors.onPrimary
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "refreshButton"
                text: "\u21BB"
                font.pixelSize: 20
                ToolTip.visible: hovered
                ToolTip.text: "Refresh"
                onClicked: details.refresh()
            }
        }
    }

    // One list: the summary and the entries' heading above the entries, then the payment
    // history's heading and the payments; only the visible rows' cards exist.
    ListView {
        id: scroller
        objectName: "detailsScroller"

        readonly property real columnWidth: Math.min(width - 32, 900)

        anchors.fill: parent
        clip: true
        topMargin: 16
        bottomMargin: 28
        spacing: 12
        model: details.listModel
        // Pull-to-refresh: a drag down past the top.
        onDragEnded: if (verticalOvershoot < -72) details.refresh()

        header: Item {
            width: scroller.width
            height: headerColumn.implicitHeight + 12

            ColumnLayout {
                id: headerColumn

                width: scroller.columnWidth
                x: (scroller.width - width) / 2
                spacing: 12

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 36
                    running: details.refreshing
                    visible: running
                }

                UnreadableRecordsNote { text: details.unreadableNote }

                CreditAccountSummaryCard {
                    Layout.fillWidth: true
                    screen: details
                }

                Label {
                    Layout.topMargin: 12
                    text: "Credit Entries"
                    font.pixelSize: 18
                    font.bold: true
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: details.entriesStatus === "loading"
                    visible: running
                }
                CreditEmptyCard {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: details.entriesMessage
                }
            }
        }

        // Each row loads the card of its kind; the card reads the row from the loader.
        delegate: Loader {
            required property var row
            x: (ListView.view.width - width) / 2
            width: scroller.columnWidth
            sourceComponent: row.kind === "payment" ? paymentCard
                           : row.kind === "paymentsHeading" ? paymentsHeading : entryCard
        }

        ScrollBar.vertical: ScrollBar {}
    }

    Component {
        id: entryCard
        CreditEntryCard {
            row: parent ? parent.row : ({})
        }
    }

    Component {
        id: paymentCard
        CreditPaymentCard {
            row: parent ? parent.row : ({})
        }
    }

    Component {
        id: paymentsHeading
        ColumnLayout {
            id: headingColumn
            readonly property var row: parent ? parent.row : ({})
            spacing: 12
            Label {
                objectName: "paymentHistoryHeading"
                Layout.topMargin: 12
                text: "Payment History"
                font.pixelSize: 18
                font.bold: true
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: headingColumn.row.status === "loading"
                visible: running
            }
            CreditEmptyCard {
                Layout.fillWidth: true
                visible: text !== ""
                text: headingColumn.row.message ?? ""
            }
        }
    }

    CreditPaymentDialog {
        screen: details
    }
}
