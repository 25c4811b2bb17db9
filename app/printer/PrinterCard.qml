import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A card of the printer page: a rounded, outlined surface around its content.
Pane {
    padding: 16
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
    }
}
