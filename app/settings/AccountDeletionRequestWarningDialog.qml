import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The first step: what the request does. The only dialog of the sequence that a click outside
// it (or Escape) dismisses, which ends the sequence.
AccountDeletionRequestDialog {
    id: dialog

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: screen.answerWarning(false)

    header: RowLayout {
        spacing: 12
        AccountDeletionRequestIcon {
            name: "warning"
            color: AppTheme.colors.error
            size: 28
            Layout.leftMargin: 24
            Layout.topMargin: 20
        }
        Label {
            text: dialog.screen.texts.warningTitle
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Medium
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 24
        }
    }

    Label {
        width: dialog.availableWidth
        text: dialog.screen.texts.warningText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            objectName: "warningCancel"
            text: dialog.screen.texts.cancel
            flat: true
            onClicked: dialog.screen.answerWarning(false)
        }
        AccountDeletionRequestDangerButton {
            objectName: "warningContinue"
            text: dialog.screen.texts["continue"]
            onClicked: dialog.screen.answerWarning(true)
        }
    }
}
