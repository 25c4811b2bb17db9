import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One settings entry: its icon in a tinted square, the title, up to two lines of subtitle and
// a forward arrow; the whole card is the tap target.
ItemDelegate {
    id: control

    required property var card
    signal tapped()

    height: Math.max(72, row.implicitHeight + 24)
    padding: 12
    onClicked: control.tapped()

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: control.hovered ? AppTheme.colors.surfaceContainerHigh
                               : AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }

    contentItem: RowLayout {
        id: row
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 12
            color: Qt.alpha(control.card.iconColor, 0.16)
            SettingsIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                name: control.card.icon
                color: control.card.iconColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: control.card.title
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: control.card.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                opacity: 0.7
                font.pixelSize: 13
            }
        }
        DashboardIcon {
            size: 20
            name: "chevron_right"
            color: AppTheme.colors.onSurface
            opacity: 0.6
        }
    }
}
