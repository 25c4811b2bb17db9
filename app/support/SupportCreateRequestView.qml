import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The new support request form. Closes itself (closeRequested) once the request is stored.
Page {
    id: view

    property string companyId
    property string companyName
    readonly property alias screen: form
    signal closeRequested()

    CreateSupportRequestScreen {
        id: form
        companyId: view.companyId
        companyName: view.companyName
        onSubmitted: view.closeRequested()
    }

    header: SupportTitleBar {
        title: form.texts.title
        onBackRequested: view.closeRequested()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: PageScrollBar {}

        Pane {
            id: content
            x: Math.max(16, (parent.width - width) / 2)
            y: 16
            width: Math.min(720, view.width - 32)
            Material.elevation: 1
            padding: 20

            ColumnLayout {
                anchors.fill: parent
                spacing: 14
                RowLayout {
                    spacing: 12
                    SupportIcon { name: "support_agent"; size: 30; color: AppTheme.colors.primary }
                    Label {
                        Layout.fillWidth: true
                        text: form.texts.headerTitle
                        font.pixelSize: 18
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: form.companyLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    opacity: 0.8
                }
                LabeledTextField {
                    id: subjectField
                    objectName: "subjectField"
                    Layout.fillWidth: true
                    label: form.texts.subjectLabel
                    hint: form.texts.subjectHint
                    text: form.subject
                    onTextEdited: form.subject = text
                    Component.onCompleted: forceActiveFocus()
                    Keys.onReturnPressed: messageField.forceActiveFocus()
                    Keys.onEnterPressed: messageField.forceActiveFocus()
                }
                // Up to seven lines, then it scrolls.
                LabeledTextArea {
                    id: messageField
                    objectName: "messageField"
                    Layout.fillWidth: true
                    label: form.texts.messageLabel
                    hint: form.texts.messageHint
                    lines: 2
                    maximumLines: 7
                    textFormat: TextEdit.PlainText
                    text: form.message
                    onTextChanged: if (text !== form.message) form.message = text
                }
                SupportFilledButton {
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    text: form.submitLabel
                    iconName: "send"
                    busy: form.submitting
                    onClicked: form._submitRequest()
                }
            }
        }
    }
}
