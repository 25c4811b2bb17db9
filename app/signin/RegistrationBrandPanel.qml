import QtQuick
import QtQuick.Layouts

// The brand side of the sign-in, registration and onboarding pages. The compact form (narrow
// windows) shows the picture smaller and, where `compactTagline` is false, no tagline.
Item {
    id: panel

    property bool compact: false
    property bool compactTagline: false
    property bool showFeatures: true
    property size imageSize: Qt.size(440, 300)
    property size compactImageSize: Qt.size(260, 190)

    readonly property bool showTagline: !compact || compactTagline

    implicitHeight: column.implicitHeight

    ShellPalette {
        id: colors
    }

    ColumnLayout {
        id: column

        width: panel.width
        spacing: panel.compact ? 12 : 18

        Text {
            Layout.fillWidth: true
            visible: panel.showTagline
            text: "SIMPLE   |   SECURE   |   RELIABLE"
            textFormat: Text.PlainText
            horizontalAlignment: panel.compact ? Text.AlignHCenter : Text.AlignRight
            color: colors.muted
            font.pixelSize: 12
            font.letterSpacing: 2
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }

        BrandArtwork {
            readonly property size target: panel.compact ? panel.compactImageSize : panel.imageSize

            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(target.width, panel.width)
            Layout.preferredHeight: target.height * Math.min(1, panel.width / target.width)
        }

        Column {
            Layout.fillWidth: true
            spacing: 2

            Text {
                width: parent.width
                text: "MOVE YOUR BUSINESS"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: colors.text
                font.pixelSize: panel.compact ? 26 : 38
                font.weight: Font.Black
                font.letterSpacing: 1
            }
            Text {
                width: parent.width
                text: "FORWARD"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: colors.accent
                font.pixelSize: panel.compact ? 26 : 38
                font.weight: Font.Black
                font.letterSpacing: 1
            }
        }

        // Centred chips that wrap: four in a row when they fit, else two, else one.
        GridLayout {
            id: features

            readonly property real chipWidth: 212

            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: panel.showFeatures
            readonly property int fit: Math.floor((panel.width + columnSpacing)
                                                  / (chipWidth + columnSpacing))

            columns: fit >= 4 ? 4 : (fit >= 2 ? 2 : 1)
            columnSpacing: 10
            rowSpacing: 10

            RegistrationFeature {
                Layout.preferredWidth: features.chipWidth
                icon: "business_center"
                text: "Manage your business"
            }
            RegistrationFeature {
                Layout.preferredWidth: features.chipWidth
                icon: "description"
                text: "Keep your records safe"
            }
            RegistrationFeature {
                Layout.preferredWidth: features.chipWidth
                icon: "devices"
                text: "Access anywhere"
            }
            RegistrationFeature {
                Layout.preferredWidth: features.chipWidth
                icon: "trending_up"
                text: "Built for your growth"
            }
        }
    }
}
