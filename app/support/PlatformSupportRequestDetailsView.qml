import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One request for a platform owner: the request as it was when opened, the live conversation,
// the reply form and the status buttons.
Page {
    id: view

    property string requestId
    property var request: ({})
    readonly property alias screen: details
    signal closeRequested()

    PlatformSupportRequestDetailsScreen {
        id: details
        requestId: view.requestId
        request: view.request
    }

    header: SupportTitleBar {
        title: details.texts.title
        onBackRequested: view.closeRequested()
    }

    Flickable {
        id: flick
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
                    spacing: 6
                    Label {
                        Layout.fillWidth: true
                        text: details.header.companyName
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: details.header.userName
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: details.header.userEmail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        opacity: 0.7
                    }
                    Label { Layout.topMargin: 8; text: details.texts.subjectHeading; font.bold: true }
                    Label {
                        Layout.fillWidth: true
                        text: details.header.subject
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                    Label { Layout.topMargin: 8; text: details.texts.messageHeading; font.bold: true }
                    Label {
                        Layout.fillWidth: true
                        text: details.header.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.topMargin: 8
                        text: details.header.statusLine
                        textFormat: Text.PlainText
                        font.weight: Font.Medium
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: details.texts.conversationHeading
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
                    icon: "person"
                    senderName: modelData.senderName
                    senderRole: modelData.senderRole
                    message: modelData.message
                }
            }

            Pane {
                Layout.fillWidth: true
                Material.elevation: 1
                padding: 20
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 10
                    Label { text: details.texts.replyHeading; font.bold: true; font.pixelSize: 16 }
                    ScrollView {
                        Layout.fillWidth: true
                        // Up to five lines, then it scrolls.
                        Layout.preferredHeight: Math.min(replyField.implicitHeight,
                                                         replyField.font.pixelSize * 1.45 * 5 + 28)
                        TextArea {
                            id: replyField
                            objectName: "replyField"
                            placeholderText: details.texts.replyHint
                            // The style's faint hint reads below 3:1.
                            placeholderTextColor: AppTheme.colors.onSurfaceVariant
                            Accessible.name: details.texts.replyHeading
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: details.reply
                            onTextChanged: if (text !== details.reply) details.reply = text
                        }
                    }
                    SupportFilledButton {
                        objectName: "sendButton"
                        Layout.fillWidth: true
                        text: details.sendLabel
                        iconName: "send"
                        busy: details.sending
                        onClicked: details._sendReply()
                    }
                }
            }

            Pane {
                Layout.fillWidth: true
                Material.elevation: 1
                padding: 20
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 10
                    Label { text: details.texts.statusHeading; font.bold: true; font.pixelSize: 16 }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: details.statusButtons
                            Button {
                                required property var modelData
                                objectName: "statusButton_" + modelData.status
                                enabled: !details.statusUpdating
                                leftPadding: 14
                                rightPadding: 16
                                contentItem: RowLayout {
                                    spacing: 6
                                    SupportIcon {
                                        name: modelData.icon
                                        size: 18
                                        color: enabled ? AppTheme.colors.primary
                                                       : Qt.alpha(AppTheme.colors.onSurface, 0.38)
                                    }
                                    Label {
                                        text: modelData.label
                                        font.weight: Font.Medium
                                        color: enabled ? AppTheme.colors.primary
                                                       : Qt.alpha(AppTheme.colors.onSurface, 0.38)
                                    }
                                }
                                onClicked: details._changeStatus(modelData.status)
                            }
                        }
                    }
                }
            }
        }
    }
}
