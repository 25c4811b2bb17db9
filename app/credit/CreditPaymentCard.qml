import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One repayment; the row map is a payment row of CreditAccountDetailsScreen.listModel.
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
                text: card.row.amountText ?? ""
                font.bold: true
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.row.note ?? ""
                textFormat: Text.PlainText
                opacity: 0.75
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.alignment: Qt.AlignVCenter
            text: card.row.dateText ?? ""
            opacity: 0.75
        }
    }
}
