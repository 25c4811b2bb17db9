import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// A small figure: the icon, the value in bold and the label under it.
Rectangle {
    id: card

    property string label
    property string value
    property string iconName
    property color tint: AppTheme.colors.primary
    property color valueColor: AppTheme.textColor

    implicitHeight: 104
    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        ReportsIcon {
            Layout.alignment: Qt.AlignHCenter
            name: card.iconName
            size: 26
            color: Qt.lighter(card.tint, 1.3)
        }
        Label {
            objectName: "statValue"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.value
            textFormat: Text.PlainText
            color: card.valueColor
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.label
            textFormat: Text.PlainText
            color: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.7)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
