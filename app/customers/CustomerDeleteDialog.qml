import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The soft deletion: who deletes whom, and the required reason.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.deleteDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Delete Customer"

    // Emptied before it shows, so that what is typed at once stays.
    onAboutToShow: reasonField.text = ""
    onOpened: reasonField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        Label { text: "You are about to delete:" }
        Label {
            text: dialog.current.customerName || ""
            textFormat: Text.PlainText
            font.bold: true
        }
        Label {
            text: "Deleting account:"
            font.bold: true
            topPadding: 8
        }
        Repeater {
            model: [dialog.current.accountName || "", dialog.current.email || "",
                    dialog.current.roleLine || "", dialog.current.branchLine || ""]
            Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
            }
        }
        LabeledTextArea {
            id: reasonField
            objectName: "reasonField"
            Layout.fillWidth: true
            label: "Reason for deletion"
            hint: "Enter the reason for deleting this customer"
            lines: 3
            maximumLines: 3
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.cancelDelete()
        }
        Button {
            text: "Delete"
            Material.foreground: Material.Red
            flat: true
            onClicked: dialog.screen.confirmDelete(reasonField.text)
        }
    }
}
