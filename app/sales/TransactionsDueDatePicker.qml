import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A month calendar between `first` and `last`; a tapped day is the picked date, "Cancel"
// changes nothing.
ThemedDialog {
    id: dialog

    property date first
    property date last
    property int shownMonth: 0
    property int shownYear: 2000

    signal picked(date date)

    function openAt(start) {
        shownMonth = start.getMonth()
        shownYear = start.getFullYear()
        open()
    }
    function shift(months) {
        const d = new Date(shownYear, shownMonth + months, 1)
        if (d > last || new Date(d.getFullYear(), d.getMonth() + 1, 0) < first)
            return
        shownMonth = d.getMonth()
        shownYear = d.getFullYear()
    }
    function selectable(d) {
        const day = new Date(d.getFullYear(), d.getMonth(), d.getDate())
        const from = new Date(first.getFullYear(), first.getMonth(), first.getDate())
        return day >= from && day <= last
    }

    title: "Select payment due date"
    modal: true
    anchors.centerIn: Overlay.overlay
    standardButtons: Dialog.Cancel

    ColumnLayout {
        RowLayout {
            Layout.fillWidth: true
            ToolButton { text: "\u2039"; onClicked: dialog.shift(-1) }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                font.bold: true
            }
            ToolButton { text: "\u203a"; onClicked: dialog.shift(1) }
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
                required property var model
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: model.month === grid.month && dialog.selectable(model.date) ? 1 : 0.3
                text: model.day
            }
            onClicked: date => {
                if (date.getMonth() === grid.month && dialog.selectable(date)) {
                    dialog.picked(date)
                    dialog.close()
                }
            }
        }
    }
}
