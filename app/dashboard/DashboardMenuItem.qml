import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// One menu entry: its icon in a rounded square tinted with the entry's colour, and its title.
// The selected entry is highlighted in the theme's primary colour, in bold, with a chevron.
ItemDelegate {
    id: entry

    property string title
    property string iconName
    property color tint
    property bool selected: false
    property color textColor: AppTheme.colors.onSurface

    readonly property color primary: AppTheme.colors.primary

    width: ListView.view ? ListView.view.width : implicitWidth
    height: 52
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0

    background: Rectangle {
        x: 8
        width: entry.width - 16
        height: entry.height - 4
        y: 2
        radius: 12
        color: entry.selected ? Qt.rgba(entry.primary.r, entry.primary.g, entry.primary.b, 0.14)
                              : entry.hovered ? Qt.rgba(entry.textColor.r, entry.textColor.g,
                                                        entry.textColor.b, 0.06)
                                              : "transparent"
        border.width: entry.selected ? 1 : 0
        border.color: Qt.rgba(entry.primary.r, entry.primary.g, entry.primary.b, 0.35)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: Item {
        Rectangle {
            id: badge
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 9
            color: Qt.rgba(entry.tint.r, entry.tint.g, entry.tint.b, entry.selected ? 0.24 : 0.14)
            Behavior on color { ColorAnimation { duration: 200 } }

            DashboardIcon {
                anchors.centerIn: parent
                name: entry.iconName
                color: entry.tint
                size: 20
            }
        }

        Label {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: entry.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15
            font.bold: entry.selected
            color: entry.selected ? entry.primary : entry.textColor
            Behavior on color { ColorAnimation { duration: 200 } }
        }

        DashboardIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: entry.primary
            size: 18
            opacity: entry.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }
}
