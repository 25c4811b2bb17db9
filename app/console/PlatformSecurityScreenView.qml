import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The platform owner's security page: title bar, then progress, the error with "Try Again",
// the access-denied page or the account's facts and the recorded security events. Fills its
// parent and owns its screen object.
Item {
    id: view

    readonly property alias screen: security

    signal closeRequested()

    anchors.fill: parent

    PlatformSecuritySettingsScreen {
        id: security
    }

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
                onClicked: view.closeRequested()
            }
            Label {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                verticalAlignment: Text.AlignVCenter
                text: security.texts.title
                color: AppTheme.colors.onPrimary
                font.pixelSize: 20
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: security.page === "loading"
            visible: running
        }

        ColumnLayout {
            objectName: "errorState"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 520)
            visible: security.page === "error"
            spacing: 12
            PlatformConsoleIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "error"
                size: 48
                color: AppTheme.colors.error
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: security.errorText
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                text: security.texts.retry
                onClicked: security.retry()
            }
        }

        ColumnLayout {
            objectName: "deniedState"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 520)
            visible: security.page === "denied" || security.page === "noAccount"
            spacing: 12
            PlatformConsoleIcon {
                Layout.alignment: Qt.AlignHCenter
                visible: security.page === "denied"
                name: "lock"
                size: 48
                color: AppTheme.colors.outline
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: security.page === "denied"
                      ? security.texts.accessDenied
                      : security.texts.noAccount
                wrapMode: Text.Wrap
            }
        }

        Flickable {
            id: flick
            objectName: "securityDetails"
            anchors.fill: parent
            visible: security.page === "verified"
            clip: true
            contentWidth: width
            contentHeight: details.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: details
                x: 16
                y: 24
                width: Math.min(flick.width - 32, 900)
                spacing: 16

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: security.texts.heading
                        font.pixelSize: 24
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: security.texts.subheading
                        color: AppTheme.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }

                PlatformSecurityCard {
                    Layout.fillWidth: true
                    title: security.texts.accessCard
                    icon: "security"
                    rows: [
                        { label: security.texts.authorizationStatus, value: security.texts.verifiedOwner },
                        { label: security.texts.accountEmail, value: security.accountEmail },
                        { label: security.texts.userId, value: security.userId }
                    ]
                }
                PlatformSecurityCard {
                    Layout.fillWidth: true
                    title: security.texts.loginCard
                    icon: "verified_user"
                    rows: [
                        { label: security.texts.emailVerification, value: security.emailVerification },
                        { label: security.texts.accountCreated, value: security.accountCreated },
                        { label: security.texts.lastSignIn, value: security.lastSignIn }
                    ]
                }
                PlatformSecurityCard {
                    Layout.fillWidth: true
                    title: security.texts.informationCard
                    icon: "shield"
                    Label {
                        Layout.fillWidth: true
                        text: security.texts.informationChecked
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: security.texts.informationUnchanged
                        wrapMode: Text.Wrap
                    }
                }
                PlatformSecurityCard {
                    objectName: "activityCard"
                    Layout.fillWidth: true
                    title: security.texts.activityCard
                    icon: "history"
                    Label {
                        Layout.fillWidth: true
                        text: security.texts.activityCaption
                        color: AppTheme.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        running: security.eventsState === "waiting"
                        visible: running
                    }
                    Label {
                        objectName: "eventsMessage"
                        Layout.fillWidth: true
                        visible: security.eventsState === "error" || security.eventsState === "empty"
                        text: security.eventsState === "error"
                              ? security.texts.eventsUnavailable
                              : security.texts.noEvents
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: security.events
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 12
                            PlatformConsoleIcon {
                                name: "shield"
                                size: 20
                                color: AppTheme.colors.primary
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.label
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.time
                                    font.pixelSize: 12
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
                Button {
                    objectName: "refreshStatusButton"
                    Layout.alignment: Qt.AlignLeft
                    flat: true
                    text: security.texts.refreshStatus
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 20
                        color: "transparent"
                        border.color: AppTheme.colors.outline
                    }
                    leftPadding: 20
                    rightPadding: 20
                    onClicked: security.refreshSecurityStatus()
                }
            }
        }
    }
}
