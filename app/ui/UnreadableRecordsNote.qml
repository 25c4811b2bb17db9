import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The strip under a list page's title bar that says how many stored records its read left
// out; hidden while there are none. It blocks nothing: the rest of the list shows below it.
Pane {
    id: note

    // The screen's note ("N records could not be read."), empty for none.
    property string text

    objectName: "unreadableRecordsNote"
    visible: text.length > 0
    Layout.fillWidth: true
    padding: 10
    Material.elevation: 0
    Material.background: AppTheme.colors.errorContainer
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        anchors.fill: parent
        spacing: 8
        DashboardIcon {
            name: "warning"
            color: AppTheme.colors.onErrorContainer
            size: 20
        }
        Label {
            objectName: "unreadableRecordsNoteText"
            Layout.fillWidth: true
            text: note.text
            wrapMode: Text.Wrap
            color: AppTheme.colors.onErrorContainer
        }
    }
}
