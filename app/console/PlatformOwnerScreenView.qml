import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The platform console: its home page of cards inside a stack on which each card's page is
// pushed as a full page. The companies, users, activity and security pages are pushed here;
// for the pages built elsewhere (support, announcements, configuration) `openRequested` names
// the page, and the host pushes it with `push(component or item)`.
Item {
    id: view

    readonly property alias screen: platformConsole
    readonly property alias stack: stack

    // Asks the host to open a console page this view does not build itself.
    signal openRequested(string target)

    anchors.fill: parent

    function push(page, properties) {
        return stack.push(page, properties ?? {});
    }

    function openTarget(target) {
        const pages = {
            "PlatformOwnerCompaniesScreen": companiesPage,
            "PlatformOwnerUsersScreen": usersPage,
            "PlatformOwnerActivityScreen": activityPage,
            "PlatformSecuritySettingsScreen": securityPage
        };
        if (pages[target] !== undefined)
            stack.push(pages[target]);
        else
            view.openRequested(target);
    }

    PlatformOwnerScreen {
        id: platformConsole
        onOpenRequested: (target) => view.openTarget(target)
    }

    Component {
        id: companiesPage
        PlatformConsoleCompaniesView {
            // The stack sizes its pages.
            anchors.fill: undefined
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: usersPage
        PlatformConsoleUsersView {
            // The stack sizes its pages.
            anchors.fill: undefined
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: activityPage
        PlatformConsoleActivityView {
            // The stack sizes its pages.
            anchors.fill: undefined
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: securityPage
        PlatformSecurityScreenView {
            anchors.fill: undefined
            onCloseRequested: stack.pop()
        }
    }

    StackView {
        id: stack
        objectName: "platformStack"
        anchors.fill: parent
        initialItem: home
    }

    Component {
        id: home
        Flickable {
            id: flick
            objectName: "platformHome"
            readonly property bool wide: width >= platformConsole.wideWidth
            readonly property int columns: platformConsole.columnsFor(width)
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 24
                y: 24
                width: flick.width - 48
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: platformConsole.heading
                    font.bold: true
                    font.pixelSize: flick.wide ? 30 : 24
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: platformConsole.subheading
                    color: AppTheme.colors.primary
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    text: platformConsole.caption
                    color: AppTheme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }

                GridLayout {
                    objectName: "cardGrid"
                    Layout.fillWidth: true
                    columns: flick.columns
                    rowSpacing: 16
                    columnSpacing: 16

                    Repeater {
                        model: platformConsole.cards
                        PlatformConsoleCard {
                            required property var modelData
                            required property int index
                            readonly property real cellWidth:
                                (column.width - 16 * (flick.columns - 1)) / flick.columns
                            objectName: "consoleCard" + index
                            card: modelData
                            Layout.preferredWidth: cellWidth
                            Layout.preferredHeight: cellWidth / platformConsole.cardRatioFor(flick.width)
                            onClicked: platformConsole.open(index)
                        }
                    }
                }
            }
        }
    }
}
