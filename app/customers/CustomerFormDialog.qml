import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The add and edit dialog; its state ({open, title, saveLabel, fields, branch control}) comes
// from the screen, which decides and reports everything on "Save".
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.customerDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: current.title

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        nameField.text = current.name;
        phoneField.text = current.phone;
        emailField.text = current.email;
        addressField.text = current.address;
    }
    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        LabeledTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            label: "Customer name"
        }
        LabeledTextField {
            id: phoneField
            objectName: "phoneField"
            Layout.fillWidth: true
            label: "Phone number"
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        LabeledTextField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            label: "Email"
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        LabeledTextField {
            id: addressField
            objectName: "addressField"
            Layout.fillWidth: true
            label: "Address"
        }
        FieldCaption {
            visible: dialog.current.branchMode === "choice"
            text: "Branch"
        }
        RowLayout {
            Layout.fillWidth: true
            visible: dialog.current.branchMode !== "none"
            DashboardIcon {
                name: "store"
                color: Material.foreground
            }
            // Its name always shown: the field is never empty.
            LabeledTextField {
                objectName: "branchField"
                Layout.fillWidth: true
                visible: dialog.current.branchMode === "fixed"
                readOnly: true
                label: "Branch"
                text: dialog.current.fixedBranchName
            }
            ComboBox {
                objectName: "branchBox"
                Layout.fillWidth: true
                Accessible.name: "Branch"
                visible: dialog.current.branchMode === "choice"
                model: dialog.current.branchNames
                currentIndex: dialog.current.branchIndex
                displayText: currentIndex < 0 ? "Branch" : currentText
                onActivated: (index) => dialog.screen.chooseDialogBranch(index)
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.closeCustomerDialog()
        }
        FilledButton {
            text: dialog.current.saveLabel
            onClicked: dialog.screen.saveCustomerDialog(nameField.text, phoneField.text,
                                                        emailField.text, addressField.text)
        }
    }
}
