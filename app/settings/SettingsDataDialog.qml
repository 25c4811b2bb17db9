import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// "Data Management": the account's local backup and its restore.
ThemedDialog {
    id: dialog

    required property var screen

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    closePolicy: Popup.NoAutoClose
    visible: screen.dataDialogOpen
    title: "Data Management"

    onOpened: backupButton.forceActiveFocus()

    Label {
        anchors.fill: parent
        text: "Backup and manage your OstrelApp business data."
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            text: "Close"
            flat: true
            onClicked: dialog.screen.closeDataManagement()
        }
        Button {
            id: backupButton
            text: "Backup Data"
            flat: true
            onClicked: dialog.screen.backupData()
        }
        Button {
            text: "Restore Data"
            flat: true
            onClicked: dialog.screen.restoreData()
        }
    }
}
