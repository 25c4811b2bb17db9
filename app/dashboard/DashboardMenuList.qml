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
        ScrollBar.vertical: ScrollBar {}
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        running: list.screen.isRoleLoading
        visible: running
    }
}
