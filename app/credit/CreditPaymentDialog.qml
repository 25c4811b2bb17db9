import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Record Credit Payment": the amount and an optional note; the screen checks "Save Payment"
// and keeps the dialog open on a refusal.
ThemedDialog {
    id: dialog

    required property var screen

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 472) - 32)
    // Opened and closed by the screen only (a popup closing itself would break the binding).
    closePolicy: Popup.NoAutoClose
    visible: screen.paymentDialogOpen
    title: "Record Credit Payment"

    // Fresh fields for every opening, before it shows: what is typed at once stays.
    onAboutToShow: {
        amountField.text = "";
        noteField.text = "";
    }
    onOpened: amountField.forceActiveFocus()
    onClosed: screen.cancelPayment()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: dialog.screen.dialogOutstandingText
            font.bold: true
        }
        LabeledTextField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            label: "Payment Amount"
            prefix: "\u20A6 "
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: dialog.screen.savePayment(amountField.text, noteField.text)
        }
        // Two lines tall at most; a longer note scrolls.
        LabeledTextArea {
            id: noteField
            objectName: "noteField"
            Layout.fillWidth: true
            label: "Note (optional)"
            lines: 1
            maximumLines: 2
        }
        Label {
            objectName: "dialogError"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.screen.paymentDialogError
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.cancelPayment()
        }
        FilledButton {
            objectName: "savePaymentButton"
            text: "Save Payment"
            onClicked: dialog.screen.savePayment(amountField.text, noteField.text)
        }
    }
}
