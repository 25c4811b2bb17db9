import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A branch's members by group and its customers, with their counts.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.overview

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(550, (parent ? parent.width : 550) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    onOpened: closeButton.forceActiveFocus()

    header: RowLayout {
        spacing: 10
        BranchIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            name: "store"
            color: Material.accent
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 24
            text: dialog.current.name || ""
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        Label {
            text: dialog.current.heading || ""
            font.pixelSize: 16
            font.bold: true
        }
        Flow {
            Layout.fillWidth: true
            // Four 120-wide cards fit in one row of the full-width dialog.
            spacing: 6
            Repeater {
                model: dialog.current.counts || []
                BranchSummaryCard {
                    required property var modelData
                    icon: modelData.icon
                    label: modelData.label
                    count: modelData.count
                }
            }
        }
        Repeater {
            model: dialog.current.sections || []
            ColumnLayout {
                id: section
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.topMargin: 6
                    text: section.modelData.title
                    font.bold: true
                    font.pixelSize: 15
                }
                Label {
                    visible: section.modelData.lines.length === 0
                    text: section.modelData.emptyText
                    font.italic: true
                    opacity: 0.7
                }
                Repeater {
                    model: section.modelData.lines
                    RowLayout {
                        id: line
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        BranchIcon {
                            name: line.modelData.icon
                            size: 22
                            color: Material.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: line.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: line.modelData.subtitle
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                opacity: 0.7
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            id: closeButton
            text: "Close"
            flat: true
            onClicked: dialog.screen.closeOverview()
        }
    }
}
