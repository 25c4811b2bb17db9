import QtQuick
import Ostrel.App

// Step 0 of the onboarding: the business's name, type and location. Nothing is required.
Column {
    id: step

    required property BusinessOnboardingScreen screen

    spacing: 16

    ShellPalette {
        id: colors
    }

    Column {
        width: parent.width
        spacing: 6

        Text {
            width: parent.width
            text: "Set up your business"
            textFormat: Text.PlainText
            color: colors.text
            font.pixelSize: 24
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "These details help Ostrel organize your workspace."
            textFormat: Text.PlainText
            color: colors.muted
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }

    ShellTextField {
        objectName: "businessNameField"
        width: parent.width
        label: "Business Name"
        placeholder: "Enter your business name"
        text: step.screen.businessName
        onEdited: text => step.screen.businessName = text
    }
    ShellTextField {
        objectName: "businessTypeField"
        width: parent.width
        label: "Business Type"
        placeholder: "e.g. Retail, Technology, Services"
        text: step.screen.businessType
        onEdited: text => step.screen.businessType = text
    }
    Row {
        width: parent.width
        spacing: 12

        ShellTextField {
            objectName: "countryField"
            width: (parent.width - parent.spacing) / 2
            label: "Country"
            placeholder: "Country"
            text: step.screen.country
            onEdited: text => step.screen.country = text
        }
        ShellTextField {
            objectName: "stateField"
            width: (parent.width - parent.spacing) / 2
            label: "State"
            placeholder: "State"
            text: step.screen.state
            onEdited: text => step.screen.state = text
        }
    }
    ShellTextField {
        objectName: "cityField"
        width: parent.width
        label: "City"
        placeholder: "City"
        text: step.screen.city
        onEdited: text => step.screen.city = text
    }
    ShellTextArea {
        objectName: "businessAddressField"
        width: parent.width
        label: "Business Address"
        placeholder: "Enter your business address"
        text: step.screen.businessAddress
        onEdited: text => step.screen.businessAddress = text
    }
}
