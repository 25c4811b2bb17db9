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

    Flickable {
        id: scroller
        objectName: "detailsScroller"

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        // Pull-to-refresh: a drag down past the top.
        onDragEnded: if (verticalOvershoot < -72) details.refresh()

        ColumnLayout {
            id: column

            width: Math.min(scroller.width - 32, 900)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 36
                running: details.refreshing
                visible: running
            }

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
            Repeater {
                model: details.entryRows
                delegate: CreditEntryCard {
                    required property var modelData
                    Layout.fillWidth: true
                    row: modelData
                }
            }

            Label {
                Layout.topMargin: 12
                text: "Payment History"
                font.pixelSize: 18
                font.bold: true
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: details.paymentsStatus === "loading"
                visible: running
            }
            CreditEmptyCard {
                Layout.fillWidth: true
                visible: text !== ""
                text: details.paymentsMessage
            }
            Repeater {
                model: details.paymentRows
                delegate: CreditPaymentCard {
                    required property var modelData
                    Layout.fillWidth: true
                    row: modelData
                }
            }
        }

        ScrollBar.vertical: ScrollBar {}
    }

    CreditPaymentDialog {
        screen: details
    }
}
