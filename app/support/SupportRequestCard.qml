import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One support request of a list: on the platform side the company and the requester too.
// A press anywhere opens the request.
Pane {
    id: card
    objectName: "supportRequestCard"

    property var request: ({})
    property bool platform: false
    signal openRequested()

    Material.elevation: 1
    padding: 16
    contentHeight: column.implicitHeight

    MouseArea {
        anchors.fill: parent
        anchors.margins: -card.padding
        cursorShape: Qt.PointingHandCursor
        onClicked: card.openRequested()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SupportIcon {
                visible: card.platform
                name: "business"
                size: 20
                color: AppTheme.colors.primary
            }
            Label {
                Layout.fillWidth: true
                text: card.platform ? (card.request.companyName || "") : (card.request.subject || "")
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            SupportStatusBadge {
                text: card.request.statusText || ""
                colorRole: card.request.statusColor || "primary"
            }
        }
        Label {
            Layout.fillWidth: true
            visible: card.platform
            text: card.request.subject || ""
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.request.message || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            opacity: 0.8
        }
        Label {
            Layout.fillWidth: true
            visible: card.platform
            text: card.request.userLine || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            opacity: 0.7
        }
        Label {
            Layout.fillWidth: true
            text: card.request.dateText || ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.6
        }
        RowLayout {
            visible: !card.platform
            spacing: 6
            SupportIcon { name: "chat"; size: 18; color: AppTheme.colors.primary }
            Label {
                text: "View conversation"
                color: AppTheme.colors.primary
                font.weight: Font.Medium
            }
        }
    }
}
