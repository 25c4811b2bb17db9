import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// The latest sales, one row each: product, customer and quantity, amount on the right.
Rectangle {
    id: card

    // Rows of ReportsScreen.recentRows.
    property var rows: []
    property string emptyText
    readonly property color greyText: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g,
                                               AppTheme.textColor.b, 0.7)

    implicitHeight: content.implicitHeight + 24
    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    ColumnLayout {
        id: content
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: card.rows.length === 0
            text: card.emptyText
            textFormat: Text.PlainText
            color: card.greyText
        }
        Repeater {
            model: card.rows
            ColumnLayout {
                id: row
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                Rectangle {
                    visible: row.index > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 12
                    ReportsIcon {
                        name: "receipt"
                        size: 22
                        color: card.greyText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            color: AppTheme.textColor
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            textFormat: Text.PlainText
                            color: card.greyText
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                    Label {
                        text: row.modelData.amount
                        textFormat: Text.PlainText
                        color: AppTheme.textColor
                        font.bold: true
                    }
                }
            }
        }
    }
}
