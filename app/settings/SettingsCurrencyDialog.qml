import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// "Currency": the stored currency code.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.currencyDialog

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Currency"

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        codeBox.currentIndex = dialog.current.index;
    }
    onOpened: codeBox.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        FieldCaption { text: "Select Currency" }
        ComboBox {
            id: codeBox
            objectName: "currencyBox"
            Layout.fillWidth: true
            Accessible.name: "Select Currency"
            model: dialog.current.codes
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.closeCurrencySettings()
        }
        Button {
            text: "Save"
            flat: true
            onClicked: dialog.screen.saveCurrency(codeBox.currentText)
        }
    }
}
