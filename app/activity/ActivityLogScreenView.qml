import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The activity log: one pull-to-refresh list of the heading, the search field and the record
// cards (or the progress and empty pages). Fills its parent and owns its screen object.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: activityLog

    // How far the list must be pulled down past its top to reload.
    readonly property real pullThreshold: 72

    anchors.fill: parent

    ActivityLogScreen {
        id: activityLog
    }

    ListView {
        id: list
        objectName: "activityList"
        anchors.fill: parent
        clip: true
        spacing: 12
        // Pullable also when the content is shorter than the page.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        topMargin: 16
        bottomMargin: 24
        // The one model for good: setting a list's model makes its first row current, and a
        // current row takes the focus from the search field in the heading. A reload only
        // changes the rows that differ.
        model: activityLog.cardModel
        currentIndex: -1
        onDragEnded: {
            if (verticalOvershoot < -view.pullThreshold)
                activityLog.refresh();
        }

        header: ColumnLayout {
            width: ListView.view.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: activityLog.heading
                        color: AppTheme.onPageBackground
                        font.pixelSize: 26
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: activityLog.subheading
                        color: AppTheme.onPageBackgroundVariant
                        wrapMode: Text.Wrap
                    }
                }
                // A reload over the shown cards keeps them until the new list arrives.
                BusyIndicator {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    running: activityLog.loading && list.count > 0
                    visible: running
                }
                ToolButton {
                    objectName: "refreshButton"
                    Layout.alignment: Qt.AlignTop
                    ToolTip.visible: hovered
                    ToolTip.text: activityLog.refreshTooltip
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        ActivityLogIcon {
                            anchors.centerIn: parent
                            name: "refresh"
                            color: AppTheme.onPageBackground
                        }
                    }
                    onClicked: activityLog.refresh()
                }
            }

            SearchField {
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                placeholderText: activityLog.searchHint
                text: activityLog.searchField
                onTextEdited: activityLog.searchField = text
                onCleared: activityLog.clearSearch()
            }
        }

        delegate: ActivityLogCard {
            required property var row
            required property int index
            x: 16
            width: ListView.view.width - 32
            card: row
            restoreLabel: activityLog.restoreLabel
            restoreEnabled: !activityLog.restoring
            onRestoreClicked: activityLog.requestRestore(index)
        }

        // The progress or empty page fills what the heading leaves of the page.
        footer: Item {
            width: ListView.view.width
            height: visible ? Math.max(160, list.height - (list.headerItem ? list.headerItem.height : 0) - 40) : 0
            visible: list.count === 0

            BusyIndicator {
                anchors.centerIn: parent
                running: activityLog.loading
                visible: running
            }

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: !activityLog.loading
                spacing: 12
                ActivityLogIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "history"
                    size: 54
                    color: AppTheme.onPageBackgroundVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: activityLog.emptyText
                    color: AppTheme.onPageBackgroundVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        ScrollBar.vertical: ScrollBar {}
    }

    // Shown while the list is pulled down past its top.
    ActivityLogIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(4, -list.verticalOvershoot / 2 - size / 2)
        visible: list.verticalOvershoot < -8
        opacity: Math.min(1, -list.verticalOvershoot / view.pullThreshold)
        rotation: -list.verticalOvershoot * 3
        name: "refresh"
        size: 28
        color: AppTheme.colors.primary
    }

    ActivityLogRestoreDialog {
        objectName: "restoreDialog"
        screen: activityLog
    }
}
