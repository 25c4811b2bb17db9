import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The account card of the details page: who, the totals, and "Record Payment" while anything
// is outstanding.
Pane {
    id: card

    required property var screen

    Material.elevation: 2
    padding: 20

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            CreditAvatar { size: 56 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.screen.customerName
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 18
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.screen.customerPhone
                    textFormat: Text.PlainText
                    opacity: 0.75
                }
                Label {
                    objectName: "addressLine"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.screen.addressLine
                    textFormat: Text.PlainText
                    opacity: 0.75
                    wrapMode: Text.Wrap
                }
            }
            CreditStatusChip {
                Layout.alignment: Qt.AlignTop
                text: card.screen.statusText
                paid: card.screen.paid
            }
        }

        CreditDetailRow { Layout.fillWidth: true; label: "Total Credit"; value: card.screen.totalCreditText; large: true }
        CreditDetailRow { Layout.fillWidth: true; label: "Total Paid"; value: card.screen.totalPaidText; large: true }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
        }
        CreditDetailRow {
            Layout.fillWidth: true
            label: "Outstanding"
            value: card.screen.outstandingText
            bold: true
            large: true
        }
        FilledButton {
            objectName: "recordPaymentButton"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.preferredHeight: 48
            visible: card.screen.canRecordPayment
            text: "Record Payment"
            onClicked: card.screen._recordPayment()
        }
    }
}
