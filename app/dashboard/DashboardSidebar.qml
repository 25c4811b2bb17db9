import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The side navigation of the wide layout: header, menu, "Logout" and the word mark.
Rectangle {
    id: sidebar

    required property DashboardScreen screen

    implicitWidth: 252
    color: AppTheme.colors.surfaceContainerLow

    // The thin border towards the content.
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: AppTheme.colors.outlineVariant
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 140
            clip: true

            DashboardBackground {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.25) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.70) }
                }
            }
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 18
                spacing: 4

                Label {
                    width: parent.width
                    text: "OSTREL DEDIDO DORA"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.Black
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    text: "Business Management & Documentation"
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }

        DashboardMenuList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 10
            screen: sidebar.screen
        }

        DashboardMenuItem {
            objectName: "sidebarLogout"
            Layout.fillWidth: true
            title: "Logout"
            iconName: "logout"
            tint: "#f44336"
            onClicked: sidebar.screen._logout()
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 14
            text: "VORNAK"
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
            font.pixelSize: 11
            font.letterSpacing: 4
            font.weight: Font.DemiBold
        }
    }
}
