import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// "OstrelApp": what the application is, and its version.
ThemedDialog {
    id: dialog

    required property var screen

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.NoAutoClose
    visible: screen.aboutDialogOpen
    title: "OstrelApp"

    onOpened: closeButton.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        Label { text: "Business Management Application"; font.bold: true }
        Label {
            Layout.fillWidth: true
            text: "OstrelApp helps businesses manage customers, products, sales, expenses, transactions, reports, invoices and receipts."
            wrapMode: Text.Wrap
        }
        Label { text: "Version 1.0.0"; font.bold: true }
    }

    footer: DialogButtonBox {
        Button {
            id: closeButton
            text: "Close"
            flat: true
            onClicked: dialog.screen.closeAbout()
        }
    }
}
