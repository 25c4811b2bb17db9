import QtQuick
import Ostrel.App

// Step 1 of the onboarding: the business logo, uploaded as soon as it is chosen.
Column {
    id: step

    required property BusinessOnboardingScreen screen

    spacing: 16

    ShellPalette {
        id: colors
    }

    Column {
        width: parent.width
        spacing: 6

        Text {
            width: parent.width
            text: "Complete your business profile"
            textFormat: Text.PlainText
            color: colors.text
            font.pixelSize: 24
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "You can add branding and document information here."
            textFormat: Text.PlainText
            color: colors.muted
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        objectName: "logoBox"
        width: parent.width
        height: logoColumn.implicitHeight + 48
        radius: 18
        color: colors.field
        border.color: colors.fieldBorder
        border.width: 1

        Column {
            id: logoColumn

            width: parent.width - 48
            anchors.centerIn: parent
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 150
                height: 150
                radius: 16
                color: colors.panel
                border.color: colors.panelBorder
                clip: true

                Image {
                    id: preview

                    objectName: "logoPreview"
                    anchors.fill: parent
                    anchors.margins: 6
                    source: step.screen.logoSource
                    visible: source != "" && status === Image.Ready
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                ShellIcon {
                    anchors.centerIn: parent
                    width: 56
                    height: 56
                    visible: !preview.visible
                    name: "add_photo_alternate"
                    color: colors.accent
                }
            }
            Text {
                width: parent.width
                text: "Business Logo"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: colors.text
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                text: step.screen.logoStatusText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: colors.muted
                font.pixelSize: 14
            }
            ShellButton {
                objectName: "logoButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 220)
                kind: "outlined"
                iconName: "upload"
                text: step.screen.logoButtonText
                enabled: !step.screen.uploading
                onClicked: step.screen._pickBusinessLogo()
            }
        }
    }

    Rectangle {
        width: parent.width
        height: infoRow.implicitHeight + 28
        radius: 14
        color: Qt.rgba(59 / 255, 130 / 255, 246 / 255, 0.10)
        border.color: colors.accentSoft

        Row {
            id: infoRow

            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            ShellIcon {
                width: 20
                height: 20
                name: "info"
                color: colors.accent
            }
            Text {
                width: parent.width - 30
                text: "Tax, invoice and document settings can be completed from your business profile."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: colors.text
                font.pixelSize: 14
            }
        }
    }
}
