import QtQuick

// One feature chip of the brand panel: an icon and a short text in a rounded outlined chip.
Rectangle {
    id: chip

    property string icon
    property string text

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 38
    radius: height / 2
    color: "transparent"
    border.color: colors.panelBorder
    border.width: 1

    ShellPalette {
        id: colors
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 8

        ShellIcon {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            color: colors.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: colors.text
            font.pixelSize: 13
        }
    }
}
