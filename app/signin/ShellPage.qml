import QtQuick
import QtQuick.Controls

// The page frame of the sign-in and onboarding pages: their own dark background, the whole
// page scrolling, the brand panel beside the form from 900 pixels on and above it below. The
// panels go into `brand` and `form`; each fills its slot's width.
Item {
    id: page

    property alias brand: brandSlot.data
    property alias form: formSlot.data
    // The widest the two panels are together.
    property real maxWidth: 1250
    // The narrow column is as wide as the form may be.
    property real formMaxWidth: 520

    readonly property bool wide: width >= 900
    readonly property real margin: wide ? 40 : 16
    readonly property real gap: 40

    ShellPalette {
        id: colors
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: colors.backgroundGlow }
            GradientStop { position: 0.6; color: colors.background }
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A form taller than the window shows that it scrolls.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Item {
            id: frame

            width: flick.width
            height: Math.max(flick.height, panels.height + 2 * page.margin)

            Item {
                id: panels

                readonly property real columnWidth: Math.min(frame.width - 2 * page.margin,
                                                             page.formMaxWidth)
                readonly property real rowWidth: Math.min(frame.width - 2 * page.margin,
                                                          page.maxWidth)

                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(page.margin, (frame.height - height) / 2)
                width: page.wide ? rowWidth : columnWidth
                height: page.wide ? Math.max(brandSlot.height, formSlot.height)
                                  : brandSlot.height + 28 + formSlot.height

                Item {
                    id: brandSlot

                    // Widths in the ratio 5 to 6, 40 pixels apart.
                    width: page.wide ? (panels.rowWidth - page.gap) * 5 / 11 : panels.columnWidth
                    height: childrenRect.height
                    y: page.wide ? (panels.height - height) / 2 : 0
                }

                Item {
                    id: formSlot

                    x: page.wide ? brandSlot.width + page.gap : 0
                    y: page.wide ? (panels.height - height) / 2 : brandSlot.height + 28
                    width: page.wide ? (panels.rowWidth - page.gap) * 6 / 11 : panels.columnWidth
                    height: childrenRect.height
                }
            }
        }
    }
}
