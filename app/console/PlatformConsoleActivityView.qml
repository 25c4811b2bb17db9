import QtQuick
import Ostrel.App

// Every activity record of every company, newest first. Fills its parent and owns its screen object.
Item {
    id: view

    readonly property alias screen: activity

    signal closeRequested()

    anchors.fill: parent

    PlatformOwnerActivityScreen {
        id: activity
    }

    PlatformConsoleListPage {
        anchors.fill: parent
        screen: activity
        emptyIcon: "history"
        onCloseRequested: view.closeRequested()
    }
}
