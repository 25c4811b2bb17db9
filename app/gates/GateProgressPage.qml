import QtQuick
import QtQuick.Controls

// A page with a centred progress indicator: what a gate shows while it waits.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
    }
}
