import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One activity record; the card map is a row of ActivityLogScreen.cardModel.
Pane {
    id: card

    property var card: ({})
    property string restoreLabel
    property bool restoreEnabled: true
    signal restoreClicked()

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
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: AppTheme.colors.primaryContainer
                ActivityLogIcon {
                    anchors.centerIn: parent
                    name: card.card.icon ?? "history"
                    size: 22
                    color: AppTheme.colors.onPrimaryContainer
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.card.label ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                text: card.card.date ?? ""
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }

        Repeater {
            model: card.card.rows ?? []
            ActivityLogDetailRow {
                required property var modelData
                Layout.fillWidth: true
                label: modelData.label
                value: modelData.value
                icon: modelData.icon
            }
        }

        Button {
            objectName: "restoreButton"
            Layout.alignment: Qt.AlignRight
            visible: card.card.canRestore ?? false
            enabled: card.restoreEnabled
            flat: true
            Material.foreground: AppTheme.colors.primary
            contentItem: RowLayout {
                spacing: 6
                ActivityLogIcon {
                    name: "restore"
                    size: 18
                    color: AppTheme.colors.primary
                    opacity: card.restoreEnabled ? 1 : 0.4
                }
                Label {
                    text: card.restoreLabel
                    color: AppTheme.colors.primary
                    opacity: card.restoreEnabled ? 1 : 0.4
                    font.weight: Font.DemiBold
                }
            }
            onClicked: card.restoreClicked()
        }
    }
}
