import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One customer row: badge, name, phone, e-mail and branch, with the edit and delete actions.
Pane {
    id: card

    required property var row
    property bool canDelete: false
    signal editRequested()
    signal deleteRequested()

    Material.elevation: 1
    padding: 12

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 40
            height: 40
            radius: 20
            color: AppTheme.colors.primary
            Label {
                anchors.centerIn: parent
                text: card.row.badge || "?"
                textFormat: Text.PlainText
                color: AppTheme.colors.onPrimary
                font.bold: true
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.row.name || ""
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Repeater {
                model: [card.row.phone || "", card.row.email || "", card.row.branchLine || ""]
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    opacity: 0.75
                    elide: Text.ElideRight
                }
            }
        }

        ToolButton {
            text: "Edit"
            ToolTip.visible: hovered
            ToolTip.text: "Edit Customer"
            onClicked: card.editRequested()
        }
        ToolButton {
            visible: card.canDelete
            text: "Delete"
            Material.foreground: Material.Red
            ToolTip.visible: hovered
            ToolTip.text: "Delete Customer"
            onClicked: card.deleteRequested()
        }
    }
}
