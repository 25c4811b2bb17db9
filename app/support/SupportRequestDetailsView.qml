import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One of the company's requests as it was when opened, with the platform's replies (live).
Page {
    id: view

    property string requestId
    property var request: ({})
    readonly property alias screen: details
    signal closeRequested()

    CompanySupportRequestDetailsScreen {
        id: details
        requestId: view.requestId
        request: view.request
    }

    header: SupportTitleBar {
        title: details.texts.title
        onBackRequested: view.closeRequested()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: PageScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: view.width - 32
            spacing: 12

            Pane {
                Layout.fillWidth: true
                Material.elevation: 1
                padding: 20
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: details.subject
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        text: details.statusLine
                        textFormat: Text.PlainText
                        opacity: 0.8
                    }
                    Label {
                        Layout.topMargin: 8
                        text: details.texts.yourMessage
                        font.bold: true
                    }
                    Label {
                        Layout.fillWidth: true
                        text: details.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: details.texts.responseHeading
                font.pixelSize: 17
                font.bold: true
            }
            SupportNoticeCard {
                Layout.fillWidth: true
                visible: details.repliesState !== "list"
                title: details.repliesState === "error" ? details.repliesError
                                                        : details.texts.noReplies
            }
            Repeater {
                model: details.replies
                SupportReplyCard {
                    required property var modelData
                    Layout.fillWidth: true
                    senderName: modelData.senderName
                    message: modelData.message
                }
            }
        }
    }
}
