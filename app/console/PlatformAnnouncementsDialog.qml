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

    onOpened: {
        titleField.text = current.title;
        messageField.text = current.message;
        titleField.forceActiveFocus();
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        TextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            placeholderText: "Announcement Title"
            maximumLength: 100
        }
        Label {
            visible: dialog.current.titleError !== ""
            text: dialog.current.titleError
            color: AppTheme.colors.error
            font.pixelSize: 12
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: Math.min(messageField.implicitHeight, 6 * 22 + 24)
            TextArea {
                id: messageField
                objectName: "messageField"
                placeholderText: "Announcement Message"
                wrapMode: TextEdit.Wrap
                // TextArea has no length limit of its own.
                onTextChanged: if (length > 3000) remove(3000, length)
            }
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
