import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Business Information": the logo (the owner may change it) and the six business fields.
ThemedDialog {
    id: dialog

    required property var screen
    readonly property var current: screen.businessDialog
    readonly property var labels: ["Business Name", "Phone Number", "Business Email",
        "Business Registration Number", "Tax ID / TIN"]
    readonly property var hints: [Qt.ImhNone, Qt.ImhDialableCharactersOnly, Qt.ImhEmailCharactersOnly,
        Qt.ImhNone, Qt.ImhNone]

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    closePolicy: Popup.NoAutoClose
    visible: current.open
    title: "Business Information"

    // Filled before it shows, so that what is typed at once stays.
    onAboutToShow: {
        const values = dialog.current.values;
        for (let i = 0; i < fields.count; ++i)
            fields.itemAt(i).text = values[i] || "";
        addressField.text = values[5] || "";
    }
    onOpened: fields.itemAt(0).forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 110
            Layout.preferredHeight: 110
            radius: 16
            color: "transparent"
            border.color: AppTheme.colors.outlineVariant
            clip: true
            Image {
                id: logo
                anchors.fill: parent
                anchors.margins: 4
                fillMode: Image.PreserveAspectFit
                source: dialog.screen.logoUrl.trim() !== "" ? dialog.screen.logoUrl : ""
                asynchronous: true
            }
            SettingsIcon {
                anchors.centerIn: parent
                width: 40
                height: 40
                visible: logo.status !== Image.Ready
                name: logo.status === Image.Error ? "business" : "add_photo"
                opacity: 0.7
            }
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.screen.canChangeLogo
            enabled: !dialog.screen.uploading
            text: dialog.screen.logoButtonText
            onClicked: dialog.screen.changeLogo()
            BusyIndicator {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                running: dialog.screen.uploading
                visible: running
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: !dialog.screen.canChangeLogo
            text: "Only the company owner can change the logo."
            opacity: 0.7
        }
        Repeater {
            id: fields
            model: dialog.labels.length
            LabeledTextField {
                required property int index
                Layout.fillWidth: true
                label: dialog.labels[index]
                inputMethodHints: dialog.hints[index]
            }
        }
        LabeledTextArea {
            id: addressField
            objectName: "businessAddressField"
            Layout.fillWidth: true
            label: "Business Address"
            lines: 2
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.screen.closeBusinessInformation()
        }
        Button {
            text: "Save"
            flat: true
            onClicked: {
                const values = [];
                for (let i = 0; i < fields.count; ++i)
                    values.push(fields.itemAt(i).text);
                values.push(addressField.text);
                dialog.screen.saveBusinessInformation(values);
            }
        }
    }
}
