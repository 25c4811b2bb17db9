import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A red filled button for the steps that lead towards the deletion; an optional icon and a
// small progress indicator while its action runs.
Button {
    id: control

    property string iconName
    property bool busy: false

    highlighted: true
    Material.accent: AppTheme.colors.error

    contentItem: Row {
        spacing: 8
        AccountDeletionRequestIcon {
            visible: control.iconName !== "" && !control.busy
            name: control.iconName
            size: 18
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }
        BusyIndicator {
            visible: control.busy
            running: visible
            implicitWidth: 18
            implicitHeight: 18
            padding: 0
            Material.accent: AppTheme.colors.onError
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: label
            text: control.text
            textFormat: Text.PlainText
            font.family: control.font.family
            font.pixelSize: control.font.pixelSize
            font.weight: Font.Medium
            font.capitalization: Font.AllUppercase
            color: control.enabled ? AppTheme.colors.onError
                                   : Qt.alpha(AppTheme.colors.onSurface, 0.38)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
