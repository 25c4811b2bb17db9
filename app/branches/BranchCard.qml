import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One branch: avatar, name and status chip, its details, the hint, and the owner's actions.
// A press anywhere else on the card opens the overview.
Pane {
    id: card
    objectName: "branchCard"

    property var branch: ({})
    signal openRequested()
    signal editRequested()
    signal deleteRequested()

    Material.elevation: 1
    padding: 16
    // Two children: the content size has to be given.
    contentHeight: column.implicitHeight

    MouseArea {
        anchors.fill: parent
        anchors.margins: -card.padding
        cursorShape: Qt.PointingHandCursor
        onClicked: card.openRequested()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: Qt.alpha(Material.accent, 0.15)
                BranchIcon {
                    anchors.centerIn: parent
                    name: "store"
                    color: Material.accent
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.branch.name || ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
            }
            Rectangle {
                readonly property bool active: card.branch.active === true
                implicitWidth: statusLabel.implicitWidth + 20
                implicitHeight: statusLabel.implicitHeight + 8
                radius: height / 2
                color: active ? Qt.rgba(0.26, 0.63, 0.28, 0.15) : Qt.rgba(0.5, 0.5, 0.5, 0.18)
                Label {
                    id: statusLabel
                    anchors.centerIn: parent
                    text: card.branch.status || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: parent.active ? "#2e7d32" : "#424242"
                }
            }
        }

        Repeater {
            model: card.branch.infoRows || []
            BranchInformationRow {
                required property var modelData
                Layout.fillWidth: true
                icon: modelData.icon
                text: modelData.text
            }
        }

        RowLayout {
            spacing: 6
            BranchIcon {
                name: "touch_app"
                size: 14
                color: Material.hintTextColor
            }
            Label {
                text: card.branch.hint || ""
                font.italic: true
                font.pixelSize: 12
                color: Material.hintTextColor
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: card.branch.canManage === true
            height: 1
            color: Material.dividerColor
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            visible: card.branch.canManage === true
            spacing: 4
            Button {
                objectName: "editButton"
                flat: true
                text: "Edit"
                leftPadding: 12
                contentItem: RowLayout {
                    spacing: 6
                    BranchIcon { name: "edit"; size: 16; color: Material.accent }
                    Label { text: "Edit"; color: Material.accent; font.bold: true }
                }
                onClicked: card.editRequested()
            }
            Button {
                objectName: "deleteButton"
                flat: true
                text: "Delete"
                leftPadding: 12
                contentItem: RowLayout {
                    spacing: 6
                    BranchIcon { name: "delete"; size: 16; color: "#d32f2f" }
                    Label { text: "Delete"; color: "#d32f2f"; font.bold: true }
                }
                onClicked: card.deleteRequested()
            }
        }
    }
}
