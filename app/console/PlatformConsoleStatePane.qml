import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// What a console list shows instead of its records: progress, the error with "Try Again", or
// the empty text. `screen` is one of the console's list screens.
Item {
    id: pane

    property var screen
    property string emptyIcon: "store"
    signal retry()

    readonly property bool showing: !!screen && (screen.loading || screen.hasError || screen.count === 0)

    BusyIndicator {
        anchors.centerIn: parent
        running: !!pane.screen && pane.screen.loading
        visible: running
    }

    ColumnLayout {
        objectName: "errorState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        visible: !!pane.screen && !pane.screen.loading && pane.screen.hasError
        spacing: 12
        PlatformConsoleIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: 48
            color: AppTheme.colors.error
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: pane.screen ? pane.screen.errorHeading : ""
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: pane.screen ? pane.screen.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            text: pane.screen ? pane.screen.retryLabel : ""
            onClicked: pane.retry()
        }
    }

    ColumnLayout {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: !!pane.screen && !pane.screen.loading && !pane.screen.hasError && pane.screen.count === 0
        spacing: 12
        PlatformConsoleIcon {
            Layout.alignment: Qt.AlignHCenter
            name: pane.emptyIcon
            size: 48
            color: AppTheme.colors.outline
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: pane.screen ? pane.screen.emptyText : ""
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
}
