import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One sale of the history; the row map is the row of SalesHistoryScreen.rowModel.
ItemDelegate {
    id: card

    required property var row
    signal opened()
    signal invoiceClicked()
    signal deleteClicked()

    implicitHeight: content.implicitHeight + 24
    onClicked: opened()

    background: Rectangle {
        radius: 8
        color: card.Material.dialogColor
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.25)
    }

    contentItem: RowLayout {
        id: content

        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Qt.rgba(0, 0.5, 0.5, 0.15)
            DashboardIcon { anchors.centerIn: parent; name: "receipt"; color: "teal"; size: 22 }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.row.productName ?? ""
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label { text: card.row.customerLine ?? ""; textFormat: Text.PlainText; opacity: 0.8 }
            Label { text: card.row.quantityLine ?? ""; opacity: 0.8 }
            Label { text: card.row.dateText ?? ""; opacity: 0.6 }
        }

        ColumnLayout {
            spacing: 0
            Label {
                Layout.alignment: Qt.AlignRight
                text: card.row.totalText ?? ""
                font.bold: true
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                ToolButton {
                    icon.color: "transparent"
                    DashboardIcon {
                        anchors.centerIn: parent
                        name: "receipt_long"
                        color: card.Material.foreground
                        size: 18
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: "Create Invoice"
                    objectName: "createInvoiceButton"
                    Accessible.name: "Create Invoice"
                    onClicked: card.invoiceClicked()
                }
                ToolButton {
                    text: "\u{1F5D1}"
                    ToolTip.visible: hovered
                    ToolTip.text: "Delete Transaction"
                    onClicked: card.deleteClicked()
                }
            }
        }
    }
}
