import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The create and edit dialog; the screen checks the texts and keeps it open on a blank field.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.dialog

    objectName: "announcementDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(500 + leftPadding + rightPadding, (parent ? parent.width : 560) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: current.heading

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        titleField.text = current.title;
        messageField.text = current.message;
    }
    onOpened: titleField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        LabeledTextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            label: "Announcement Title"
            maximumLength: 100
        }
        Label {
            visible: dialog.current.titleError !== ""
            text: dialog.current.titleError
            color: AppTheme.colors.error
            font.pixelSize: 12
        }
        LabeledTextArea {
            id: messageField
            objectName: "messageField"
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: "Announcement Message"
            lines: 2
            maximumLines: 6
            maximumLength: 3000
        }
        Label {
            visible: dialog.current.messageError !== ""
            text: dialog.current.messageError
            color: AppTheme.colors.error
            font.pixelSize: 12
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        padding: 8
        spacing: 8
        FilledButton {
            text: dialog.current.editing ? "Save Changes" : "Publish"
            onClicked: dialog.screen.submitDialog(titleField.text, messageField.text,
                                                  dialog.current.editing ? "" : "published")
        }
        Button {
            visible: !dialog.current.editing
            text: "Save Draft"
            flat: true
            onClicked: dialog.screen.submitDialog(titleField.text, messageField.text, "draft")
        }
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.cancelDialog()
        }
    }
}
