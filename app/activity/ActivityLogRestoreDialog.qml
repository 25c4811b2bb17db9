import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Restore Customer?": shown while the screen holds a pending restore; the answers go to the
// screen, which closes it.
ThemedDialog {
    id: dialog

    required property ActivityLogScreen screen
    readonly property var current: screen.restoreDialog

    anchors.centerIn: Overlay.overlay
    modal: true
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: current.title
    onOpened: confirmButton.forceActiveFocus()

    Label {
        width: parent.width
        text: dialog.current.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: answers.implicitHeight + 16
        RowLayout {
            id: answers
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            Button {
                objectName: "cancelRestoreButton"
                text: dialog.current.cancelLabel
                flat: true
                onClicked: dialog.screen.cancelRestore()
            }
            Button {
                id: confirmButton
                objectName: "confirmRestoreButton"
                text: dialog.current.confirmLabel
                flat: true
                Material.foreground: AppTheme.colors.primary
                Keys.onReturnPressed: clicked()
                onClicked: dialog.screen.confirmRestore()
            }
        }
    }
}
