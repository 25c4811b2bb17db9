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

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        nameField.text = current.name;
        addressField.text = current.address;
        phoneField.text = current.phone;
        emailField.text = current.email;
        statusBox.currentIndex = current.statusIndex;
    }
    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        LabeledTextField {
            label: "Branch Name"
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            hint: "e.g. Main Branch"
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
        LabeledTextField {
            label: "Address"
            id: addressField
            objectName: "addressField"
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
        LabeledTextField {
            label: "Phone Number"
            id: phoneField
            objectName: "phoneField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        LabeledTextField {
            label: "Email"
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        FieldCaption { text: "Status" }
        ComboBox {
            id: statusBox
            objectName: "statusBox"
            Layout.fillWidth: true
            Accessible.name: "Status"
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
