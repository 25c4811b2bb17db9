import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A button with an icon before its text; while `working` a small progress ring stands in for
// the icon.
Button {
    id: control

    property string iconName
    property bool working: false
    property bool filled: false

    highlighted: filled
    Material.accent: AppTheme.colors.primary

    readonly property color textColor: !control.enabled
        ? Qt.alpha(AppTheme.colors.onSurface, 0.38)
        : (control.filled ? AppTheme.colors.onPrimary : AppTheme.colors.primary)

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            PrinterIcon {
                anchors.fill: parent
                visible: !control.working
                name: control.iconName
                color: control.textColor
            }
            BusyIndicator {
                objectName: "progressRing"
                anchors.centerIn: parent
                width: 22
                height: 22
                padding: 0
                visible: control.working
                running: visible
                Material.accent: control.textColor
            }
        }
        Label {
            text: control.text
            textFormat: Text.PlainText
            font.family: control.font.family
            font.pixelSize: control.font.pixelSize
            font.weight: Font.Medium
            font.capitalization: Font.AllUppercase
            color: control.textColor
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
    }
}
