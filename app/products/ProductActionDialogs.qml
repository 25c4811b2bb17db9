import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// The restock, branch and delete dialogs of the products page; the screen object holds which
// one is open and decides what each button does.
Item {
    id: dialogs

    property ProductsScreen screen

    component ScreenDialog: ThemedDialog {
        property bool shown: false
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 40 : 420, 420)
        modal: true
        onShownChanged: shown ? open() : close()
    }

    ScreenDialog {
        id: restock
        objectName: "restockDialog"
        shown: dialogs.screen.restockDialogOpen
        title: dialogs.screen.restockDialogTitle
        onAboutToShow: quantityField.text = ""
        onOpened: quantityField.forceActiveFocus()
        onClosed: if (dialogs.screen.restockDialogOpen) dialogs.screen.cancelRestock()
        LabeledTextField {
            id: quantityField
            objectName: "quantityField"
            width: parent.width
            label: "Quantity to add"
            hint: "Enter quantity"
            inputMethodHints: Qt.ImhDigitsOnly
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                text: "Restock"
                flat: true
                onClicked: dialogs.screen.confirmRestock(quantityField.text)
            }
        }
    }

    ScreenDialog {
        id: assign
        objectName: "assignDialog"
        shown: dialogs.screen.assignDialogOpen
        title: dialogs.screen.assignDialogTitle
        property string chosen
        onAboutToShow: {
            chosen = dialogs.screen.assignDialogBranchId;
            branchBox.currentIndex = dialogs.screen.branchChoices.findIndex(c => c.id === chosen);
        }
        onClosed: if (dialogs.screen.assignDialogOpen) dialogs.screen.cancelAssign()
        ColumnLayout {
            width: parent.width
            FieldCaption { text: "Branch" }
            ComboBox {
                id: branchBox
                objectName: "branchBox"
                Layout.fillWidth: true
                Accessible.name: "Branch"
                model: dialogs.screen.branchChoices
                textRole: "name"
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: index => assign.chosen = model[index].id
            }
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                text: "Assign"
                flat: true
                onClicked: dialogs.screen.confirmAssign(assign.chosen)
            }
        }
    }

    ScreenDialog {
        id: remove
        objectName: "deleteDialog"
        shown: dialogs.screen.deleteDialogOpen
        title: "Delete Product"
        onClosed: if (dialogs.screen.deleteDialogOpen) dialogs.screen.cancelDelete()
        Label {
            width: parent.width
            text: dialogs.screen.deleteDialogText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                text: "Delete"
                flat: true
                onClicked: dialogs.screen.confirmDelete()
            }
        }
    }
}
