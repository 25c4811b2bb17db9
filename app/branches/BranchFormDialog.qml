import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The create and edit dialog; its state comes from the screen, which validates and saves.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.branchDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(450, (parent ? parent.width : 450) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: current.title

    onOpened: {
        nameField.text = current.name;
        addressField.text = current.address;
        phoneField.text = current.phone;
        emailField.text = current.email;
        statusBox.currentIndex = current.statusIndex;
        nameField.forceActiveFocus();
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            text: "Branch Name"
            font.pixelSize: 12
            opacity: 0.7
        }
        TextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            placeholderText: "e.g. Main Branch"
            // Words capitalised as they are typed.
            onTextEdited: {
                const capitalised = text.replace(/(^|\s)(\S)/g, (m, space, c) => space + c.toUpperCase());
                if (capitalised !== text) {
                    const at = cursorPosition;
                    text = capitalised;
                    cursorPosition = at;
                }
            }
        }
        Label {
            text: "Address"
            font.pixelSize: 12
            opacity: 0.7
        }
        TextField {
            id: addressField
            Layout.fillWidth: true
            // Sentences capitalised.
            onTextEdited: {
                const capitalised = text.replace(/(^\s*|[.!?]\s+)([a-z])/g, (m, lead, c) => lead + c.toUpperCase());
                if (capitalised !== text) {
                    const at = cursorPosition;
                    text = capitalised;
                    cursorPosition = at;
                }
            }
        }
        Label {
            text: "Phone Number"
            font.pixelSize: 12
            opacity: 0.7
        }
        TextField {
            id: phoneField
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        Label {
            text: "Email"
            font.pixelSize: 12
            opacity: 0.7
        }
        TextField {
            id: emailField
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        Label {
            text: "Status"
            font.pixelSize: 12
            opacity: 0.7
        }
        ComboBox {
            id: statusBox
            Layout.fillWidth: true
            model: dialog.current.statusLabels
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.closeBranchDialog()
        }
        FilledButton {
            objectName: "saveButton"
            text: dialog.current.saveLabel
            enabled: !dialog.current.saving
            onClicked: dialog.screen.saveBranchDialog(nameField.text, addressField.text,
                                                      phoneField.text, emailField.text,
                                                      statusBox.currentIndex)
        }
    }
}
