import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One count: an icon, the count in bold and its label.
Pane {
    id: card

    property string icon
    property string label
    property int count: 0

    Material.elevation: 1
    padding: 12

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        SupportIcon {
            Layout.alignment: Qt.AlignHCenter
            name: card.icon
            color: AppTheme.colors.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: card.count
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: card.availableWidth
            text: card.label
            elide: Text.ElideRight
            opacity: 0.75
        }
    }
}
