import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The company users page: the first load's progress, the owner's company creation page or the
// notice for other roles, and the member list with the owner's "Add User" button and the
// add, edit, delete and details dialogs. Fills its parent and owns its screen object.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: users

    anchors.fill: parent

    CompanyUsersScreen {
        id: users
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: users.page === "loading"
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        visible: users.page !== "loading"
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            Label {
                text: "Company Users"
                font.pixelSize: 22
                font.bold: true
                color: AppTheme.colors.onPrimary
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "createCompanyPage"
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                visible: users.page === "createCompany"
                spacing: 12
                CompanyUsersIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "business"
                    size: 72
                    color: Material.hintTextColor
                }
                Label {
                    Layout.fillWidth: true
                    text: "Your company has not been created yet."
                    font.pixelSize: 20
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    Layout.fillWidth: true
                    text: "Create your company to become the Owner and start adding Admins, Managers and Staff."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    opacity: 0.75
                }
                FilledButton {
                    objectName: "createCompanyButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    text: users.creatingCompany ? "Creating Company..." : "Create My Company"
                    enabled: !users.creatingCompany
                    onClicked: users.createCompany()
                }
            }

            Label {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: users.page === "unavailable"
                text: "Your company information is not available yet.\n\nPlease contact your company Owner."
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            ListView {
                id: list
                objectName: "membersList"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: users.page === "members"
                clip: true
                spacing: 10
                topMargin: 16
                bottomMargin: 88
                model: users.rowModel
                boundsBehavior: Flickable.DragOverBounds
                // Pulled down past the top: reload.
                onDragEnded: if (contentY < originY - topMargin - 64) users.refresh()
                header: Item {
                    width: ListView.view.width
                    height: users.rowModel.count === 0 ? 150 + emptyLabel.implicitHeight : 0
                    Label {
                        id: emptyLabel
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 150
                        visible: users.rowModel.count === 0
                        text: "No company users yet."
                    }
                }
                delegate: CompanyUsersCard {
                    required property var row
                    width: ListView.view.width
                    member: row
                    onOpenRequested: users._showUserDetails(row.id)
                    onEditRequested: users._showEditUserDialog(row.id)
                    onDeleteRequested: users._confirmDeleteUser(row.id)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    RoundButton {
        objectName: "addUserButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: users.page === "members" && users.canManageUsers
        highlighted: true
        Material.accent: AppTheme.colors.primary
        radius: 24
        leftPadding: 16
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            CompanyUsersIcon { name: "person_add"; size: 20; color: AppTheme.colors.onPrimary }
            Label { text: "Add User"; color: AppTheme.colors.onPrimary; font.bold: true }
        }
        onClicked: users._showAddUserDialog()
    }

    CompanyUsersAddDialog { screen: users }
    CompanyUsersEditDialog { screen: users }
    CompanyUsersDeleteDialog { screen: users }
    CompanyUsersDetailsDialog { screen: users }
}
