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
    anchors.centerIn: parent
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
        TextField { id: nameField; objectName: "nameField"; placeholderText: "Product name"; Layout.fillWidth: true }
        TextField { id: descriptionField; placeholderText: "Description"; Layout.fillWidth: true }
        TextField {
            id: buyingField
            objectName: "buyingField"
            placeholderText: "\u20a6 Buying price"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Layout.fillWidth: true
        }
        TextField {
            id: sellingField
            objectName: "sellingField"
            placeholderText: "\u20a6 Selling price"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Layout.fillWidth: true
        }
        TextField {
            id: stockField
            objectName: "stockField"
            placeholderText: "Stock quantity"
            inputMethodHints: Qt.ImhDigitsOnly
            Layout.fillWidth: true
        }
        Label { text: "Low stock warning level"; font.pixelSize: 12 }
        TextField {
            id: lowStockField
            inputMethodHints: Qt.ImhDigitsOnly
            Layout.fillWidth: true
        }
        Label { text: dialog.screen && dialog.screen.canChooseBranch ? "Location" : "Branch"; font.pixelSize: 12 }
        ComboBox {
            id: branchBox
            objectName: "locationBox"
            visible: dialog.screen && dialog.screen.canChooseBranch
            model: dialog.screen ? dialog.screen.branchChoices : []
            textRole: "name"
            displayText: currentIndex < 0 ? "" : currentText
            Layout.fillWidth: true
            onActivated: index => dialog.chosenBranchId = model[index].id
        }
        TextField {
            visible: dialog.screen && !dialog.screen.canChooseBranch
            readOnly: true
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
