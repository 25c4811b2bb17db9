import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One card of the console home: icon, title and subtitle; the whole card is pressable.
ItemDelegate {
    id: card

    property var card: ({})

    padding: 18
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: card.down ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainerLow
        border.color: card.hovered ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
    }

    contentItem: Item {
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 8
            PlatformConsoleIcon {
                name: card.card.icon ?? ""
                size: 34
                color: AppTheme.colors.primary
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: card.card.title ?? ""
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: card.card.subtitle ?? ""
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
