import QtQuick

// The two numbered steps of the onboarding, joined by a line that lights up from step 1 on.
// Colour changes take 250 milliseconds.
Item {
    id: progress

    property int step: 0

    implicitHeight: 62

    ShellPalette {
        id: colors
    }

    Rectangle {
        x: progress.width * 0.25 + 26
        width: progress.width * 0.5 - 52
        y: 17
        height: 2
        radius: 1
        color: progress.step >= 1 ? colors.accent : colors.fieldBorder

        Behavior on color {
            ColorAnimation { duration: 250 }
        }
    }

    OnboardingStepMarker {
        x: progress.width * 0.25 - width / 2
        number: "1"
        label: "Business"
        reached: progress.step >= 0
    }
    OnboardingStepMarker {
        x: progress.width * 0.75 - width / 2
        number: "2"
        label: "Profile"
        reached: progress.step >= 1
    }
}
