import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A request's status: its label in the status colour, bold, on the same colour at 12 %.
Rectangle {
    id: badge

    property string text
    // "green", "orange" or "primary".
    property string colorRole: "primary"
    readonly property color tone: colorRole === "green" ? (AppTheme.dark ? "#81c784" : "#2e7d32")
                                : colorRole === "orange" ? (AppTheme.dark ? "#ffb74d" : "#e65100")
                                : AppTheme.colors.primary

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.alpha(tone, 0.12)

    Label {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 12
        color: badge.tone
    }
}
