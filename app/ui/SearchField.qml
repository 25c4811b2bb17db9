import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The search field of a page's title bar: a filled field with a lens and, while it holds text, a
// clear button. It reads well on the coloured bar because it brings its own surface.
TextField {
    id: field

    // The clear button was pressed (the page empties its query, which empties the field).
    signal cleared()

    leftPadding: 40
    rightPadding: clearButton.visible ? clearButton.width + 8 : 12
    topPadding: 10
    bottomPadding: 10
    verticalAlignment: TextInput.AlignVCenter
    color: AppTheme.colors.onSurface
    placeholderTextColor: AppTheme.colors.onSurfaceVariant
    // Its hint names it (what is searched), also for assistive tools.
    Accessible.name: placeholderText
    selectionColor: AppTheme.colors.primary
    selectedTextColor: AppTheme.colors.onPrimary
    Material.accent: AppTheme.colors.primary

    background: Rectangle {
        implicitHeight: 44
        radius: 8
        color: AppTheme.colors.surfaceContainerHighest
        border.width: field.activeFocus ? 2 : 0
        border.color: AppTheme.colors.primary
    }

    // A lens and its handle.
    Item {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        Rectangle {
            width: 12; height: 12; radius: 6
            color: "transparent"
            border.width: 2
            border.color: AppTheme.colors.onSurfaceVariant
        }
        Rectangle {
            x: 10; y: 12; width: 7; height: 2
            rotation: 45
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    ToolButton {
        id: clearButton
        objectName: "clearSearchButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        text: "\u2715"
        Material.foreground: AppTheme.colors.onSurfaceVariant
        onClicked: field.cleared()
    }
}
