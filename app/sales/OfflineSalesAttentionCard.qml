import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The offline sales the store refused for good, each with its reason; shown only while there
// are any. An owner or admin retries or discards one; discarding asks first.
Pane {
    id: card

    readonly property alias attention: attentionList
    property string discarding: ""

    visible: attentionList.count > 0
    Material.elevation: 2
    padding: 20

    OfflineSalesAttention {
        id: attentionList
        Component.onCompleted: reload()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Label {
            text: "Offline sales that need attention (" + attentionList.count + ")"
            font.pixelSize: 18
            font.bold: true
            color: "#e65100"
        }
        Label {
            Layout.fillWidth: true
            text: attentionList.canManage
                  ? "These sales were made offline but could not be recorded. Retry once the cause is mended, or discard."
                  : "These sales were made offline but could not be recorded. An owner or admin can retry or discard them."
            wrapMode: Text.Wrap
            opacity: 0.8
        }

        Repeater {
            model: attentionList
            delegate: RowLayout {
                required property string operationId
                required property string title
                required property string detail
                required property string reason
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: title
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: reason
                        color: "#d32f2f"
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    Label {
                        text: detail
                        opacity: 0.7
                        font.pixelSize: 12
                    }
                }
                Button {
                    text: "Retry"
                    flat: true
                    visible: attentionList.canManage
                    onClicked: attentionList.retry(operationId)
                }
                Button {
                    text: "Discard"
                    flat: true
                    visible: attentionList.canManage
                    Material.foreground: "#d32f2f"
                    onClicked: {
                        card.discarding = operationId
                        confirm.active = true
                    }
                }
            }
        }

        // Made when a discard is asked for, so the card alone costs no dialog.
        Loader {
            id: confirm
            Layout.preferredHeight: 0
            active: false
            sourceComponent: Component {
                ThemedDialog {
                    id: dialog
                    // In the window's overlay: sized by it, not by the card it would otherwise size.
                    parent: Overlay.overlay
                    modal: true
                    anchors.centerIn: parent
                    width: Math.min(420, (parent ? parent.width : 452) - 32)
                    title: "Discard offline sale?"

                    Label {
                        width: dialog.availableWidth
                        text: "The sale will not be recorded and its stock stays as it is. An activity record notes who discarded it."
                        wrapMode: Text.Wrap
                    }

                    footer: DialogButtonBox {
                        Button {
                            text: "Cancel"
                            flat: true
                            onClicked: confirm.active = false
                        }
                        Button {
                            text: "Discard"
                            flat: true
                            Material.foreground: "#d32f2f"
                            onClicked: {
                                attentionList.discard(card.discarding)
                                confirm.active = false
                            }
                        }
                    }
                }
            }
            onLoaded: item.open()
        }
    }
}
