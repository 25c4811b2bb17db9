import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label on the left and its value on the right; `bold` makes the value heavier and, with
// `large`, bigger (the details screen's rows).
RowLayout {
    id: row

    property string label
    property string value
    property bool bold: false
    property bool large: false

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.label
        font.bold: row.large && row.bold
        opacity: row.bold ? 1 : 0.8
        elide: Text.ElideRight
    }
    Label {
        text: row.value
        font.bold: row.bold
        font.pixelSize: row.large && row.bold ? 18 : 14
    }
}
