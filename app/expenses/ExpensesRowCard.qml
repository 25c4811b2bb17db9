import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One expense: money icon, the title, the category and notes lines, the amount and the delete
// button. `row` is a row of ExpensesScreen.rowModel.
Pane {
    id: card

    required property var row
    signal deleteRequested()

    padding: 12
    Material.elevation: 1
    Material.background: AppTheme.colors.surface

    RowLayout {
        anchors.fill: parent
        spacing: 12

        ExpensesMoneyIcon {
            color: AppTheme.colors.primary
            size: 32
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.row.title || ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: card.row.category || ""
                textFormat: Text.PlainText
                opacity: 0.75
                elide: Text.ElideRight
            }
            Label {
                objectName: "notesLine"
                Layout.fillWidth: true
                text: card.row.notes || ""
                textFormat: Text.PlainText
                opacity: 0.75
                elide: Text.ElideRight
            }
        }
        Label {
            objectName: "amountLabel"
            text: card.row.amount || ""
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 16
        }
        ToolButton {
            objectName: "deleteButton"
            text: "\u2715"
            font.pixelSize: 18
            enabled: !card.row.saving
            Material.foreground: AppTheme.colors.error
            ToolTip.visible: hovered
            ToolTip.text: "Delete"
            onClicked: card.deleteRequested()
        }
    }
}
