import QtQuick
import Ostrel.App

// The new owner's business setup. Fills its parent; the invitation gate shows it and goes on to
// the dashboard on `completed()` (the setup was finished or skipped).
Item {
    id: view

    signal completed()

    readonly property alias screen: onboarding

    BusinessOnboardingScreen {
        id: onboarding

        onCompleted: view.completed()
    }

    ShellPalette {
        id: colors
    }

    ShellPage {
        id: page

        anchors.fill: parent
        maxWidth: 1250
        formMaxWidth: 650

        brand: RegistrationBrandPanel {
            width: parent.width
            compact: !page.wide
            compactTagline: true
            showFeatures: false
            imageSize: Qt.size(480, 300)
            compactImageSize: Qt.size(280, 190)
        }

        form: ShellFormPanel {
            objectName: "onboardingForm"
            width: Math.min(parent.width, 650)
            x: (parent.width - width) / 2

            Row {
                width: parent.width
                spacing: 14

                // The product's badge.
                Rectangle {
                    width: 56
                    height: 56
                    radius: 28
                    anchors.verticalCenter: parent.verticalCenter
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#60a5fa" }
                        GradientStop { position: 1; color: "#1d4ed8" }
                    }

                    ShellIcon {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        name: "storefront"
                        color: "white"
                    }
                }
                ShellBrandHeading {
                    width: parent.width - 70
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            OnboardingProgress {
                width: parent.width
                step: onboarding.currentStep
            }

            Item {
                width: parent.width
                height: onboarding.currentStep === 0 ? businessStep.implicitHeight
                                                     : profileStep.implicitHeight

                OnboardingBusinessStep {
                    id: businessStep

                    objectName: "businessStep"
                    width: parent.width
                    visible: onboarding.currentStep === 0
                    screen: onboarding
                }
                OnboardingProfileStep {
                    id: profileStep

                    objectName: "profileStep"
                    width: parent.width
                    visible: onboarding.currentStep === 1
                    screen: onboarding
                }
            }

            Row {
                width: parent.width
                spacing: 12

                ShellButton {
                    objectName: "backButton"
                    width: (parent.width - parent.spacing) / 2
                    visible: onboarding.currentStep >= 1
                    kind: "outlined"
                    text: "BACK"
                    onClicked: onboarding.previousStep()
                }
                ShellButton {
                    objectName: "continueButton"
                    width: onboarding.currentStep >= 1 ? (parent.width - parent.spacing) / 2
                                                       : parent.width
                    text: onboarding.currentStep === 0 ? "CONTINUE" : "FINISH"
                    onClicked: onboarding.nextStep()
                }
            }

            ShellButton {
                objectName: "skipButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "text"
                text: "SKIP FOR NOW"
                onClicked: onboarding.skipForNow()
            }
        }
    }
}
