import QtQuick
import QtQuick.Controls
import Ostrel.App

// Stands in the content area for an entry whose screen is not part of the program yet: the
// entry's title on an empty page.
Item {
    id: page

    property string title
    property bool wide: false

    Label {
        objectName: "placeholderTitle"
        x: page.wide ? 30 : 20
        y: page.wide ? 30 : 20
        width: page.width - 2 * x
        text: page.title
        textFormat: Text.PlainText
        color: AppTheme.textColor
        font.pixelSize: 24
        font.bold: true
        elide: Text.ElideRight
    }
}
