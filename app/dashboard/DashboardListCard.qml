import QtQuick
import QtQuick.Controls
import Ostrel.App

// A card of the home page listing rows ({title, subtitle, date?, trailing}) with an icon, or
// a line of text when there are none.
Rectangle {
    id: card

    property var rows: []
    property string emptyText
    property string iconName
    property color iconColor
    // The row field shown in bold at the end.
    property string trailingField

    readonly property color textColor: AppTheme.textColor
    readonly property color secondaryText: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.72)

    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    implicitHeight: rows.length === 0 ? empty.implicitHeight + 40 : list.implicitHeight + 16

    Label {
        id: empty
        visible: card.rows.length === 0
        anchors.centerIn: parent
        text: card.emptyText
        textFormat: Text.PlainText
        color: card.secondaryText
        font.pixelSize: 15
    }

    Column {
        id: list
        visible: card.rows.length > 0
        y: 8
        width: parent.width

        Repeater {
            model: card.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: list.width
                height: Math.max(56, texts.implicitHeight + 20)

                Rectangle {
                    visible: row.index > 0
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.10)
                }

                Rectangle {
                    id: badge
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: Qt.rgba(card.iconColor.r, card.iconColor.g, card.iconColor.b, 0.22)
                    DashboardIcon {
                        anchors.centerIn: parent
                        name: card.iconName
                        color: card.iconColor
                        size: 22
                    }
                }

                Column {
                    id: texts
                    anchors.left: badge.right
                    anchors.leftMargin: 14
                    anchors.right: trailing.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Label {
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        color: card.textColor
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        color: card.secondaryText
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        visible: row.modelData.date !== undefined
                        text: row.modelData.date !== undefined ? row.modelData.date : ""
                        textFormat: Text.PlainText
                        color: card.secondaryText
                        font.pixelSize: 12
                    }
                }

                Label {
                    id: trailing
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData[card.trailingField]
                    textFormat: Text.PlainText
                    color: card.textColor
                    font.pixelSize: 15
                    font.bold: true
                }
            }
        }
    }
}
