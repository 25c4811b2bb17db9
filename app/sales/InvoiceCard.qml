import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The invoice as the screen shows it (without the logo, which only the documents carry).
Pane {
    id: card

    required property var screen

    Material.elevation: 2
    padding: 24

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        implicitHeight: 1
        color: Material.dividerColor
    }
    component Cell: Label {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.preferredWidth: 1
    }

    ColumnLayout {
        width: parent.width
        spacing: 4

        Label { text: "OSTREL DEDIDO DORA"; font.pixelSize: 12; opacity: 0.7 }
        Label {
            text: card.screen.businessName
            textFormat: Text.PlainText
            font.pixelSize: 30
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: card.screen.contactLines
            delegate: Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 14
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Rule {}
        Label { text: "BUSINESS INVOICE"; font.pixelSize: 22; font.bold: true }
        Flow {
            Layout.fillWidth: true
            spacing: 24
            Label {
                text: "Invoice Number: " + card.screen.invoiceNumber
                textFormat: Text.PlainText
                font.bold: true
            }
            Label { text: "Date: " + card.screen.dateText }
        }
        Item { implicitHeight: 12 }
        Label { text: "BILL TO"; font.pixelSize: 16; font.bold: true }
        Label {
            text: card.screen.customerName
            textFormat: Text.PlainText
            font.pixelSize: 17
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            visible: card.screen.customerPhone.length > 0
            text: card.screen.customerPhone
            textFormat: Text.PlainText
        }
        Item { implicitHeight: 12 }
        Label { text: "Invoice Items"; font.pixelSize: 18; font.bold: true }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Cell { text: "Product"; font.bold: true; Layout.preferredWidth: 4 }
            Cell { text: "Qty"; font.bold: true; horizontalAlignment: Text.AlignHCenter }
            Cell { text: "Unit Price"; font.bold: true; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
            Cell { text: "Amount"; font.bold: true; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Cell { text: card.screen.productName; Layout.preferredWidth: 4 }
            Cell { text: String(card.screen.quantity); horizontalAlignment: Text.AlignHCenter }
            Cell { text: card.screen.unitPriceText; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
            Cell { text: card.screen.amountText; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 2 }
        }
        Rule {}
        GridLayout {
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: Math.min(350, card.availableWidth)
            Layout.maximumWidth: 350
            columns: 2
            Label { text: "Subtotal"; font.bold: true; Layout.fillWidth: true }
            Label { text: card.screen.subtotalText; Layout.alignment: Qt.AlignRight }
            Label { text: "Discount"; font.bold: true; Layout.fillWidth: true }
            Label { text: card.screen.discountText; Layout.alignment: Qt.AlignRight }
            Rectangle {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                implicitHeight: 1
                color: Material.dividerColor
            }
            Label { text: "TOTAL"; font.pixelSize: 22; font.bold: true; Layout.fillWidth: true }
            Label { text: card.screen.totalText; font.pixelSize: 22; font.bold: true; Layout.alignment: Qt.AlignRight }
        }
        Rule {}
        Label {
            text: "Thank you."
            font.italic: true
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
