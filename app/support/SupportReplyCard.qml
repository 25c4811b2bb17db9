import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// One reply of a conversation: the sender (and on the platform side the role) above the text.
Pane {
    id: card

    property string icon: "support_agent"
    property string senderName
    property string senderRole
    property string message

    Material.elevation: 1
    padding: 14

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SupportIcon { name: card.icon; size: 20; color: AppTheme.colors.primary }
            Label {
                Layout.fillWidth: card.senderRole.length === 0
                text: card.senderName
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: card.senderRole.length > 0
                text: card.senderRole
                textFormat: Text.PlainText
                font.pixelSize: 12
                opacity: 0.6
                elide: Text.ElideRight
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
