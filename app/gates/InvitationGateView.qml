import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The invitation gate: a progress page during the check, then the success page, the error
// page, the onboarding or the dashboard.
//
// The onboarding screen reports that it is done (finished or skipped) by emitting the signal
// `completed()` declared on the root item of BusinessOnboardingScreenView.qml; the gate then
// shows the dashboard.
Item {
    id: view

    property url onboardingScreenUrl
    property url dashboardScreenUrl

    readonly property alias gate: gate

    InvitationGate {
        id: gate
    }

    GateProgressPage {
        anchors.fill: parent
        visible: gate.page === InvitationGate.Loading
    }

    Loader {
        objectName: "invitationResultLoader"
        anchors.fill: parent
        active: gate.page === InvitationGate.Success || gate.page === InvitationGate.Error
        sourceComponent: resultPage
    }

    Loader {
        id: onboarding

        objectName: "onboardingLoader"
        anchors.fill: parent
        active: gate.page === InvitationGate.Onboarding
        source: active ? view.onboardingScreenUrl : ""
    }

    Connections {
        target: onboarding.item
        ignoreUnknownSignals: true

        function onCompleted() {
            gate.onboardingCompleted();
        }
    }

    Loader {
        objectName: "dashboardLoader"
        anchors.fill: parent
        active: gate.page === InvitationGate.Dashboard
        source: active ? view.dashboardScreenUrl : ""
    }

    // The success and the error page share their layout.
    Component {
        id: resultPage

        Flickable {
            id: page

            readonly property bool success: gate.page === InvitationGate.Success

            objectName: success ? "invitationSuccessPage" : "invitationErrorPage"
            contentWidth: width
            contentHeight: Math.max(height, content.implicitHeight + 48)
            clip: true
            ScrollBar.vertical: PageScrollBar {}

            ColumnLayout {
                id: content

                width: Math.min(520, page.width - 48)
                anchors.centerIn: parent
                spacing: 16

                GateIcon {
                    name: page.success ? "check_circle" : "error"
                    color: page.success ? (AppTheme.dark ? "#81c784" : "#2e7d32")
                                        : AppTheme.colors.error
                    markColor: AppTheme.colors.surface
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: page.success ? gate.successTitle : gate.errorTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "invitationMessage"
                    text: page.success ? gate.successText : gate.errorText
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Button {
                    id: action

                    objectName: page.success ? "continueButton" : "backToLoginButton"
                    text: page.success ? gate.continueButtonText : gate.backToLoginButtonText
                    highlighted: true
                    leftPadding: 32
                    rightPadding: 32
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    Layout.preferredHeight: AppTheme.buttonMinimumHeight + 8
                    // The style's own text colour is too light on a light primary (dark theme).
                    contentItem: Label {
                        text: action.text
                        textFormat: Text.PlainText
                        font: action.font
                        color: AppTheme.colors.onPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: page.success ? gate.continueToDashboard() : gate.signOut()
                }
            }
        }
    }
}
