import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A full-width filled button with an icon, which shows a small progress indicator instead of
// the icon while `busy`.
Button {
    id: control

    property string iconName
    property bool busy: false

    highlighted: true
    enabled: !busy
    Material.accent: AppTheme.colors.primary
    readonly property color ink: control.enabled ? AppTheme.colors.onPrimary
                                                 : Qt.alpha(AppTheme.colors.onSurface, 0.38)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 24)
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: control.busy
                running: control.busy
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                padding: 0
                Material.accent: control.ink
            }
            SupportIcon {
                visible: !control.busy
                name: control.iconName
                size: 20
                color: control.ink
            }
            Label {
                text: control.text
                textFormat: Text.PlainText
                font.weight: Font.Medium
                font.capitalization: Font.AllUppercase
                color: control.ink
            }
        }
    }
}
