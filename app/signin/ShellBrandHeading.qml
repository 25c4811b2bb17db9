import QtQuick

// The product name and its line, at the top of every form panel.
Column {
    spacing: 4

    ShellPalette {
        id: colors
    }

    Text {
        width: parent.width
        text: "OSTREL DEDIDO DORA"
        textFormat: Text.PlainText
        color: colors.accent
        font.pixelSize: 15
        font.weight: Font.Black
        font.letterSpacing: 3
        wrapMode: Text.Wrap
    }
    Text {
        width: parent.width
        text: "Business Management & Documentation"
        textFormat: Text.PlainText
        color: colors.muted
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
