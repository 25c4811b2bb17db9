import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// A wide figure: the icon in a tinted square, the label in grey and the value in large bold.
Rectangle {
    id: card

    property string iconName
    property string label
    property string value
    property color tint: AppTheme.colors.primary
    property color valueColor: AppTheme.textColor

    implicitHeight: 88
    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Rectangle {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            radius: 12
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.25)
            ReportsIcon {
                anchors.centerIn: parent
                name: card.iconName
                size: 28
                color: Qt.lighter(card.tint, 1.3)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.label
                textFormat: Text.PlainText
                color: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.7)
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Label {
                objectName: "reportValue"
                Layout.fillWidth: true
                text: card.value
                textFormat: Text.PlainText
                color: card.valueColor
                font.pixelSize: 24
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}
