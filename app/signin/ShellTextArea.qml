import QtQuick
import QtQuick.Controls

// A labelled input of two lines (the business address).
Column {
    id: field

    property string label
    property string placeholder
    property alias text: input.text

    signal edited(string text)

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
        height: input.font.pixelSize * 2 * 1.45 + 28
        radius: 12
        color: colors.field
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? colors.accent : colors.fieldBorder

        TextArea {
            id: input

            anchors.fill: parent
            leftPadding: 14
            rightPadding: 14
            topPadding: 12
            bottomPadding: 12
            placeholderText: field.placeholder
            placeholderTextColor: colors.subtle
            wrapMode: TextEdit.Wrap
            color: colors.text
            selectionColor: colors.accent
            selectedTextColor: colors.accentText
            font.pixelSize: 15
            background: null
            Accessible.name: field.label
            // Typing only: a change that came from the bound value is not sent back.
            onTextChanged: if (activeFocus) field.edited(text)
        }
    }
}
