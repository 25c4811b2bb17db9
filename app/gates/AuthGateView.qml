import QtQuick
import Ostrel.App

// The gate chain. Place it where the chain goes and let it fill that area; it follows the
// sign-in state: a progress page before the first event, the sign-in screen while signed out,
// and for each sign-in a new account deletion gate (which leads on to the invitation gate,
// the onboarding and the dashboard).
Item {
    id: view

    // The screens of the chain, loaded by address so that the chain builds without them.
    property url loginScreenUrl: "qrc:/Ostrel/App/signin/LoginScreenView.qml"
    property url onboardingScreenUrl: "qrc:/Ostrel/App/signin/BusinessOnboardingScreenView.qml"
    property url dashboardScreenUrl: "qrc:/Ostrel/App/dashboard/DashboardScreenView.qml"

    readonly property alias gate: gate

    AuthGate {
        id: gate
    }

    GateProgressPage {
        objectName: "authWaitingPage"
        anchors.fill: parent
        visible: gate.state === AuthGate.Waiting
    }

    Loader {
        objectName: "loginLoader"
        anchors.fill: parent
        active: gate.state === AuthGate.SignedOut
        source: active ? view.loginScreenUrl : ""
    }

    // One element per sign-in: a new session replaces the whole signed-in chain.
    Repeater {
        model: gate.state === AuthGate.SignedIn ? [gate.session] : []

        AccountDeletionGateView {
            objectName: "accountDeletionGateView"
            width: view.width
            height: view.height
            onboardingScreenUrl: view.onboardingScreenUrl
            dashboardScreenUrl: view.dashboardScreenUrl
        }
    }
}
