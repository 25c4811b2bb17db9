import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The application root. Until the theme preferences are read it shows only a progress page,
// in the toolkit's default theme.
Page {
    id: root

    title: "Ostrel Business"

    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
