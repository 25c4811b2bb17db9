import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The home page's maintenance notice, shown while the platform owners have it on. It only
// informs and takes no room otherwise. Its width comes from the page.
Item {
    id: panel

    readonly property alias screen: source
    // Material amber 50 and orange 900.
    readonly property color ground: "#FFF8E1"
    readonly property color accent: "#E65100"

    implicitHeight: source.shown ? card.height + 20 : 0
    height: implicitHeight
    visible: source.shown

    MaintenanceNoticePanel {
        id: source
    }

    Rectangle {
        id: card
        width: parent.width
        height: row.implicitHeight + 32
        radius: 12
        color: panel.ground

        Row {
            id: row
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            AnnouncementIcon {
                name: "engineering"
                width: 28
                height: 28
                color: panel.accent
            }
            Column {
                width: row.width - 40
                spacing: 0
                Label {
                    width: parent.width
                    text: "Platform Maintenance Notice"
                    textFormat: Text.PlainText
                    color: panel.accent
                    font.pixelSize: 16
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "maintenanceMessage"
                    width: parent.width
                    topPadding: 8
                    text: source.message
                    textFormat: Text.PlainText
                    color: "#1C1B1F"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                Label {
                    visible: source.returnLine !== ""
                    width: parent.width
                    topPadding: 10
                    text: source.returnLine
                    textFormat: Text.PlainText
                    color: panel.accent
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
