import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The bottom message of the window: one transient message at a time, for 4 seconds. It is a
// popup of its own, so that it shows above an open dialog and its dimmed backdrop too; it takes
// neither the focus nor any press beside itself.
Item {
    id: host
    anchors.fill: parent
    z: 1000

    Popup {
        id: bar
        objectName: "transientMessage"
        // Only in a window: a host not yet shown has none to open the popup in.
        visible: TransientMessages.showing && host.Window.window !== null
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        z: 1000
        parent: host
        x: (host.width - width) / 2
        y: host.height - height - 16
        width: Math.min(host.width - 32, Math.max(320, label.implicitWidth + 48))
        Material.elevation: 6
        Material.background: "#323232"
        padding: 14
        // The popup has no transitions: a message shows and goes at once.
        enter: null
        exit: null

        contentItem: Label {
            id: label
            text: TransientMessages.current
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            verticalAlignment: Text.AlignVCenter
            MouseArea {
                anchors.fill: parent
                onClicked: TransientMessages.dismiss()
            }
        }
    }
}
