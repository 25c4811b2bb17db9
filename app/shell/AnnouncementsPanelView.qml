import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The home page's announcements panel: up to five published announcements, newest first. It
// takes no room while there is nothing to show. Its width comes from the page.
Item {
    id: panel

    readonly property alias screen: source

    implicitHeight: source.shown ? card.height + 20 : 0
    height: implicitHeight
    visible: source.shown

    GlobalAnnouncementsPanel {
        id: source
    }

    Pane {
        id: card
        width: parent.width
        padding: 16
        Material.elevation: 1
        Material.background: AppTheme.colors.surfaceContainerLow

        Column {
            width: parent.width
            spacing: 12

            Row {
                spacing: 8
                AnnouncementIcon {
                    name: "campaign"
                    color: Material.color(Material.Indigo)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: "Platform Announcements"
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.bold: true
                    color: AppTheme.colors.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Column {
                width: parent.width
                spacing: 10
                Repeater {
                    model: source.announcements
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "announcementBox"
                        width: parent.width
                        height: box.implicitHeight + 24
                        radius: 10
                        color: Qt.alpha(AppTheme.colors.surfaceContainerHighest, 0.45)
                        Column {
                            id: box
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 0
                            Label {
                                width: parent.width
                                text: modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.bold: true
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                width: parent.width
                                topPadding: 6
                                text: modelData.message
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                visible: modelData.publishedLine !== ""
                                topPadding: 8
                                text: modelData.publishedLine
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
