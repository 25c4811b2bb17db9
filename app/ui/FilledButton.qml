import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A button filled with the accent. The style writes its text in white, which cannot be read on
// the light accent of the dark theme; the text here takes the colour made for the accent.
Button {
    id: control

    highlighted: true
    Material.accent: AppTheme.colors.primary

    contentItem: Label {
        text: control.text
        textFormat: Text.PlainText
        // The style's button lettering.
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: Font.Medium
        font.capitalization: Font.AllUppercase
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.enabled ? AppTheme.colors.onPrimary
                               : Qt.alpha(AppTheme.colors.onSurface, 0.38)
    }
}
