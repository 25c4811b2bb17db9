import QtQuick
import QtQuick.Controls

// The bar of a page or form that may not fit its window: in sight whenever the content is taller
// than its room, so that what lies below the fold is announced; else shown while scrolling.
ScrollBar {
    readonly property bool overflows: parent && parent.contentHeight !== undefined
                                      && parent.contentHeight > parent.height + 0.5
    policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
