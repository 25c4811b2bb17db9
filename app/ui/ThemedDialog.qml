import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A dialog in the app's colours: a popup shown in the window's overlay does not take the theme
// of the page that opens it.
Dialog {
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.background: AppTheme.colors.surfaceContainerHigh
    Material.foreground: AppTheme.colors.onSurface
}
