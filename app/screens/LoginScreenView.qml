import QtQuick
import Ostrel.App

// The sign-in and account creation page: the sign-in view, or the registration view while
// `isRegistering`. Fills its parent; the authentication gate shows it while no account is
// signed in.
Item {
    id: view

    readonly property alias screen: loginScreen

    LoginScreen {
        id: loginScreen
    }

    ShellPage {
        id: page

        anchors.fill: parent
        maxWidth: loginScreen.isRegistering ? 1350 : 1250
        formMaxWidth: loginScreen.isRegistering ? 620 : 520

        brand: RegistrationBrandPanel {
            width: parent.width
            compact: !page.wide
        }

        form: Loader {
            objectName: "formLoader"
            width: Math.min(parent.width, page.formMaxWidth)
            x: (parent.width - width) / 2
            sourceComponent: loginScreen.isRegistering ? registrationForm : signInForm
        }
    }

    Component {
        id: signInForm

        SignInFormPanel {
            objectName: "signInForm"
            screen: loginScreen
        }
    }

    Component {
        id: registrationForm

        RegistrationFormPanel {
            objectName: "registrationForm"
            screen: loginScreen
        }
    }
}
