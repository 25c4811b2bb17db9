import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// The name above a drop-down or a read-only box, always in sight, in the field names' colour.
Label {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.pixelSize: 12
    color: AppTheme.colors.onSurfaceVariant
}
