import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// Picks the expected return: a day of the offered range, then the hour and minute.
ThemedDialog {
    id: dialog

    required property var screen
    property date chosen: new Date()

    objectName: "returnTimeDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(380, (parent ? parent.width : 400) - 32)
    visible: screen.pickerOpen
    title: "Expected return"
    onClosed: screen.cancelReturnTimePicker()

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        chosen = screen.pickerDate;
        grid.month = chosen.getMonth();
        grid.year = chosen.getFullYear();
        hour.value = screen.pickerHour;
        minute.value = screen.pickerMinute;
    }
    onOpened: hour.forceActiveFocus()

    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth()
            && a.getDate() === b.getDate();
    }
    function shiftMonth(step) {
        let m = grid.month + step, y = grid.year;
        if (m < 0) { m = 11; --y; }
        if (m > 11) { m = 0; ++y; }
        grid.month = m;
        grid.year = y;
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            ToolButton { text: "<"; onClicked: dialog.shiftMonth(-1) }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                text: Qt.locale().standaloneMonthName(grid.month) + " " + grid.year
            }
            ToolButton { text: ">"; onClicked: dialog.shiftMonth(1) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
        }
        MonthGrid {
            id: grid
            Layout.fillWidth: true
            delegate: Label {
                required property var model
                readonly property bool offered: model.date >= dialog.screen.pickerMinimumDate
                                                && model.date <= dialog.screen.pickerMaximumDate
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: model.day
                opacity: model.month === grid.month && offered ? 1 : 0.3
                font.bold: dialog.sameDay(model.date, dialog.chosen)
                color: dialog.sameDay(model.date, dialog.chosen) ? AppTheme.colors.primary
                                                                 : Material.foreground
            }
            onClicked: date => {
                if (date >= dialog.screen.pickerMinimumDate && date <= dialog.screen.pickerMaximumDate)
                    dialog.chosen = date;
            }
        }
        // The time boxes give up width before they would leave a narrow dialog.
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            SpinBox {
                id: hour
                objectName: "hourBox"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                from: 0
                to: 23
                editable: true
                Accessible.name: "Hour"
            }
            Label { text: ":" }
            SpinBox {
                id: minute
                objectName: "minuteBox"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                from: 0
                to: 59
                editable: true
                Accessible.name: "Minute"
            }
            Item { Layout.fillWidth: true }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            text: "OK"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: screen.confirmReturnTime(chosen, hour.value, minute.value)
}
