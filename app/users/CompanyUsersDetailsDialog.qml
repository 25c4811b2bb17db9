import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A member's details.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.detailsDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    closePolicy: Popup.CloseOnEscape
    visible: current.open
    title: current.title

    onOpened: closeButton.forceActiveFocus()
    onClosed: if (dialog.current.open) dialog.screen.closeUserDetails()

    ColumnLayout {
        width: parent.width
        spacing: 6
        Label { Layout.fillWidth: true; text: dialog.current.email; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        Label { Layout.fillWidth: true; text: dialog.current.role; textFormat: Text.PlainText; font.bold: true }
        Label { Layout.fillWidth: true; text: dialog.current.status; textFormat: Text.PlainText; font.bold: true }
    }

    footer: DialogButtonBox {
        Button {
            id: closeButton
            text: "Close"
            flat: true
            onClicked: dialog.screen.closeUserDetails()
        }
    }
}
