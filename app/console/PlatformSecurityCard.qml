import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A card of the security page: icon and title over its content; `rows` are {label, value}, the
// label small and muted over a selectable value.
Pane {
    id: card

    property string title
    property string icon
    property var rows: []
    default property alias content: extra.data

    padding: 16
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        RowLayout {
            spacing: 10
            PlatformConsoleIcon { name: card.icon; color: AppTheme.colors.primary }
            Label {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 17
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Repeater {
            model: card.rows
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: modelData.label
                    font.pixelSize: 12
                    color: AppTheme.colors.onSurfaceVariant
                }
                TextEdit {
                    Layout.fillWidth: true
                    text: modelData.value
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: AppTheme.colors.onSurface
                    selectionColor: AppTheme.colors.primary
                    selectedTextColor: AppTheme.colors.onPrimary
                    font.pixelSize: 15
                }
            }
        }
        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
