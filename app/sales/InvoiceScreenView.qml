import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The invoice of one sale, pushed by the sales history with the sale's values.
Page {
    id: page

    property string invoiceNumber: "INV-"
    property string customerName: ""
    property string customerPhone: ""
    property string customerEmail: ""
    property date date: new Date()
    property string productName: ""
    property int quantity: 0
    property real unitPrice: 0
    property real subtotal: 0
    property real totalAmount: 0

    // For the page that shows it (and previews).
    readonly property alias invoiceScreen: screen

    // The back arrow: the page leaves the stack it was pushed on, and says so for a host that
    // shows it otherwise.
    signal backRequested()
    function goBack() {
        if (page.StackView.view && page.StackView.view.currentItem === page)
            page.StackView.view.pop();
        else
            page.backRequested();
    }

    title: "Invoice"

    InvoiceScreen {
        id: screen
        invoiceNumber: page.invoiceNumber
        customerName: page.customerName
        customerPhone: page.customerPhone
        customerEmail: page.customerEmail
        date: page.date
        productName: page.productName
        quantity: page.quantity
        unitPrice: page.unitPrice
        subtotal: page.subtotal
        totalAmount: page.totalAmount
    }

    header: ToolBar {
        Material.background: AppTheme.colors.primary
        Material.foreground: AppTheme.colors.onPrimary
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "\u2190"
                font.pixelSize: 20
                objectName: "invoiceBack"
                onClicked: page.goBack()
                Accessible.name: "Back"
            }
            Label {
                text: page.title
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.colors.onPrimary
                Layout.fillWidth: true
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        // Fixed implicit sizes: the content's width follows the view's, not the other way round.
        implicitWidth: 400
        implicitHeight: 400
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 1000)
            x: (scroller.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            InvoiceCard {
                screen: screen
                Layout.fillWidth: true
            }

            Repeater {
                model: [
                    { label: "Print Invoice", action: function() { screen._printInvoice() } },
                    { label: "View Receipt", action: function() { screen._showReceipt() } },
                    { label: "Share via WhatsApp", action: function() { screen._shareViaWhatsApp() } },
                    { label: "Send via Email", action: function() { screen._sendViaEmail() } }
                ]
                delegate: FilledButton {
                    required property var modelData
                    text: modelData.label
                    Layout.fillWidth: true
                    Layout.preferredHeight: 50
                    onClicked: modelData.action()
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    ReceiptDialog {
        screen: screen
        anchors.centerIn: Overlay.overlay
    }
}
