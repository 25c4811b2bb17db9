import QtQuick

// The card that holds a form: its children stack from the top, one column wide.
Rectangle {
    id: card

    default property alias content: column.data
    property real padding: width < 440 ? 22 : 36

    implicitHeight: column.implicitHeight + 2 * padding
    radius: 22
    color: colors.panel
    border.color: colors.panelBorder
    border.width: 1

    ShellPalette {
        id: colors
    }

    Column {
        id: column

        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 18
    }
}
