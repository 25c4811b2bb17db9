import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The dashboard: from 800 pixels of width the side navigation beside the content, below that
// an app bar with a drawer. The content area shows the selected entry's page over the
// background picture. Fills its parent.
Item {
    id: view

    readonly property bool wide: dashboard.isWideLayout(width)
    // The screen object, for the code that hosts the view.
    readonly property alias screen: dashboard

    anchors.fill: parent

    DashboardScreen {
        id: dashboard
    }

    onWideChanged: if (wide) drawer.close()

    // A page over the whole window, on the page stack that holds the dashboard; a page that
    // asks to close is taken off again.
    function pushPage(url, properties) {
        for (let p = view.parent; p; p = p.parent) {
            if (p.push !== undefined && p.depth !== undefined) {
                const stack = p
                const page = stack.push(url, properties)
                if (page && page.closeRequested !== undefined)
                    page.closeRequested.connect(() => { if (stack.currentItem === page) stack.pop() })
                return page
            }
        }
        return null
    }

    // A back request (Escape, the Back key sequence or the mouse's back button) that no page
    // above takes returns to the home page instead of leaving the dashboard; on the home page
    // it is left to others.
    readonly property bool interceptsBack: view.visible && dashboard.selectedIndex !== 0
    function goBack() { dashboard.handleBackRequest() }

    // Every page pushed from here or from an entry's screen goes back the same way.
    BackNavigation {}

    DashboardSidebar {
        id: sidebar
        objectName: "sidebar"
        visible: view.wide
        width: 252
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        screen: dashboard
    }

    ToolBar {
        id: appBar
        objectName: "appBar"
        visible: !view.wide
        height: visible ? implicitHeight : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        Material.background: AppTheme.colors.surface
        Material.foreground: AppTheme.colors.onSurface
        Material.elevation: 0

        ToolButton {
            id: menuButton
            objectName: "menuButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            onClicked: drawer.open()
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                DashboardIcon {
                    anchors.centerIn: parent
                    name: "menu"
                    color: AppTheme.colors.onSurface
                }
            }
        }
        Label {
            anchors.left: menuButton.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "OSTREL DEDIDO DORA"
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurface
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.left: view.wide ? sidebar.right : parent.left
        anchors.right: parent.right
        anchors.top: view.wide ? parent.top : appBar.bottom
        anchors.bottom: parent.bottom
        clip: true

        DashboardBackground {
            anchors.fill: parent
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.18)
        }

        // The entries' screens join this table as they are built ("settings" and the class
        // names that the screen reports as contentScreen); the others show a placeholder.
        readonly property var pages: ({
            "home": homePage,
            "ProductsScreen": productsPage,
            "CustomersScreen": customersPage,
            "TransactionsScreen": transactionsPage,
            "CreditBookScreen": creditBookPage,
            "ReportsScreen": reportsPage,
            "ActivityLogScreen": activityLogPage,
            "ExpensesScreen": expensesPage,
            "BranchesScreen": branchesPage,
            "CompanyUsersScreen": companyUsersPage,
            "settings": settingsPage,
            "PlatformOwnerScreen": platformPage
        })

        Loader {
            id: content
            objectName: "content"
            anchors.fill: parent
            sourceComponent: contentArea.pages[dashboard.contentScreen] || placeholderPage
        }

        Component {
            id: productsPage
            ProductsScreenView {}
        }

        Component {
            id: customersPage
            CustomersScreenView {}
        }

        Component {
            id: creditBookPage
            CreditBookScreenView {}
        }

        Component {
            id: reportsPage
            ReportsScreenView {}
        }

        Component {
            id: activityLogPage
            ActivityLogScreenView {}
        }

        Component {
            id: expensesPage
            ExpensesScreenView {}
        }

        Component {
            id: branchesPage
            BranchesScreenView {}
        }

        Component {
            id: companyUsersPage
            CompanyUsersScreenView {}
        }

        // The platform console, with the pages it asks its host for on its own stack.
        Component {
            id: platformPage
            PlatformOwnerScreenView {
                id: platformView
                onOpenRequested: target => {
                    const pages = {
                        "PlatformOwnerSupportScreen": platformSupportPage,
                        "PlatformOwnerAnnouncementsScreen": platformAnnouncementsPage,
                        "PlatformConfigurationScreen": platformConfigurationPage
                    }
                    if (pages[target] !== undefined)
                        platformView.push(pages[target])
                }

                Component {
                    id: platformSupportPage
                    PlatformSupportScreenView {
                        // The stack sizes its pages.
                        anchors.fill: undefined
                        onCloseRequested: platformView.stack.pop()
                    }
                }
                Component {
                    id: platformAnnouncementsPage
                    PlatformAnnouncementsScreenView {
                        anchors.fill: undefined
                        onCloseRequested: platformView.stack.pop()
                    }
                }
                Component {
                    id: platformConfigurationPage
                    PlatformConfigurationScreenView {
                        anchors.fill: undefined
                        onCloseRequested: platformView.stack.pop()
                    }
                }
            }
        }

        // The settings page opens the company's support requests and the Bluetooth printer over
        // the window and the account deletion request over itself.
        Component {
            id: settingsPage
            SettingsScreenView {
                id: settingsView
                dashboard: view.screen

                AccountDeletionRequestView {
                    id: accountDeletion
                }
                Connections {
                    target: settingsView.screen
                    function onCompanySupportRequested(companyId, businessName) {
                        view.pushPage("qrc:/Ostrel/App/support/SupportScreenView.qml",
                                      { companyId: companyId, companyName: businessName })
                    }
                    function onAccountDeletionRequested() {
                        accountDeletion.requestAccountDeletion()
                    }
                    function onBluetoothPrinterRequested() {
                        view.pushPage("qrc:/Ostrel/App/printer/BluetoothPrinterScreenView.qml", {})
                    }
                }
            }
        }

        // Sales entry with the sales history below its new-sale card.
        Component {
            id: transactionsPage
            TransactionsScreenView {}
        }

        Component {
            id: homePage
            DashboardHomePage {
                screen: dashboard
                wide: view.wide
            }
        }
        Component {
            id: placeholderPage
            DashboardPlaceholderPage {
                title: dashboard.contentTitle
                wide: view.wide
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "drawer"
        width: Math.min(304, view.width * 0.85)
        height: view.height
        interactive: !view.wide
        // Below whatever the root places above the dashboard (the connectivity banner).
        onAboutToShow: y = view.mapToItem(null, 0, 0).y
        // A popup does not take the page's theme here; give it the app's colours.
        Material.theme: AppTheme.dark ? Material.Dark : Material.Light
        Material.accent: AppTheme.colors.primary
        Material.background: AppTheme.colors.surfaceContainerLow
        Material.foreground: AppTheme.colors.onSurface
        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.4)
        }

        Column {
            id: drawerHeader
            width: parent.width
            topPadding: 28
            bottomPadding: 20
            leftPadding: 20
            Label {
                text: "OSTREL DEDIDO DORA"
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurface
                font.pixelSize: 20
                font.weight: Font.Black
            }
        }
        Rectangle {
            id: drawerRule
            anchors.top: drawerHeader.bottom
            width: parent.width
            height: 1
            color: AppTheme.colors.outlineVariant
        }
        DashboardMenuList {
            anchors.top: drawerRule.bottom
            anchors.topMargin: 8
            anchors.bottom: drawerLogout.top
            width: parent.width
            screen: dashboard
            onEntryChosen: drawer.close()
        }
        DashboardMenuItem {
            id: drawerLogout
            objectName: "drawerLogout"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: parent.width
            title: "Logout"
            iconName: "logout"
            tint: AppTheme.colors.onSurfaceVariant
            onClicked: {
                drawer.close();
                dashboard._logout();
            }
        }
    }

    ThemedDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, view.width - 48)
        modal: true
        title: "Confirm Logout"
        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.5)
        }

        Label {
            width: parent.width
            text: dashboard.logoutDialogText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "cancelLogout"
                text: "Cancel"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmLogout"
                text: "Log Out"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }

        onAccepted: dashboard.confirmLogout()
        onClosed: dashboard.cancelLogout()
    }

    Connections {
        target: dashboard
        function onLogoutDialogChanged() {
            if (dashboard.logoutDialogOpen)
                logoutDialog.open();
            else
                logoutDialog.close();
        }
    }
}
