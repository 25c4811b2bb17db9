import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The platform owner's configuration page: identity and contact details, support channels and
// the maintenance notice. Fills its parent and owns its screen object.
Item {
    id: view

    // The back button: the page that opened this one takes it away.
    signal closeRequested()

    readonly property alias screen: configuration

    anchors.fill: parent

    PlatformConfigurationScreen {
        id: configuration
    }

    component SectionHeading: RowLayout {
        property alias text: label.text
        property alias icon: glyph.name
        Layout.fillWidth: true
        Layout.topMargin: 16
        spacing: 8
        AnnouncementIcon {
            id: glyph
            visible: name !== ""
            name: ""
            color: AppTheme.colors.primary
        }
        Label {
            id: label
            font.pixelSize: 18
            font.bold: true
        }
    }

    component Field: LabeledTextField {
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            RowLayout {
                anchors.fill: parent
                spacing: 8
                ToolButton {
                    objectName: "backButton"
                    text: "\u2190"
                    font.pixelSize: 20
                    Material.foreground: AppTheme.colors.onPrimary
                    onClicked: view.closeRequested()
                }
                Label {
                    Layout.fillWidth: true
                    text: "Platform Configuration"
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.bold: true
                    color: AppTheme.colors.onPrimary
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: configuration.settingsLoading
                visible: running
            }

            Flickable {
                id: flick
                objectName: "configurationForm"
                anchors.fill: parent
                visible: !configuration.settingsLoading
                contentWidth: width
                contentHeight: form.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PageScrollBar {}

                ColumnLayout {
                    id: form
                    width: Math.min(800, flick.width - 32)
                    x: (flick.width - width) / 2
                    y: 24
                    spacing: 8

                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "Manage the official identity and contact information of OSTREL DEDIDO DORA."
                    }

                    SectionHeading { text: "Company Profile" }
                    Field {
                        id: platformName
                        objectName: "platformNameField"
                        label: "Platform Name"
                        text: configuration.platformName
                        onTextEdited: configuration.platformName = text
                    }
                    Label {
                        visible: configuration.platformNameError !== ""
                        text: configuration.platformNameError
                        color: AppTheme.colors.error
                        font.pixelSize: 12
                    }
                    Field {
                        label: "Logo URL"
                        hint: "e.g. https://example.com/logo.png"
                        text: configuration.logoUrl
                        onTextEdited: configuration.logoUrl = text
                    }
                    Field {
                        label: "Official Contact Email"
                        text: configuration.contactEmail
                        onTextEdited: configuration.contactEmail = text
                    }
                    Field {
                        label: "Official Contact Phone"
                        text: configuration.contactPhone
                        onTextEdited: configuration.contactPhone = text
                    }

                    SectionHeading { text: "Support Settings" }
                    Field {
                        label: "Support Email"
                        text: configuration.supportEmail
                        onTextEdited: configuration.supportEmail = text
                    }
                    Field {
                        label: "Support Phone"
                        text: configuration.supportPhone
                        onTextEdited: configuration.supportPhone = text
                    }
                    Field {
                        label: "WhatsApp Number"
                        text: configuration.whatsappNumber
                        onTextEdited: configuration.whatsappNumber = text
                    }

                    SectionHeading { text: "Maintenance Mode"; icon: "engineering" }
                    PlatformConfigurationMaintenanceCard {
                        Layout.fillWidth: true
                        screen: configuration
                    }

                    FilledButton {
                        objectName: "saveConfiguration"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.preferredHeight: 50
                        enabled: !configuration.settingsSaving
                        text: configuration.settingsSaving ? "Saving..." : "Save Configuration"
                        onClicked: configuration._saveSettings()
                    }
                }
            }
        }
    }

    MaintenanceReturnTimeDialog { screen: configuration }
}
