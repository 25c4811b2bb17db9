import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The maintenance notice's card on the configuration page: switch, message, return time and
// its own save button, all held by the screen until saved.
Pane {
    id: card

    required property var screen
    readonly property bool locked: screen.maintenanceSaving
    readonly property bool loaded: !screen.maintenanceLoading

    padding: 16
    Material.elevation: 1
    Material.background: AppTheme.colors.surfaceContainerLow

    // One child: a Pane sizes itself from a single content item only.
    ColumnLayout {
        width: parent.width
        spacing: 8

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: card.screen.maintenanceLoading
            visible: running
        }

        RowLayout {
            visible: card.loaded
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: "Enable Maintenance Notice"
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    opacity: 0.7
                    text: "Show a maintenance notice to company users without blocking app access."
                }
            }
            Switch {
                objectName: "maintenanceSwitch"
                enabled: !card.locked
                checked: card.screen.maintenanceEnabled
                onToggled: card.screen.maintenanceEnabled = checked
            }
        }

        // The field's name stays above it once it holds text.
        Label {
            visible: card.loaded
            Layout.fillWidth: true
            text: "Maintenance Message"
            font.pixelSize: 12
            color: AppTheme.colors.onSurfaceVariant
        }
        ScrollView {
            visible: card.loaded
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(2 * 22 + 24, Math.min(message.implicitHeight, 4 * 22 + 24))
            enabled: !card.locked
            TextArea {
                id: message
                objectName: "maintenanceMessageField"
                placeholderText: "Maintenance Message"
                placeholderTextColor: AppTheme.colors.onSurfaceVariant
                Accessible.name: "Maintenance Message"
                wrapMode: TextEdit.Wrap
                text: card.screen.maintenanceMessage
                onTextChanged: {
                    if (length > 500)
                        remove(500, length);
                    else if (text !== card.screen.maintenanceMessage)
                        card.screen.maintenanceMessage = text;
                }
            }
        }
        Label {
            visible: card.loaded && message.length === 0
            opacity: 0.7
            font.pixelSize: 12
            text: "Explain the maintenance activity to company users..."
        }

        Label {
            visible: card.loaded
            Layout.topMargin: 8
            text: "Expected Return Date and Time (Optional)"
            font.bold: true
        }
        Label {
            visible: card.loaded
            objectName: "returnTimeText"
            text: card.screen.returnTimeText
        }
        Flow {
            visible: card.loaded
            Layout.fillWidth: true
            spacing: 8
            Button {
                text: "Select Date and Time"
                enabled: !card.locked
                onClicked: card.screen._selectMaintenanceReturnTime()
            }
            Button {
                visible: card.screen.hasReturnTime
                text: "Clear Date"
                flat: true
                enabled: !card.locked
                onClicked: card.screen.clearReturnTime()
            }
        }
        FilledButton {
            visible: card.loaded
            objectName: "saveMaintenance"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            enabled: !card.locked
            text: card.locked ? "Saving Maintenance..." : "Save Maintenance Settings"
            onClicked: card.screen._saveMaintenanceSettings()
        }
    }
}
