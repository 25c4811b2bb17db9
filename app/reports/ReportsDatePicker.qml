import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A month calendar between two days given as {year, month, day} (month 1-12); a tapped day
// is picked, "Cancel" changes nothing. Days travel as numbers, never as script dates, so no
// time zone can move them.
ThemedDialog {
    id: dialog

    property var first: ({ year: 2000, month: 1, day: 1 })
    property var last: ({ year: 2000, month: 1, day: 1 })
    property var initial: ({ year: 2000, month: 1, day: 1 })
    property int shownMonth: 0   // 0-11, as MonthGrid counts
    property int shownYear: 2000

    signal picked(int year, int month, int day)

    function key(year, month, day) { return year * 10000 + month * 100 + day }
    function keyOf(d) { return key(d.year, d.month, d.day) }
    function openWith(bounds) {
        first = bounds.first
        last = bounds.last
        initial = bounds.initial
        shownYear = initial.year
        shownMonth = initial.month - 1
        open()
    }
    // Moves the shown month, stopping at the first and the last month offered.
    function shift(months) {
        const lowest = first.year * 12 + first.month - 1
        const highest = last.year * 12 + last.month - 1
        const index = Math.max(lowest, Math.min(highest, shownYear * 12 + shownMonth + months))
        shownYear = Math.floor(index / 12)
        shownMonth = index % 12
    }
    function selectable(year, month0, day) {
        const k = key(year, month0 + 1, day)
        return k >= keyOf(first) && k <= keyOf(last)
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    standardButtons: Dialog.Cancel
    // Drawn here: the style's raised panel is not drawn by every renderer.
    background: Rectangle {
        color: AppTheme.colors.surfaceContainerHigh
        radius: 12
    }

    ColumnLayout {
        RowLayout {
            Layout.fillWidth: true
            ToolButton { objectName: "previousYear"; text: "\u00ab"; onClicked: dialog.shift(-12) }
            ToolButton { objectName: "previousMonth"; text: "\u2039"; onClicked: dialog.shift(-1) }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                font.bold: true
            }
            ToolButton { objectName: "nextMonth"; text: "\u203a"; onClicked: dialog.shift(1) }
            ToolButton { objectName: "nextYear"; text: "\u00bb"; onClicked: dialog.shift(12) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            // The row's own labels keep a fixed dark colour.
            delegate: Label {
                required property string shortName
                text: shortName
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        MonthGrid {
            id: grid
            Layout.fillWidth: true
            month: dialog.shownMonth
            year: dialog.shownYear
            delegate: Label {
                id: dayLabel
                required property var model
                readonly property bool inMonth: model.month === grid.month
                readonly property bool usable: inMonth
                    && dialog.selectable(model.year, model.month, model.day)
                readonly property bool chosen: inMonth
                    && dialog.key(model.year, model.month + 1, model.day) === dialog.keyOf(dialog.initial)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: usable ? 1 : 0.3
                text: model.day
                color: chosen ? AppTheme.colors.onPrimary : Material.foreground
                background: Rectangle {
                    visible: dayLabel.chosen
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height) + 4
                    height: width
                    radius: width / 2
                    color: AppTheme.colors.primary
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: dayLabel.usable
                    onClicked: {
                        dialog.picked(dayLabel.model.year, dayLabel.model.month + 1,
                                      dayLabel.model.day)
                        dialog.close()
                    }
                }
            }
        }
    }
}
