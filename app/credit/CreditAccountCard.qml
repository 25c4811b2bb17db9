import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One credit account of the book; the row map is a row of CreditBookScreen.rowModel.
ItemDelegate {
    id: card

    required property var row
    signal opened()

    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    padding: 16
    onClicked: opened()

    background: Rectangle {
        radius: 10
        color: card.down ? Qt.darker(card.Material.dialogColor, 1.05) : card.Material.dialogColor
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.25)
    }

    contentItem: ColumnLayout {
        id: content

        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            CreditAvatar { size: 44 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.row.name ?? ""
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.row.phone ?? ""
                    textFormat: Text.PlainText
                    opacity: 0.7
                    elide: Text.ElideRight
                }
            }
            CreditStatusChip {
                text: card.row.status ?? ""
                paid: card.row.paid ?? false
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
        }
        CreditDetailRow { Layout.fillWidth: true; label: "Total Credit"; value: card.row.totalCreditText ?? "" }
        CreditDetailRow { Layout.fillWidth: true; label: "Total Paid"; value: card.row.totalPaidText ?? "" }
        CreditDetailRow { Layout.fillWidth: true; label: "Outstanding"; value: card.row.outstandingText ?? ""; bold: true }
    }
}
