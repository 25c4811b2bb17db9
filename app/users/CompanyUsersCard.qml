import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One member: the role's avatar, name, e-mail, role and status, and the owner's edit and
// delete buttons. A press elsewhere on the card opens the details.
Pane {
    id: card
    objectName: "companyUserCard"

    property var member: ({})
    signal openRequested()
    signal editRequested()
    signal deleteRequested()

    Material.elevation: 1
    padding: 12
    contentHeight: row.implicitHeight

    MouseArea {
        anchors.fill: parent
        anchors.margins: -card.padding
        cursorShape: Qt.PointingHandCursor
        onClicked: card.openRequested()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 44
            height: 44
            radius: 22
            color: Qt.alpha(Material.accent, 0.15)
            CompanyUsersIcon {
                anchors.centerIn: parent
                name: card.member.icon || "person"
                color: Material.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.member.title || ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Repeater {
                model: [card.member.email || "", card.member.roleLine || "",
                        card.member.statusLine || ""]
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    opacity: 0.75
                }
            }
        }

        ToolButton {
            objectName: "editButton"
            visible: card.member.canManage === true
            ToolTip.visible: hovered
            ToolTip.text: "Edit User"
            contentItem: Item {
                implicitWidth: 22
                implicitHeight: 22
                CompanyUsersIcon { anchors.centerIn: parent; name: "edit"; size: 20; color: Material.accent }
            }
            onClicked: card.editRequested()
        }
        ToolButton {
            objectName: "deleteButton"
            visible: card.member.canManage === true
            ToolTip.visible: hovered
            ToolTip.text: "Delete User"
            contentItem: Item {
                implicitWidth: 22
                implicitHeight: 22
                CompanyUsersIcon { anchors.centerIn: parent; name: "delete"; size: 20; color: "#d32f2f" }
            }
            onClicked: card.deleteRequested()
        }
    }
}
