import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// Shown instead of the root when start-up ends with an error.
Page {
    title: "Ostrel Business"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Ostrel Business could not start."
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: StartupFailure.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
