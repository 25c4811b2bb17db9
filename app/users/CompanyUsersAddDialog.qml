import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Add Company User": name, e-mail, role and workplace; the screen validates and writes.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.addDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(450, (parent ? parent.width : 450) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Add Company User"

    // Fresh fields before it shows, so that what is typed at once stays.
    onAboutToShow: {
        nameField.text = "";
        emailField.text = "";
        roleBox.currentIndex = current.roleIndex;
    }
    onOpened: nameField.forceActiveFocus()
    // The typed texts are not kept once the dialog is gone.
    onClosed: {
        nameField.text = "";
        emailField.text = "";
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CompanyUsersIcon { name: "person"; size: 20; color: Material.hintTextColor }
            LabeledTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: "Full Name"
                hint: "Enter user's name"
                onTextEdited: {
                    const capitalised = text.replace(/(^|\s)(\S)/g, (m, space, c) => space + c.toUpperCase());
                    if (capitalised !== text) {
                        const at = cursorPosition;
                        text = capitalised;
                        cursorPosition = at;
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CompanyUsersIcon { name: "email"; size: 20; color: Material.hintTextColor }
            LabeledTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email Address"
                hint: "Enter user's email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            }
        }
        FieldCaption { text: "Role" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CompanyUsersIcon { name: "badge"; size: 20; color: Material.hintTextColor }
            ComboBox {
                id: roleBox
                objectName: "roleBox"
                Layout.fillWidth: true
                Accessible.name: "Role"
                model: dialog.screen.roleLabels
            }
        }
        CompanyUsersWorkplaceField {
            Layout.fillWidth: true
            screen: dialog.screen
            currentIndex: dialog.current.workplaceIndex
        }
        Pane {
            Layout.fillWidth: true
            Layout.topMargin: 4
            padding: 10
            Material.background: Qt.alpha(Material.accent, 0.12)
            Material.elevation: 0
            Label {
                width: parent.width
                text: "The user will initially be marked as PENDING. We will connect this invitation to Firebase Authentication in the next step."
                wrapMode: Text.Wrap
                font.pixelSize: 13
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            enabled: !dialog.screen.addingUser
            onClicked: dialog.screen.closeAddUserDialog()
        }
        FilledButton {
            objectName: "addButton"
            text: dialog.screen.addingUser ? "Adding..." : "Add User"
            enabled: !dialog.screen.addingUser
            onClicked: dialog.screen.submitAddUser(emailField.text, nameField.text,
                                                   roleBox.currentIndex)
        }
    }
}
