import QtQuick
import QtQuick.Controls
import Ostrel.App

// The menu of the dashboard's mode and role (a progress indicator until the role is known).
// Shared by the side navigation and the drawer.
Item {
    id: list

    required property DashboardScreen screen
    // Emitted after the screen accepted a tap on an entry.
    signal entryChosen(int index)

    ListView {
        id: entries
        objectName: "dashboardMenu"
        anchors.fill: parent
        visible: !list.screen.isRoleLoading
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.screen.menu
        delegate: DashboardMenuItem {
            required property var modelData
            objectName: "menuEntry" + modelData.index
            title: modelData.title
            iconName: modelData.icon
            tint: modelData.color
            selected: modelData.index === list.screen.selectedIndex
            onClicked: {
                if (list.screen.selectMenuItem(modelData.index))
                    list.entryChosen(modelData.index);
            }
        }
        // Entries below the fold: the bar stays in sight and the last row fades out.
        ScrollBar.vertical: ScrollBar {
            objectName: "menuScrollBar"
            policy: entries.contentHeight > entries.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }
    }

    Rectangle {
        objectName: "menuMoreBelow"
        anchors.left: entries.left
        anchors.right: entries.right
        anchors.bottom: entries.bottom
        height: 32
        visible: entries.visible && entries.contentHeight > entries.height && !entries.atYEnd
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.colors.surfaceContainerLow }
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        running: list.screen.isRoleLoading
        visible: running
    }
}
