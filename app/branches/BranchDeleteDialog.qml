import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The delete confirmation.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.deleteDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: current.title

    onOpened: cancelButton.forceActiveFocus()

    Label {
        width: parent.width
        text: dialog.current.question
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.cancelDelete()
        }
        Button {
            text: "Delete"
            flat: true
            Material.foreground: "#d32f2f"
            onClicked: dialog.screen.confirmDelete()
        }
    }
}
