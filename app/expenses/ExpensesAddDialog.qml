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

        TextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            placeholderText: "Expense title"
        }
        Label { text: "Category"; font.pixelSize: 12; opacity: 0.75 }
        ComboBox {
            objectName: "categoryBox"
            Layout.fillWidth: true
            model: dialog.screen.categories
            currentIndex: dialog.screen.addDialogCategoryIndex
            onActivated: index => dialog.screen.chooseCategory(index)
        }
        Label { text: "Branch"; font.pixelSize: 12; opacity: 0.75 }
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
                text: dialog.screen.assignedBranchLabel
            }
        }
        TextField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            placeholderText: "Amount"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            leftPadding: prefix.implicitWidth
            Label {
                id: prefix
                y: amountField.topPadding
                text: "\u20a6 "
                font: amountField.font
                color: amountField.color
            }
        }
        TextArea {
            id: notesField
            objectName: "notesField"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(implicitHeight,
                                             lines.height * 3 + topPadding + bottomPadding)
            placeholderText: "Notes"
            wrapMode: TextEdit.Wrap
            FontMetrics { id: lines; font: notesField.font }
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
