import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The app bar of the support pages: an optional back arrow and the title.
Pane {
    id: bar

    property string title
    property bool showBack: true
    signal backRequested()

    padding: 8
    leftPadding: showBack ? 4 : 16
    Material.elevation: 2
    Material.background: AppTheme.colors.primary

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            objectName: "backButton"
            visible: bar.showBack
            Accessible.name: "Back"
            contentItem: SupportIcon { name: "arrow_back"; color: AppTheme.colors.onPrimary }
            onClicked: bar.backRequested()
        }
        Label {
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            verticalAlignment: Text.AlignVCenter
            text: bar.title
            font.pixelSize: 22
            font.bold: true
            elide: Text.ElideRight
            color: AppTheme.colors.onPrimary
        }
    }
}
