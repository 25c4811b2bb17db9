import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The bottom message of the window: one transient message at a time, for 4 seconds.
Item {
    id: host
    anchors.fill: parent
    z: 1000

    Pane {
        id: bar
        visible: TransientMessages.showing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, Math.max(320, label.implicitWidth + 48))
        Material.elevation: 6
        Material.background: "#323232"
        padding: 14
        // Two children, so the pane cannot take its content size from them by itself.
        contentHeight: label.implicitHeight

        Label {
            id: label
            anchors.fill: parent
            text: TransientMessages.current
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            verticalAlignment: Text.AlignVCenter
        }
        MouseArea {
            anchors.fill: parent
            onClicked: TransientMessages.dismiss()
        }
    }
}
