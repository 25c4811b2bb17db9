import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The "Paid" / "Active" chip of a credit account; the text comes from the screen.
Rectangle {
    id: chip

    property string text
    property bool paid: false

    readonly property color tone: paid ? Material.color(Material.Green) : Material.color(Material.Orange)
    // The text in the light theme takes the darkest shade, which reads on the pale tint.
    readonly property color textTone: Material.theme === Material.Dark ? tone
        : (paid ? Material.color(Material.Green, Material.Shade900)
                : Material.color(Material.DeepOrange, Material.Shade900))

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.6)

    Label {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: chip.textTone
        font.bold: true
        font.pixelSize: 12
    }
}
