import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Appearance": the theme mode and the accent colour, applied as they are chosen.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.appearanceDialog
    readonly property var modes: [
        { title: "System default", line: "Follow your device appearance" },
        { title: "Light", line: "Use a bright professional appearance" },
        { title: "Dark", line: "Use a dark professional appearance" }
    ]

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Appearance"

    onOpened: modeRepeater.itemAt(dialog.current.mode).forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        Label { text: "Theme"; font.bold: true }
        Repeater {
            id: modeRepeater
            model: dialog.modes
            RadioDelegate {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                checked: dialog.current.mode === index
                text: modelData.title
                contentItem: ColumnLayout {
                    spacing: 0
                    Label { text: modelData.title }
                    Label { text: modelData.line; opacity: 0.7; font.pixelSize: 12 }
                }
                onClicked: dialog.screen.chooseThemeMode(index)
            }
        }
        Label { text: "Accent color"; font.bold: true; topPadding: 8 }
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: dialog.screen.accentOptions
                ColumnLayout {
                    id: choice
                    required property var modelData
                    readonly property bool chosen: Qt.colorEqual(modelData.color, dialog.current.accent)
                    spacing: 4
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 44
                        height: 44
                        radius: 22
                        color: choice.modelData.color
                        border.width: choice.chosen ? 4 : 0
                        border.color: AppTheme.colors.onSurface
                        SettingsIcon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            visible: choice.chosen
                            name: "check"
                            color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.screen.chooseAccentColor(choice.modelData.color)
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: choice.modelData.label
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Done"
            flat: true
            onClicked: dialog.screen.closeThemeSettings()
        }
    }
}
