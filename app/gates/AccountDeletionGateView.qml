import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The account deletion gate: a progress page while the profile is read, the recovery page
// while the account's deletion is pending, and the invitation gate otherwise.
Item {
    id: view

    property url onboardingScreenUrl
    property url dashboardScreenUrl

    readonly property alias gate: gate

    AccountDeletionGate {
        id: gate

        onConfirmationRequested: (id, title, text, noLabel, yesLabel) => {
            const dialog = confirmation.createObject(view, {
                requestId: id,
                title: title,
                text: text,
                noLabel: noLabel,
                yesLabel: yesLabel
            });
            dialog.open();
        }
    }

    GateProgressPage {
        anchors.fill: parent
        visible: gate.loading
    }

    Loader {
        objectName: "invitationGateLoader"
        anchors.fill: parent
        active: !gate.loading && !gate.deletionPending
        sourceComponent: InvitationGateView {
            onboardingScreenUrl: view.onboardingScreenUrl
            dashboardScreenUrl: view.dashboardScreenUrl
        }
    }

    Loader {
        objectName: "recoveryPageLoader"
        anchors.fill: parent
        active: !gate.loading && gate.deletionPending
        sourceComponent: recoveryPage
    }

    Component {
        id: recoveryPage

        Flickable {
            objectName: "recoveryPage"
            contentWidth: width
            contentHeight: Math.max(height, card.height + 48)
            clip: true
            ScrollBar.vertical: PageScrollBar {}

            Pane {
                id: card

                width: Math.min(600, parent.width - 32)
                anchors.centerIn: parent
                padding: 24
                background: Rectangle {
                    radius: AppTheme.cardRadius
                    color: AppTheme.colors.surfaceContainerLow
                    border.color: AppTheme.colors.outlineVariant
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    GateIcon {
                        name: "delete_forever"
                        color: AppTheme.colors.error
                        markColor: AppTheme.colors.surfaceContainerLow
                        Layout.preferredWidth: 72
                        Layout.preferredHeight: 72
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Label {
                        text: gate.titleText
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Label {
                        text: gate.explanationText
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "remainingTime"
                        text: gate.remainingTimeText
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: AppTheme.colors.error
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "scheduledDate"
                        text: gate.scheduledDateText
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        opacity: 0.8
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Label {
                        text: gate.recoveryText
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "cancelDeletionButton"
                        text: gate.cancelButtonText
                        highlighted: true
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.preferredHeight: AppTheme.buttonMinimumHeight + 8
                        contentItem: Item {
                            implicitHeight: 24

                            Row {
                                anchors.centerIn: parent
                                spacing: 8

                                GateIcon {
                                    name: "restore"
                                    color: AppTheme.colors.onPrimary
                                    width: 20
                                    height: 20
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    text: gate.cancelButtonText
                                    textFormat: Text.PlainText
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                    color: AppTheme.colors.onPrimary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                        onClicked: gate.cancelAccountDeletion()
                    }
                    Button {
                        objectName: "signOutButton"
                        text: gate.signOutButtonText
                        flat: true
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: gate.signOut()
                    }
                }
            }
        }
    }

    Component {
        id: confirmation

        Dialog {
            id: dialog

            property int requestId
            property string text
            property string noLabel
            property string yesLabel
            property bool answered: false

            function answer(yes) {
                if (answered)
                    return;
                answered = true;
                gate.answerConfirmation(requestId, yes);
            }

            anchors.centerIn: parent
            // A popup takes its style from the window's overlay, not from the page: give it
            // the theme in force explicitly.
            Material.theme: AppTheme.dark ? Material.Dark : Material.Light
            Material.primary: AppTheme.colors.primary
            Material.accent: AppTheme.colors.primary
            Material.background: AppTheme.colors.surfaceContainerHigh
            Material.foreground: AppTheme.colors.onSurface
            // The dark style's own dimming is a light veil; a scrim reads as modal in both.
            Overlay.modal: Rectangle {
                color: Qt.rgba(AppTheme.colors.scrim.r, AppTheme.colors.scrim.g,
                               AppTheme.colors.scrim.b, 0.5)
            }
            width: Math.min(480, view.width - 32)
            modal: true

            Label {
                width: dialog.availableWidth
                text: dialog.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            footer: DialogButtonBox {
                Button {
                    objectName: "keepDeletionButton"
                    text: dialog.noLabel
                    flat: true
                    DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                }
                Button {
                    objectName: "confirmCancelButton"
                    text: dialog.yesLabel
                    flat: true
                    DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                }
            }

            onAccepted: answer(true)
            onRejected: answer(false)
            // Closing it any other way answers no.
            onClosed: {
                answer(false);
                destroy();
            }
        }
    }
}
