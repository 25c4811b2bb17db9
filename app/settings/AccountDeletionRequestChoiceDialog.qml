import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// After the password: keep the account, transfer the ownership or close the business.
AccountDeletionRequestDialog {
    id: dialog

    title: screen.texts.choiceTitle

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 16

        Label {
            text: dialog.screen.texts.choiceText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Flow {
            spacing: 8
            layoutDirection: Qt.RightToLeft
            Layout.fillWidth: true

            AccountDeletionRequestDangerButton {
                objectName: "closeBusiness"
                text: dialog.screen.texts.close
                iconName: "delete"
                onClicked: dialog.screen.chooseAction(AccountDeletionRequestScreen.Close)
            }
            Button {
                id: transferButton
                objectName: "transferOwnership"
                text: dialog.screen.texts.transfer
                flat: true
                contentItem: Row {
                    spacing: 8
                    AccountDeletionRequestIcon {
                        name: "swap_horiz"
                        size: 18
                        color: transferLabel.color
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        id: transferLabel
                        text: transferButton.text
                        textFormat: Text.PlainText
                        font.weight: Font.Medium
                        color: AppTheme.colors.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: dialog.screen.chooseAction(AccountDeletionRequestScreen.Transfer)
            }
            Button {
                objectName: "keepAccount"
                text: dialog.screen.texts.keep
                flat: true
                onClicked: dialog.screen.chooseAction(AccountDeletionRequestScreen.Keep)
            }
        }
    }
}
