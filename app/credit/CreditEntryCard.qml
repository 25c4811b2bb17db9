import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One credit sale of the account; the row map is an entry row of
// CreditAccountDetailsScreen.listModel.
Pane {
    id: card

    property var row: ({})

    Material.elevation: 1
    padding: 14

    RowLayout {
        anchors.fill: parent
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.row.title ?? ""
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Repeater {
                model: [card.row.quantityLine ?? "", card.row.invoiceLine ?? "",
                        card.row.creditDateLine ?? "", card.row.dueDateLine ?? ""]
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
        Label {
            Layout.alignment: Qt.AlignVCenter
            text: card.row.totalText ?? ""
            font.bold: true
        }
    }
}
