import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A card with an optional icon and one or two lines: the empty lists, no replies, errors.
Pane {
    id: card

    property string icon
    property string title
    property string text

    Material.elevation: 1
    padding: 20

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        SupportIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: card.icon.length > 0
            name: card.icon
            size: 44
            color: Material.hintTextColor
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.title
            textFormat: Text.PlainText
            font.bold: card.text.length > 0
            wrapMode: Text.Wrap
            horizontalAlignment: card.icon.length > 0 ? Text.AlignHCenter : Text.AlignLeft
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            opacity: 0.75
            horizontalAlignment: card.icon.length > 0 ? Text.AlignHCenter : Text.AlignLeft
        }
    }
}
