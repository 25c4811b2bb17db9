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
        FieldCaption { text: dialog.screen.texts.reasonLabel }
        ComboBox {
            id: reasonBox
            objectName: "reasonBox"
            Accessible.name: dialog.screen.texts.reasonLabel
            model: dialog.screen.closureReasons
            currentIndex: 0
            Layout.fillWidth: true
        }
        LabeledTextArea {
            id: detailsField
            objectName: "detailsField"
            label: dialog.screen.texts.detailsLabel
            lines: 3
            maximumLines: 3
            Layout.fillWidth: true
        }
        Label {
            text: dialog.screen.texts.closureRecovery
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        LabeledTextField {
            id: confirmField
            objectName: "confirmField"
            label: dialog.screen.texts.confirmLabel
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
