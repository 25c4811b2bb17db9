import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The page under measure, as the dashboard shows it: themed, with the message host.
Page {
    property alias page: loader.source

    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary

    Loader {
        id: loader
        anchors.fill: parent
    }
    TransientMessageHost {}
}
