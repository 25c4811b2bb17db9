import QtQuick
import Ostrel.App

// The sign-in view's form: e-mail address and password, the password reset, the way to account
// creation.
ShellFormPanel {
    id: panel

    required property LoginScreen screen

    ShellPalette {
        id: colors
    }

    ShellBrandHeading {
        width: parent.width
    }

    Column {
        width: parent.width
        spacing: 6
        topPadding: 6

        Text {
            width: parent.width
            text: "Welcome Back"
            textFormat: Text.PlainText
            color: colors.text
            font.pixelSize: 30
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "Sign in to continue to your business workspace."
            textFormat: Text.PlainText
            color: colors.muted
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }

    ShellTextField {
        objectName: "emailField"
        width: parent.width
        label: "Email Address"
        icon: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: panel.screen.email
        onEdited: text => panel.screen.email = text
        onAccepted: passwordField.input.forceActiveFocus()
    }

    ShellTextField {
        id: passwordField

        objectName: "passwordField"
        width: parent.width
        label: "Password"
        icon: "lock"
        echoMode: TextInput.Password
        text: panel.screen.password
        onEdited: text => panel.screen.password = text
        onAccepted: if (!panel.screen.isLoading) panel.screen.login()
    }

    ShellButton {
        objectName: "loginButton"
        width: parent.width
        text: "LOGIN"
        busy: panel.screen.isLoading
        enabled: !panel.screen.isLoading
        onClicked: panel.screen.login()
    }

    ShellButton {
        objectName: "forgotPasswordButton"
        anchors.horizontalCenter: parent.horizontalCenter
        kind: "text"
        text: "Forgot Password?"
        enabled: !panel.screen.isLoading
        onClicked: panel.screen.resetPassword()
    }

    ShellButton {
        objectName: "createAccountButton"
        width: parent.width
        kind: "outlined"
        text: "CREATE AN ACCOUNT"
        enabled: !panel.screen.isLoading
        onClicked: panel.screen.isRegistering = true
    }
}
