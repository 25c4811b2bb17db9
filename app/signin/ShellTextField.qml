import QtQuick
import QtQuick.Controls

// A labelled single-line input of the sign-in and onboarding pages, with an optional icon.
Column {
    id: field

    property string label
    property string placeholder
    property string icon
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input

    signal edited(string text)
    signal accepted()

    spacing: 6

    ShellPalette {
        id: colors
    }

    Text {
        text: field.label
        textFormat: Text.PlainText
        color: colors.muted
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    Rectangle {
        width: field.width
        height: 48
        radius: 12
        color: colors.field
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? colors.accent : colors.fieldBorder

        ShellIcon {
            id: glyph

            x: 14
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            visible: field.icon !== ""
            name: field.icon
            color: input.activeFocus ? colors.accent : colors.muted
        }

        TextField {
            id: input

            anchors.left: glyph.visible ? glyph.right : parent.left
            anchors.leftMargin: glyph.visible ? 8 : 14
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: field.placeholder
            placeholderTextColor: colors.subtle
            passwordCharacter: "•"
            color: colors.text
            selectionColor: colors.accent
            selectedTextColor: colors.accentText
            font.pixelSize: 15
            background: null
            topPadding: 0
            bottomPadding: 0
            leftPadding: 0
            rightPadding: 0
            Accessible.name: field.label
            onTextEdited: field.edited(text)
            onAccepted: field.accepted()
        }
    }
}
