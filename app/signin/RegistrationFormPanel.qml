import QtQuick
import Ostrel.App

// The registration view's form: the account's details and the way back to signing in.
ShellFormPanel {
    id: panel

    required property LoginScreen screen

    ShellPalette {
        id: colors
    }

    ShellBrandHeading {
        width: parent.width
    }

    Rectangle {
        width: parent.width
        height: 1
        color: colors.divider
    }

    Column {
        width: parent.width
        spacing: 6

        Text {
            width: parent.width
            text: "Create your business account"
            textFormat: Text.PlainText
            color: colors.text
            font.pixelSize: 26
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "Start with your account details. Your business profile can be completed later."
            textFormat: Text.PlainText
            color: colors.muted
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }

    ShellTextField {
        objectName: "fullNameField"
        width: parent.width
        label: "Full Name"
        icon: "person"
        text: panel.screen.fullName
        onEdited: text => panel.screen.fullName = text
    }
    ShellTextField {
        objectName: "phoneField"
        width: parent.width
        label: "Phone Number"
        icon: "phone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: panel.screen.phone
        onEdited: text => panel.screen.phone = text
    }
    ShellTextField {
        objectName: "emailField"
        width: parent.width
        label: "Email Address"
        icon: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: panel.screen.email
        onEdited: text => panel.screen.email = text
    }
    ShellTextField {
        objectName: "passwordField"
        width: parent.width
        label: "Password"
        icon: "lock"
        echoMode: TextInput.Password
        text: panel.screen.password
        onEdited: text => panel.screen.password = text
    }
    ShellTextField {
        objectName: "confirmPasswordField"
        width: parent.width
        label: "Confirm Password"
        icon: "lock"
        echoMode: TextInput.Password
        text: panel.screen.confirmPassword
        onEdited: text => panel.screen.confirmPassword = text
        onAccepted: if (!panel.screen.isLoading) panel.screen.createAccount()
    }

    ShellButton {
        objectName: "createMyAccountButton"
        width: parent.width
        text: "CREATE MY ACCOUNT"
        busy: panel.screen.isLoading
        enabled: !panel.screen.isLoading
        onClicked: panel.screen.createAccount()
    }

    Row {
        id: orDivider

        width: parent.width
        spacing: 12

        Rectangle {
            width: (orDivider.width - orText.width - 2 * orDivider.spacing) / 2
            height: 1
            anchors.verticalCenter: parent.verticalCenter
            color: colors.divider
        }
        Text {
            id: orText

            text: "OR"
            textFormat: Text.PlainText
            color: colors.muted
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Rectangle {
            width: (orDivider.width - orText.width - 2 * orDivider.spacing) / 2
            height: 1
            anchors.verticalCenter: parent.verticalCenter
            color: colors.divider
        }
    }

    ShellButton {
        objectName: "backToLoginButton"
        width: parent.width
        kind: "outlined"
        text: "BACK TO LOGIN"
        enabled: !panel.screen.isLoading
        onClicked: panel.screen.isRegistering = false
    }

    Text {
        width: parent.width
        text: "You can create your account now and complete your business profile later."
        textFormat: Text.PlainText
        color: colors.subtle
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
