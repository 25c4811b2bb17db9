import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One record of a console list: a bold title and its lines; `avatar` puts a round business
// mark before them (the companies page).
Pane {
    id: card

    property var card: ({})
    property bool avatar: false
    property int titleSize: 18

    padding: 16
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }

    RowLayout {
        anchors.fill: parent
        spacing: 14
        Rectangle {
            visible: card.avatar
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 24
            color: AppTheme.colors.primaryContainer
            DashboardIcon {
                anchors.centerIn: parent
                name: "store"
                size: 24
                color: AppTheme.colors.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                text: card.card.title ?? ""
                textFormat: Text.PlainText
                font.pixelSize: card.titleSize
                font.bold: true
                wrapMode: Text.Wrap
            }
            Repeater {
                model: card.card.lines ?? []
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: card.avatar ? 12 : 14
                    color: card.avatar ? AppTheme.colors.onSurfaceVariant : AppTheme.colors.onSurface
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }
}
