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

        // Both views stay; switching shows the other one (what was typed is kept).
        form: Item {
            width: Math.min(parent.width, page.formMaxWidth)
            x: (parent.width - width) / 2
            height: loginScreen.isRegistering ? registrationForm.implicitHeight
                                              : signInForm.implicitHeight

            SignInFormPanel {
                id: signInForm

                objectName: "signInForm"
                width: parent.width
                visible: !loginScreen.isRegistering
                screen: loginScreen
            }
            RegistrationFormPanel {
                id: registrationForm

                objectName: "registrationForm"
                width: parent.width
                visible: loginScreen.isRegistering
                screen: loginScreen
            }
        }
    }
}
