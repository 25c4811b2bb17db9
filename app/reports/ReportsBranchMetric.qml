import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// One figure of a branch card: a small icon, the label in grey above the bold value.
RowLayout {
    id: metric

    property string label
    property string value
    property string iconName
    property color valueColor: AppTheme.textColor

    spacing: 8
    ReportsIcon {
        Layout.alignment: Qt.AlignTop
        name: metric.iconName
        size: 18
        color: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.7)
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: metric.label
            textFormat: Text.PlainText
            color: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.7)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Label {
            objectName: "metricValue"
            Layout.fillWidth: true
            text: metric.value
            textFormat: Text.PlainText
            color: metric.valueColor
            font.pixelSize: 15
            font.bold: true
            elide: Text.ElideRight
        }
    }
}
