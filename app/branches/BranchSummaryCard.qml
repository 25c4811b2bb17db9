import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One count of the overview: icon, count and label, 120 wide.
Pane {
    id: card

    property string icon
    property string label
    property string count

    width: 120
    padding: 12
    Material.elevation: 1

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        BranchIcon {
            Layout.alignment: Qt.AlignHCenter
            name: card.icon
            size: 28
            color: Material.accent
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: card.count
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: card.label
            opacity: 0.75
        }
    }
}
