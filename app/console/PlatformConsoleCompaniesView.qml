import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// Every company using the platform: one pull-to-refresh list of the heading, the total and the
// company cards (delegates made only for the rows in sight). Fills its parent, owns its screen.
Item {
    id: view

    readonly property alias screen: companies
    readonly property real pullThreshold: 72
    readonly property bool wide: width >= 900

    signal closeRequested()

    anchors.fill: parent

    PlatformOwnerCompaniesScreen {
        id: companies
    }

    ListView {
        id: list
        objectName: "companyList"
        anchors.fill: parent
        clip: true
        spacing: 12
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        topMargin: 16
        bottomMargin: 24
        model: companies.loading || companies.hasError ? null : companies.cardModel
        onDragEnded: {
            if (verticalOvershoot < -view.pullThreshold)
                companies.refresh();
        }

        header: ColumnLayout {
            width: ListView.view.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                spacing: 4
                ToolButton {
                    objectName: "backButton"
                    ToolTip.visible: hovered
                    ToolTip.text: companies.backTooltip
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        PlatformConsoleIcon { anchors.centerIn: parent; name: "arrow_back" }
                    }
                    onClicked: view.closeRequested()
                }
                Label {
                    Layout.fillWidth: true
                    text: companies.title
                    font.pixelSize: view.wide ? 28 : 23
                    font.bold: true
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "refreshButton"
                    enabled: !companies.loading
                    ToolTip.visible: hovered
                    ToolTip.text: companies.refreshTooltip
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        opacity: parent.enabled ? 1 : 0.4
                        PlatformConsoleIcon { anchors.centerIn: parent; name: "refresh" }
                    }
                    onClicked: companies.refresh()
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: companies.subheading
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Pane {
                objectName: "summaryCard"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                padding: 16
                background: Rectangle {
                    radius: AppTheme.cardRadius
                    color: AppTheme.colors.surfaceContainerLow
                    border.color: AppTheme.colors.outlineVariant
                }
                RowLayout {
                    anchors.fill: parent
                    spacing: 16
                    DashboardIcon {
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        name: "store"
                        size: 34
                        color: AppTheme.colors.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { Layout.fillWidth: true; text: companies.totalLabel }
                        Label {
                            objectName: "totalCompanies"
                            Layout.fillWidth: true
                            text: companies.loading ? "..." : String(companies.count)
                            font.pixelSize: 28
                            font.bold: true
                            color: AppTheme.colors.primary
                        }
                    }
                }
            }
        }

        delegate: PlatformConsoleRecordCard {
            required property var row
            x: 16
            width: ListView.view.width - 32
            card: row
            avatar: true
            titleSize: 17
        }

        footer: PlatformConsoleStatePane {
            width: ListView.view.width
            height: showing ? Math.max(180, list.height - (list.headerItem ? list.headerItem.height : 0) - 40) : 0
            visible: showing
            screen: companies
            onRetry: companies.refresh()
        }

        ScrollBar.vertical: ScrollBar {}
    }

    PlatformConsoleIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(4, -list.verticalOvershoot / 2 - size / 2)
        visible: list.verticalOvershoot < -8
        opacity: Math.min(1, -list.verticalOvershoot / view.pullThreshold)
        name: "refresh"
        size: 28
        color: AppTheme.colors.primary
    }
}
