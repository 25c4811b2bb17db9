import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The list pages' header: the support-agent icon, the title and its lines.
Pane {
    id: card

    property string title
    property var lines: []

    Material.elevation: 1
    padding: 16

    RowLayout {
        anchors.fill: parent
        spacing: 16
        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 52
            height: 52
            radius: 26
            color: Qt.alpha(AppTheme.colors.primary, 0.15)
            SupportIcon {
                anchors.centerIn: parent
                name: "support_agent"
                size: 30
                color: AppTheme.colors.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
            }
            Repeater {
                model: card.lines
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    opacity: 0.8
                }
            }
        }
    }
}
