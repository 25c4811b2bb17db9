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

    FontMetrics {
        id: noteMetrics
        font: noteField.font
    }

    // Fresh fields for every opening.
    onOpened: {
        amountField.text = "";
        noteField.text = "";
        amountField.forceActiveFocus();
    }
    onClosed: screen.cancelPayment()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: dialog.screen.dialogOutstandingText
            font.bold: true
        }
        TextField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            placeholderText: "Payment Amount"
            leftPadding: prefix.implicitWidth + 8
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: dialog.screen.savePayment(amountField.text, noteField.text)
            Label {
                id: prefix
                x: 0
                y: amountField.topPadding
                height: amountField.height - amountField.topPadding - amountField.bottomPadding
                verticalAlignment: Text.AlignVCenter
                font: amountField.font
                text: "\u20A6 "
                opacity: 0.8
            }
        }
        // Two lines tall at most; a longer note scrolls.
        ScrollView {
            id: noteScroll
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(noteField.implicitHeight,
                                             noteField.topPadding + noteField.bottomPadding
                                             + 2 * noteMetrics.lineSpacing + 4)
            TextArea {
                id: noteField
                objectName: "noteField"
                placeholderText: "Note (optional)"
                wrapMode: TextEdit.Wrap
            }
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
