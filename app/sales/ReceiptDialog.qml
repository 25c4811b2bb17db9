import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The receipt of the invoice screen's sale, modal over the screen.
ThemedDialog {
    id: dialog

    required property var screen

    modal: true
    visible: screen.receiptOpen
    onClosed: screen.closeReceipt()
    width: Math.min(548, parent ? parent.width - 32 : 548)
    header: Label {
        text: "Receipt"
        font.bold: true
        font.pixelSize: 20
        padding: 20
        bottomPadding: 0
    }

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        implicitHeight: 1
        color: Material.dividerColor
    }
    component Pair: RowLayout {
        property alias label: labelText.text
        property alias value: valueText.text
        Layout.fillWidth: true
        Label { id: labelText; font.bold: true; Layout.alignment: Qt.AlignTop }
        Label {
            id: valueText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            Layout.fillWidth: true
        }
    }
    component Cell: Label {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.preferredWidth: 1
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 4

        Label { text: "OSTREL DEDIDO DORA"; font.pixelSize: 12; Layout.alignment: Qt.AlignHCenter }
        Label {
            text: dialog.screen.businessName
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Repeater {
            model: dialog.screen.receiptContactLines
            delegate: Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }
        Rule {}
        Label { text: "RECEIPT"; font.pixelSize: 20; font.bold: true; Layout.alignment: Qt.AlignHCenter }
        Pair { label: "Receipt No:"; value: dialog.screen.invoiceNumber }
        Pair { label: "Date:"; value: dialog.screen.dateText }
        Pair { label: "Customer:"; value: dialog.screen.customerName }
        Pair {
            visible: dialog.screen.customerPhone.length > 0
            label: "Phone:"
            value: dialog.screen.customerPhone
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Cell { text: "Item"; font.bold: true; Layout.preferredWidth: 4 }
            Cell { text: "Qty"; font.bold: true; horizontalAlignment: Text.AlignHCenter }
            Cell { text: "Price"; font.bold: true; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
            Cell { text: "Amount"; font.bold: true; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Cell { text: dialog.screen.productName; Layout.preferredWidth: 4 }
            Cell { text: String(dialog.screen.quantity); horizontalAlignment: Text.AlignHCenter }
            Cell { text: dialog.screen.unitPriceText; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
            Cell { text: dialog.screen.amountText; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Label { text: "TOTAL"; font.pixelSize: 20; font.bold: true; Layout.fillWidth: true }
            Label { text: dialog.screen.totalText; font.pixelSize: 20; font.bold: true }
        }
        Rule {}
        Label { text: "Thank you."; font.italic: true; Layout.alignment: Qt.AlignHCenter }
    }

    footer: DialogButtonBox {
        Button {
            text: "Close"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            text: "\u2399  Print Receipt"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.screen._printReceipt()
        }
    }
}
