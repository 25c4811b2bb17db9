import QtQuick

// The two numbered steps of the onboarding, joined by a line; a step and its label light up
// once the current step is at or past it. Colour changes take 250 milliseconds.
Item {
    id: progress

    property int step: 0

    implicitHeight: 62

    ShellPalette {
        id: colors
    }

    Rectangle {
        x: progress.width * 0.25 + 26
        width: progress.width * 0.5 - 52
        y: 17
        height: 2
        radius: 1
        color: progress.step >= 1 ? colors.accent : colors.fieldBorder

        Behavior on color {
            ColorAnimation { duration: 250 }
        }
    }

    Repeater {
        model: [{ number: "1", label: "Business" }, { number: "2", label: "Profile" }]

        Column {
            id: marker

            required property int index
            required property var modelData
            readonly property bool reached: progress.step >= index

            x: progress.width * (index === 0 ? 0.25 : 0.75) - width / 2
            width: 90
            spacing: 6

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
                    text: marker.modelData.number
                    textFormat: Text.PlainText
                    color: marker.reached ? colors.accentText : colors.muted
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: marker.modelData.label
                textFormat: Text.PlainText
                color: marker.reached ? colors.text : colors.muted
                font.pixelSize: 13
                font.weight: marker.reached ? Font.DemiBold : Font.Normal
            }
        }
    }
}
