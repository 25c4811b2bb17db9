import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One announcement on the platform owner's page; `card` comes from the screen.
Pane {
    id: item

    required property var card
    property bool busy: false

    signal editRequested()
    signal statusRequested()
    signal deleteRequested()

    padding: 16
    Material.elevation: 1
    Material.background: AppTheme.colors.surfaceContainerLow

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: item.card.title
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                wrapMode: Text.Wrap
            }
            Rectangle {
                objectName: "statusLabel"
                radius: 6
                color: item.card.published ? "#C8E6C9" : "#FFE0B2"
                implicitWidth: statusText.implicitWidth + 16
                implicitHeight: statusText.implicitHeight + 6
                Label {
                    id: statusText
                    anchors.centerIn: parent
                    text: item.card.statusLabel
                    font.pixelSize: 11
                    font.bold: true
                    color: item.card.published ? "#1B5E20" : "#E65100"
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: item.card.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Label {
            text: item.card.createdLine
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.7
        }
        Label {
            visible: item.card.published
            text: item.card.publishedLine
            textFormat: Text.PlainText
            font.pixelSize: 12
            opacity: 0.7
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: AppTheme.colors.outlineVariant
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Button {
                text: "Edit"
                flat: true
                enabled: !item.busy
                onClicked: item.editRequested()
            }
            Button {
                objectName: "statusButton"
                text: item.card.statusAction
                flat: true
                enabled: !item.busy
                onClicked: item.statusRequested()
            }
            Button {
                text: "Delete"
                flat: true
                enabled: !item.busy
                Material.foreground: AppTheme.colors.error
                onClicked: item.deleteRequested()
            }
        }
    }
}
