import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// One detail of a record: icon, the label in semi-bold with ": ", and the stored value.
RowLayout {
    id: row

    property string label
    property string value
    property string icon

    spacing: 8

    ActivityLogIcon {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        name: row.icon
        size: 16
        color: AppTheme.colors.onSurfaceVariant
    }
    Label {
        Layout.alignment: Qt.AlignTop
        text: row.label + ": "
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
    }
    Label {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: row.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
    }
}
