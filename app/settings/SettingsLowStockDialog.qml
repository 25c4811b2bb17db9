import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// "Low Stock Settings": the default low-stock limit, a whole number of 0 or more.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.lowStockDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Low Stock Settings"

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        limitField.text = dialog.current.text;
    }
    onOpened: limitField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        LabeledTextField {
            id: limitField
            objectName: "limitField"
            Layout.fillWidth: true
            label: "Default Low Stock Limit"
            hint: "Example: 5"
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.closeLowStockSettings()
        }
        Button {
            text: "Save"
            flat: true
            onClicked: dialog.screen.saveLowStockLimit(limitField.text)
        }
    }
}
