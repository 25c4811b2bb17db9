import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// A section heading of the reports page.
Label {
    Layout.fillWidth: true
    Layout.topMargin: 12
    color: AppTheme.textColor
    font.pixelSize: 20
    font.bold: true
    elide: Text.ElideRight
}
