import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The business closure: a reason, optional details and the typed confirmation, which the
// screen object checks (the dialog stays open when it does not read DELETE BUSINESS).
AccountDeletionRequestDialog {
    id: dialog

    title: screen.texts.closureTitle
    onOpened: reasonBox.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 12

        Label {
            text: dialog.screen.texts.closureIntro
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: dialog.screen.texts.reasonLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.75
        }
        ComboBox {
            id: reasonBox
            objectName: "reasonBox"
            model: dialog.screen.closureReasons
            currentIndex: 0
            Layout.fillWidth: true
        }
        TextArea {
            id: detailsField
            objectName: "detailsField"
            placeholderText: dialog.screen.texts.detailsLabel
            wrapMode: TextEdit.Wrap
            // Three lines.
            Layout.preferredHeight: font.pixelSize * 3 * 1.4 + topPadding + bottomPadding
            Layout.fillWidth: true
        }
        Label {
            text: dialog.screen.texts.closureRecovery
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: confirmField
            objectName: "confirmField"
            placeholderText: dialog.screen.texts.confirmLabel
            inputMethodHints: Qt.ImhUppercaseOnly
            Layout.fillWidth: true
            onAccepted: dialog.screen.scheduleClosure(reasonBox.currentIndex, detailsField.text,
                                                      text)
        }
        Label {
            objectName: "dialogMessage"
            visible: text !== ""
            text: dialog.screen.dialogMessage
            textFormat: Text.PlainText
            color: AppTheme.colors.error
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "closureCancel"
            text: dialog.screen.texts.upperCancel
            flat: true
            onClicked: dialog.screen.cancelClosure()
        }
        AccountDeletionRequestDangerButton {
            objectName: "scheduleClosure"
            text: dialog.screen.texts.scheduleClosure
            onClicked: dialog.screen.scheduleClosure(reasonBox.currentIndex, detailsField.text,
                                                     confirmField.text)
        }
    }
}
