import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// The "Add Product" dialog of the products page. Its open state, the preselected branch and
// every rule of "Save" belong to the screen object.
ThemedDialog {
    id: dialog

    property ProductsScreen screen
    property string chosenBranchId

    title: "Add Product"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 40 : 480, 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (screen && screen.addDialogOpen) screen.cancelAddDialog()
    onOpened: nameField.forceActiveFocus()
    onAboutToShow: {
        for (const field of [nameField, descriptionField, buyingField, sellingField, stockField])
            field.text = "";
        lowStockField.text = "5";
        chosenBranchId = screen.addDialogBranchId;
        const choices = screen.branchChoices;
        branchBox.currentIndex = choices.findIndex(c => c.id === chosenBranchId);
    }

    Connections {
        target: dialog.screen
        function onAddDialogChanged() {
            if (dialog.screen.addDialogOpen)
                dialog.open();
            else
                dialog.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        LabeledTextField { id: nameField; objectName: "nameField"; label: "Product name"; Layout.fillWidth: true }
        LabeledTextField { id: descriptionField; objectName: "descriptionField"; label: "Description"; Layout.fillWidth: true }
        LabeledTextField {
            id: buyingField
            objectName: "buyingField"
            label: "Buying price"
            prefix: "\u20a6 "
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Layout.fillWidth: true
        }
        LabeledTextField {
            id: sellingField
            objectName: "sellingField"
            label: "Selling price"
            prefix: "\u20a6 "
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Layout.fillWidth: true
        }
        LabeledTextField {
            id: stockField
            objectName: "stockField"
            label: "Stock quantity"
            inputMethodHints: Qt.ImhDigitsOnly
            Layout.fillWidth: true
        }
        LabeledTextField {
            id: lowStockField
            objectName: "lowStockField"
            label: "Low stock warning level"
            inputMethodHints: Qt.ImhDigitsOnly
            Layout.fillWidth: true
        }
        FieldCaption {
            visible: dialog.screen && dialog.screen.canChooseBranch
            text: "Location"
        }
        ComboBox {
            id: branchBox
            objectName: "locationBox"
            Accessible.name: "Location"
            visible: dialog.screen && dialog.screen.canChooseBranch
            model: dialog.screen ? dialog.screen.branchChoices : []
            textRole: "name"
            displayText: currentIndex < 0 ? "" : currentText
            Layout.fillWidth: true
            onActivated: index => dialog.chosenBranchId = model[index].id
        }
        LabeledTextField {
            objectName: "assignedBranchField"
            visible: dialog.screen && !dialog.screen.canChooseBranch
            readOnly: true
            label: "Branch"
            text: dialog.screen ? dialog.screen.assignedBranchLabel : ""
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "saveButton"
            text: "Save"
            flat: true
            onClicked: dialog.screen.saveAddDialog(nameField.text, descriptionField.text,
                                                   buyingField.text, sellingField.text,
                                                   stockField.text, lowStockField.text,
                                                   dialog.chosenBranchId)
        }
    }
}
