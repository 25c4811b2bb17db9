import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The settings page: the cards in their sections and the word mark, with the dialogs behind
// them. Fills its parent and owns its screen object; the hosting dashboard is `dashboard`.
Item {
    id: view

    readonly property alias screen: settings
    property DashboardScreen dashboard: null

    anchors.fill: parent

    SettingsScreen {
        id: settings
        dashboard: view.dashboard
        role: view.dashboard ? view.dashboard.profileRole : ""
        companyId: view.dashboard ? view.dashboard.profileCompanyId : ""
        businessName: view.dashboard ? view.dashboard.businessName : ""
        logoUrl: view.dashboard ? view.dashboard.logoUrl : ""
    }

    Component.onCompleted: settings.findThemeScope(view)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            ColumnLayout {
                anchors.fill: parent
                spacing: 4
                Label {
                    text: "Settings"
                    font.pixelSize: 22
                    font.bold: true
                    color: AppTheme.colors.onPrimary
                }
                Label {
                    Layout.fillWidth: true
                    text: "Manage your business and application preferences"
                    color: AppTheme.colors.onPrimary
                    opacity: 0.85
                    wrapMode: Text.Wrap
                }
            }
        }

        ListView {
            id: list
            objectName: "settingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            topMargin: 12
            bottomMargin: 12
            model: settings.cards
            section.property: "section"
            section.delegate: Label {
                required property string section
                width: ListView.view.width
                leftPadding: (width - Math.min(width - 32, 900)) / 2 + 4
                topPadding: 12
                bottomPadding: 4
                text: section
                font.pixelSize: 12
                font.bold: true
                font.letterSpacing: 1.2
                // On the dark page background in both themes: the light theme takes its
                // accent in the tone made for dark grounds.
                color: AppTheme.dark ? AppTheme.colors.primary : AppTheme.colors.inversePrimary
            }
            delegate: SettingsCard {
                required property var modelData
                width: Math.min(ListView.view.width - 32, 900)
                x: (ListView.view.width - width) / 2
                card: modelData
                onTapped: settings.activateCard(modelData.key)
            }
            footer: Label {
                width: ListView.view.width
                topPadding: 24
                bottomPadding: 16
                horizontalAlignment: Text.AlignHCenter
                text: "OSTREL BUSINESS"
                font.pixelSize: 14
                font.bold: true
                font.letterSpacing: 3
                opacity: 0.6
            }
            ScrollBar.vertical: PageScrollBar {}
        }
    }

    Label {
        anchors.centerIn: parent
        visible: !settings.canOpen
        text: "Only the company owner can open the settings."
    }

    SettingsBusinessDialog { screen: settings }
    SettingsAppearanceDialog { screen: settings }
    SettingsCurrencyDialog { screen: settings }
    SettingsLowStockDialog { screen: settings }
    SettingsDataDialog { screen: settings }
    SettingsAboutDialog { screen: settings }
}
