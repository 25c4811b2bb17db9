import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The branches page: title bar, the live list (or its progress, error and empty pages) and the
// owner's "Add Branch" button, with the create/edit, delete and overview dialogs. Fills its
// parent and owns its screen object.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: branches

    anchors.fill: parent

    BranchesScreen {
        id: branches
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: branches.page === "loading"
        visible: running
    }

    Label {
        anchors.centerIn: parent
        visible: branches.page === "noCompany"
        text: "Company information could not be loaded."
    }

    ColumnLayout {
        anchors.fill: parent
        visible: branches.page === "list"
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            Label {
                text: "Branches"
                font.pixelSize: 22
                font.bold: true
                color: AppTheme.colors.onPrimary
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: branches.page === "list" && branches.listState === "waiting"
                visible: running
            }

            Label {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: branches.listState === "error"
                text: branches.listError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: branches.listState === "empty"
                spacing: 8
                BranchIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "store"
                    size: 72
                    color: AppTheme.onPageBackgroundVariant
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No branches yet"
                    color: AppTheme.onPageBackground
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: parent.width
                    text: branches.emptyText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.onPageBackgroundVariant
                }
                Button {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    visible: branches.canManageBranches
                    highlighted: true
                    leftPadding: 16
                    rightPadding: 20
                    contentItem: RowLayout {
                        spacing: 8
                        BranchIcon { name: "add"; size: 20; color: AppTheme.colors.onPrimary }
                        Label { text: "Create First Branch"; color: AppTheme.colors.onPrimary; font.bold: true }
                    }
                    onClicked: branches._showBranchDialog()
                }
            }

            ListView {
                id: list
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: branches.listState === "list"
                clip: true
                spacing: 12
                topMargin: 16
                bottomMargin: 88
                model: branches.cardModel
                header: Label {
                    width: ListView.view.width
                    bottomPadding: 12
                    text: branches.heading
                    font.pixelSize: 18
                    font.bold: true
                }
                delegate: BranchCard {
                    required property var row
                    width: ListView.view.width
                    branch: row
                    onOpenRequested: branches._showBranchOverview(row.id)
                    onEditRequested: branches._showBranchDialog(row.id)
                    onDeleteRequested: branches._deleteBranch(row.id)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    RoundButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: branches.page === "list" && branches.canManageBranches
        highlighted: true
        radius: 24
        leftPadding: 16
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            BranchIcon { name: "add"; size: 20; color: AppTheme.colors.onPrimary }
            Label { text: "Add Branch"; color: AppTheme.colors.onPrimary; font.bold: true }
        }
        onClicked: branches._showBranchDialog()
    }

    BranchFormDialog { screen: branches }
    BranchDeleteDialog { screen: branches }
    BranchOverviewDialog { screen: branches }
}
