import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The password checked again. The "Email" field is shown pre-filled; the check uses the
// account's own address whatever it holds.
AccountDeletionRequestDialog {
    id: dialog

    title: screen.texts.verifyTitle
    onOpened: passwordField.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 12

        Label {
            text: dialog.screen.texts.verifyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        LabeledTextField {
            objectName: "emailField"
            text: dialog.screen.verifyEmail
            label: dialog.screen.texts.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            enabled: !dialog.screen.verifyBusy
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 4
            Layout.fillWidth: true

            LabeledTextField {
                id: passwordField
                objectName: "passwordField"
                property bool shown: false
                label: dialog.screen.texts.password
                echoMode: shown ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                enabled: !dialog.screen.verifyBusy
                Layout.fillWidth: true
                onAccepted: dialog.screen.verifyPassword(text)
            }
            ToolButton {
                objectName: "passwordVisibility"
                enabled: !dialog.screen.verifyBusy
                ToolTip.visible: hovered
                ToolTip.text: passwordField.shown ? dialog.screen.texts.hidePassword
                                                  : dialog.screen.texts.showPassword
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    AccountDeletionRequestIcon {
                        anchors.centerIn: parent
                        name: passwordField.shown ? "visibility_off" : "visibility"
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                onClicked: passwordField.shown = !passwordField.shown
            }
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
            objectName: "verifyCancel"
            text: dialog.screen.texts.cancel
            flat: true
            enabled: !dialog.screen.verifyBusy
            onClicked: dialog.screen.cancelVerification()
        }
        AccountDeletionRequestDangerButton {
            objectName: "verifyButton"
            text: dialog.screen.texts.verify
            busy: dialog.screen.verifyBusy
            enabled: !dialog.screen.verifyBusy
            onClicked: dialog.screen.verifyPassword(passwordField.text)
        }
    }
}
