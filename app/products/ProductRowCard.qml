import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One product of the products page: icon, name, the price, stock and branch lines, the
// low-stock mark and the row's actions. `row` is a row of ProductsScreen.rowModel.
Pane {
    id: card

    required property var row
    signal assignRequested()
    signal restockRequested()
    signal deleteRequested()

    padding: 12
    Material.elevation: 1
    Material.background: AppTheme.colors.surface

    RowLayout {
        anchors.fill: parent
        spacing: 12

        DashboardIcon {
            name: "inventory_2"
            color: AppTheme.colors.primary
            size: 32
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: card.row.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label { text: card.row.selling; textFormat: Text.PlainText }
            Label { text: card.row.stock; textFormat: Text.PlainText }
            Label {
                visible: card.row.branch !== ""
                text: card.row.branch
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "lowStockMark"
                visible: card.row.lowStock
                text: "LOW STOCK"
                font.bold: true
                color: AppTheme.colors.error
            }
        }
        ToolButton {
            objectName: "assignButton"
            visible: card.row.canAssign
            contentItem: DashboardIcon { name: "store"; color: AppTheme.colors.primary; size: 22 }
            ToolTip.visible: hovered
            ToolTip.text: "Assign Branch"
            onClicked: card.assignRequested()
        }
        ToolButton {
            objectName: "restockButton"
            text: "+"
            font.pixelSize: 22
            ToolTip.visible: hovered
            ToolTip.text: "Restock"
            onClicked: card.restockRequested()
        }
        ToolButton {
            objectName: "deleteButton"
            text: "\u2715"
            font.pixelSize: 18
            Material.foreground: AppTheme.colors.error
            ToolTip.visible: hovered
            ToolTip.text: "Delete"
            onClicked: card.deleteRequested()
        }
    }
}
