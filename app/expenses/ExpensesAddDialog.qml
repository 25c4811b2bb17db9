import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The "Add Expense" dialog. Its open state, the preselected category and branch and every rule
// of "Save" belong to the screen object; the dialog stays open when a save is refused or fails.
ThemedDialog {
    id: dialog

    required property ExpensesScreen screen

    title: "Add Expense"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    closePolicy: Popup.NoAutoClose
    visible: screen.addDialogOpen

    onAboutToShow: {
        titleField.text = "";
        amountField.text = "";
        notesField.text = "";
    }
    onOpened: titleField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        LabeledTextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            label: "Expense title"
        }
        FieldCaption { text: "Category" }
        ComboBox {
            objectName: "categoryBox"
            Layout.fillWidth: true
            Accessible.name: "Category"
            model: dialog.screen.categories
            currentIndex: dialog.screen.addDialogCategoryIndex
            onActivated: index => dialog.screen.chooseCategory(index)
        }
        FieldCaption { text: "Branch" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DashboardIcon {
                name: "store"
                color: Material.foreground
            }
            ComboBox {
                objectName: "branchBox"
                Layout.fillWidth: true
                Accessible.name: "Branch"
                visible: dialog.screen.canChooseBranch
                model: dialog.screen.branchChoices
                textRole: "name"
                currentIndex: dialog.screen.addDialogBranchIndex
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: index => dialog.screen.chooseBranch(index)
            }
            TextField {
                objectName: "assignedBranchField"
                Layout.fillWidth: true
                visible: !dialog.screen.canChooseBranch
                readOnly: true
                Accessible.name: "Branch"
                text: dialog.screen.assignedBranchLabel
            }
        }
        LabeledTextField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            label: "Amount"
            prefix: "\u20a6 "
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        LabeledTextArea {
            id: notesField
            objectName: "notesField"
            Layout.fillWidth: true
            label: "Notes"
            lines: 3
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.cancelAddDialog()
        }
        FilledButton {
            objectName: "saveButton"
            text: "Save"
            onClicked: dialog.screen.saveAddDialog(titleField.text, amountField.text,
                                                   notesField.text)
        }
    }
}
