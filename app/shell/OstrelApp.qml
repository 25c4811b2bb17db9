import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The application root. Until the theme preferences are read it shows only a progress page,
// in the toolkit's default theme; then the themed application: the home page (the theme scope
// around the connectivity banner and the gate chain) at the bottom of the page stack.
Page {
    id: application

    title: "Ostrel Business"

    OstrelAppState {
        id: app
    }

    // The theme in force for every view below.
    Binding {
        target: AppTheme
        property: "accentColor"
        value: app.accentColor
    }
    Binding {
        target: AppTheme
        property: "dark"
        value: app.dark
    }

    Loader {
        anchors.fill: parent
        sourceComponent: app.settingsLoaded ? themedApplication : progressPage
    }

    Component {
        id: progressPage

        Item {
            BusyIndicator {
                anchors.centerIn: parent
                running: true
            }
        }
    }

    Component {
        id: themedApplication

        Page {
            id: themedPage

            Material.theme: AppTheme.dark ? Material.Dark : Material.Light
            Material.primary: AppTheme.colors.primary
            Material.accent: AppTheme.colors.primary
            Material.background: AppTheme.colors.surface
            Material.foreground: AppTheme.colors.onSurface

            // Popups draw in the window's overlay, which lies outside this page, and parts of
            // them (a drop-down's list) take their colours from there: the overlay gets the
            // same theme.
            Binding {
                target: themedPage.Overlay.overlay ? themedPage.Overlay.overlay.Material : null
                property: "theme"
                value: AppTheme.dark ? Material.Dark : Material.Light
            }
            Binding {
                target: themedPage.Overlay.overlay ? themedPage.Overlay.overlay.Material : null
                property: "accent"
                value: AppTheme.colors.primary
            }
            Binding {
                target: themedPage.Overlay.overlay ? themedPage.Overlay.overlay.Material : null
                property: "primary"
                value: AppTheme.colors.primary
            }

            StackView {
                id: navigator

                anchors.fill: parent
                initialItem: homePage
            }

            TransientMessageHost {}
        }
    }

    Component {
        id: homePage

        ThemeSettingsScope {
            root: app

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ConnectivityStatusBanner {
                    Layout.fillWidth: true
                }

                AuthGateView {
                    objectName: "gateChain"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
