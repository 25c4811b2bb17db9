import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One detail of a branch card: an icon and a text.
RowLayout {
    id: row

    property string icon
    property string text

    spacing: 8

    BranchIcon {
        name: row.icon
        size: 16
        color: Material.hintTextColor
    }
    Label {
        Layout.fillWidth: true
        text: row.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        opacity: 0.8
    }
}
