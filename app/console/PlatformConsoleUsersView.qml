import QtQuick
import Ostrel.App

// Every member of every company. Fills its parent and owns its screen object.
Item {
    id: view

    readonly property alias screen: users

    signal closeRequested()

    anchors.fill: parent

    PlatformOwnerUsersScreen {
        id: users
    }

    PlatformConsoleListPage {
        anchors.fill: parent
        screen: users
        emptyIcon: "people"
        onCloseRequested: view.closeRequested()
    }
}
