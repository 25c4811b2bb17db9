import QtQuick

// One numbered step of the onboarding's progress: a circle with its number and a label below,
// lit once the current step is at or past it.
Column {
    id: marker

    property string number
    property string label
    property bool reached: false

    width: 90
    spacing: 6

    ShellPalette {
        id: colors
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 36
        height: 36
        radius: 18
        color: marker.reached ? colors.accent : "transparent"
        border.width: 2
        border.color: marker.reached ? colors.accent : colors.fieldBorder

        Behavior on color {
            ColorAnimation { duration: 250 }
        }
        Behavior on border.color {
            ColorAnimation { duration: 250 }
        }

        Text {
            anchors.centerIn: parent
            text: marker.number
            textFormat: Text.PlainText
            color: marker.reached ? colors.accentText : colors.muted
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: marker.label
        textFormat: Text.PlainText
        color: marker.reached ? colors.text : colors.muted
        font.pixelSize: 13
        font.weight: marker.reached ? Font.DemiBold : Font.Normal
    }
}
