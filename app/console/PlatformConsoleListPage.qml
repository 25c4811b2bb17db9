import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The users and activity pages: a title bar with back and refresh, then the progress, error,
// empty text or a pull-to-refresh list of the total and the record cards (delegates made only
// for the rows in sight). `screen` is the page's list screen.
Item {
    id: page

    property var screen
    property string emptyIcon: "people"
    readonly property real pullThreshold: 72

    signal closeRequested()

    Pane {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        padding: 4
        Material.background: AppTheme.colors.primary
        Material.elevation: 2
        background: Rectangle { color: AppTheme.colors.primary }
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    PlatformConsoleIcon {
                        anchors.centerIn: parent
                        name: "arrow_back"
                        color: AppTheme.colors.onPrimary
                    }
                }
                onClicked: page.closeRequested()
            }
            Label {
                Layout.fillWidth: true
                text: page.screen ? page.screen.title : ""
                color: AppTheme.colors.onPrimary
                font.pixelSize: 20
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "refreshButton"
                enabled: !!page.screen && !page.screen.loading
                ToolTip.visible: hovered
                ToolTip.text: page.screen ? page.screen.refreshTooltip : ""
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    opacity: parent.enabled ? 1 : 0.5
                    PlatformConsoleIcon {
                        anchors.centerIn: parent
                        name: "refresh"
                        color: AppTheme.colors.onPrimary
                    }
                }
                onClicked: page.screen.refresh()
            }
        }
    }

    PlatformConsoleStatePane {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: showing
        screen: page.screen
        emptyIcon: page.emptyIcon
        onRetry: page.screen.refresh()
    }

    ListView {
        id: list
        objectName: "recordList"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !!page.screen && !page.screen.loading && !page.screen.hasError && page.screen.count > 0
        clip: true
        spacing: 12
        topMargin: 16
        bottomMargin: 24
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        model: visible ? page.screen.cardModel : null
        onDragEnded: {
            if (verticalOvershoot < -page.pullThreshold)
                page.screen.refresh();
        }
        header: Label {
            objectName: "totalLabel"
            x: 16
            width: ListView.view.width - 32
            bottomPadding: 12
            text: page.screen ? page.screen.totalLabel + page.screen.count : ""
            font.pixelSize: 20
            font.bold: true
        }
        delegate: PlatformConsoleRecordCard {
            required property var row
            x: 16
            width: ListView.view.width - 32
            card: row
        }
        ScrollBar.vertical: ScrollBar {}
    }

    PlatformConsoleIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: titleBar.height + Math.max(4, -list.verticalOvershoot / 2 - size / 2)
        visible: list.verticalOvershoot < -8
        opacity: Math.min(1, -list.verticalOvershoot / page.pullThreshold)
        name: "refresh"
        size: 28
        color: AppTheme.colors.primary
    }
}
