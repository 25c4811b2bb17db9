import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The owner's deleted customers (the list read when it opened) and the restore confirmation.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var rows: screen.deletedDialog.rows || []

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose
    visible: screen.deletedDialog.open
    title: "Deleted Customers"

    ColumnLayout {
        spacing: 8

        UnreadableRecordsNote {
            text: dialog.screen.deletedDialog.unreadableNote || ""
        }

        Item {
            implicitWidth: 500
            implicitHeight: 450
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                anchors.centerIn: parent
                visible: dialog.rows.length === 0
                text: "No deleted customers."
            }
            ListView {
                anchors.fill: parent
                clip: true
                model: dialog.rows
                delegate: ColumnLayout {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    spacing: 2
                    RowLayout {
                        DashboardIcon {
                            name: "people"
                            color: Material.foreground
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                    }
                    Repeater {
                        model: [modelData.phone, modelData.email, modelData.deletedBy, modelData.reason]
                        Label {
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                    }
                    Button {
                        text: "Restore Customer"
                        flat: true
                        onClicked: dialog.screen.requestRestore(index)
                    }
                    MenuSeparator { Layout.fillWidth: true }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Close"
            flat: true
            onClicked: dialog.screen.closeDeletedCustomers()
        }
    }

    ThemedDialog {
        modal: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.NoAutoClose
        width: 360
        visible: dialog.screen.restoreDialog.open
        title: "Restore Customer"
        Label {
            width: parent.width
            text: dialog.screen.restoreDialog.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                flat: true
                onClicked: dialog.screen.cancelRestore()
            }
            Button {
                text: "Restore"
                flat: true
                onClicked: dialog.screen.confirmRestore()
            }
        }
    }
}
