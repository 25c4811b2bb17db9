import QtQuick
import QtQuick.Controls
import Ostrel.App

// A card holding one line of text (an empty section).
Rectangle {
    id: card

    property string text

    implicitHeight: note.implicitHeight + 32
    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    Label {
        id: note
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 32
        text: card.text
        textFormat: Text.PlainText
        color: Qt.rgba(AppTheme.textColor.r, AppTheme.textColor.g, AppTheme.textColor.b, 0.8)
        wrapMode: Text.Wrap
    }
}
