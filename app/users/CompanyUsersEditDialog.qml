import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Edit Company User": name, role and workplace of a member; the screen validates and saves.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.editDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(450, (parent ? parent.width : 450) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Edit Company User"

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        nameField.text = current.name;
        roleBox.currentIndex = current.roleIndex;
    }
    onOpened: nameField.forceActiveFocus()
    onClosed: nameField.text = ""

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        LabeledTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            label: "Name"
        }
        FieldCaption { text: "Role" }
        ComboBox {
            id: roleBox
            objectName: "roleBox"
            Layout.fillWidth: true
            Accessible.name: "Role"
            model: dialog.screen.roleLabels
        }
        CompanyUsersWorkplaceField {
            Layout.fillWidth: true
            screen: dialog.screen
            currentIndex: dialog.current.workplaceIndex
            fixedText: dialog.current.workplaceText
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "CANCEL"
            flat: true
            onClicked: dialog.screen.closeEditUserDialog()
        }
        FilledButton {
            objectName: "saveButton"
            text: "SAVE"
            onClicked: dialog.screen.saveEditUser(nameField.text, roleBox.currentIndex)
        }
    }
}
