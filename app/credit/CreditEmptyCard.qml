import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A card with one centred text (an empty or failed list), optionally under an icon.
Pane {
    id: card

    property string text
    property string iconName: ""

    Material.elevation: 1
    padding: 24

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        DashboardIcon {
            visible: card.iconName !== ""
            Layout.alignment: Qt.AlignHCenter
            name: card.iconName
            size: 40
            color: card.Material.hintTextColor
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.text
            opacity: 0.75
        }
    }
}
