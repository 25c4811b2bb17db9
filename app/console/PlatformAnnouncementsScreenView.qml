import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The platform owner's announcements page: title bar, the live list (or its progress, error
// and empty pages) and the "New Announcement" button. Fills its parent and owns its screen object.
Item {
    id: view

    // The back button: the page that opened this one takes it away.
    signal closeRequested()

    readonly property alias screen: announcements

    anchors.fill: parent

    PlatformOwnerAnnouncementsScreen {
        id: announcements
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            RowLayout {
                anchors.fill: parent
                spacing: 8
                ToolButton {
                    objectName: "backButton"
                    text: "\u2190"
                    font.pixelSize: 20
                    Material.foreground: AppTheme.colors.onPrimary
                    onClicked: view.closeRequested()
                }
                Label {
                    Layout.fillWidth: true
                    text: "Global Announcements"
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.bold: true
                    color: AppTheme.colors.onPrimary
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: announcements.busy || announcements.listState === "waiting"
                visible: running
            }

            Label {
                objectName: "loadError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 560)
                visible: !announcements.busy && announcements.listState === "error"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Could not load announcements.\n" + announcements.loadError
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 560)
                visible: !announcements.busy && announcements.listState === "empty"
                spacing: 8
                AnnouncementIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "campaign"
                    width: 64
                    height: 64
                    color: Material.hintTextColor
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No announcements yet."
                    font.pixelSize: 18
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Create an announcement to communicate with OSTREL BUSINESS companies."
                    opacity: 0.7
                }
            }

            ListView {
                id: list
                objectName: "announcementList"
                anchors.fill: parent
                anchors.margins: 16
                visible: !announcements.busy && announcements.listState === "list"
                clip: true
                spacing: 12
                bottomMargin: 88
                model: announcements.cardModel
                header: Label {
                    bottomPadding: 12
                    text: announcements.heading
                    font.pixelSize: 18
                    font.bold: true
                }
                delegate: PlatformAnnouncementsCard {
                    required property var row
                    width: ListView.view.width
                    card: row
                    busy: announcements.busy
                    onEditRequested: announcements._editAnnouncement(row.id)
                    onStatusRequested: announcements._changeStatus(row.id, row.nextStatus)
                    onDeleteRequested: announcements._deleteAnnouncement(row.id)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    RoundButton {
        objectName: "newAnnouncement"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        enabled: !announcements.busy
        highlighted: true
        radius: 24
        leftPadding: 16
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            Label {
                text: "+"
                color: AppTheme.colors.onPrimary
                font.pixelSize: 22
                font.bold: true
            }
            Label {
                text: "New Announcement"
                color: AppTheme.colors.onPrimary
                font.bold: true
            }
        }
        onClicked: announcements._createAnnouncement()
    }

    PlatformAnnouncementsDialog { screen: announcements }

    ThemedDialog {
        id: deleteDialog
        objectName: "deleteConfirmation"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, view.width - 32)
        visible: announcements.deleteConfirmationOpen
        title: "Delete Announcement?"
        // Clicking outside answers no.
        onClosed: announcements.cancelDelete()
        Label {
            // Not the dialog's width: its implicit size would depend on this text.
            width: Math.min(440, view.width - 32) - 48
            wrapMode: Text.Wrap
            text: "This announcement will be permanently deleted. Companies will no longer be able to see it."
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: "Delete"
                flat: true
                Material.foreground: AppTheme.colors.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: announcements.confirmDelete()
    }
}
