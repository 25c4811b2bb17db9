import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A button of the sign-in and onboarding pages: "filled" (the main action), "outlined" or
// "text". While `busy` it shows a progress indicator instead of its label.
Button {
    id: button

    property string kind: "filled"
    property bool busy: false
    property string iconName

    implicitHeight: kind === "text" ? 40 : 50
    hoverEnabled: true
    font.pixelSize: kind === "text" ? 14 : 15
    font.weight: Font.Bold
    font.letterSpacing: kind === "text" ? 0 : 1
    font.capitalization: Font.MixedCase

    ShellPalette {
        id: colors
    }

    readonly property color labelColor: {
        if (!enabled)
            return colors.subtle;
        return kind === "filled" ? colors.accentText : (kind === "text" ? colors.accent : colors.text);
    }

    // No ids inside: the style creates the content item late.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy

            ShellIcon {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                name: button.iconName
                color: button.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: button.labelColor
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 34
            height: 34
            padding: 3
            running: button.busy
            visible: button.busy
            Material.accent: button.kind === "filled" ? colors.accentText : colors.accent
        }
    }

    background: Rectangle {
        radius: 12
        color: {
            if (button.kind !== "filled")
                return button.hovered && button.enabled ? Qt.rgba(1, 1, 1, 0.04) : "transparent";
            if (!button.enabled)
                return colors.accentSoft;
            return button.down ? colors.accentPressed : colors.accent;
        }
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.enabled ? colors.fieldBorder : colors.divider
    }
}
