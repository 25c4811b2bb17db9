import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One figure of the credit overview: the value in bold above its label.
ColumnLayout {
    id: item

    property string label
    property string value
    property color textColor: "white"

    spacing: 2

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: item.value
        color: item.textColor
        font.bold: true
        font.pixelSize: 16
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: item.label
        color: item.textColor
        opacity: 0.85
    }
}
