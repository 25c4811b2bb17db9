import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The choice of the active Admin who receives the company; nothing is preselected.
AccountDeletionRequestDialog {
    id: dialog

    property int chosen: -1

    title: screen.texts.transferTitle
    maximumWidth: 430

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 8

        Label {
            text: dialog.screen.texts.transferText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ListView {
            id: heirList
            objectName: "heirList"
            clip: true
            model: dialog.screen.heirs
            implicitHeight: Math.min(contentHeight, 320)
            Layout.fillWidth: true
            ScrollBar.vertical: ScrollBar {
                policy: heirList.contentHeight > heirList.height ? ScrollBar.AlwaysOn
                                                                  : ScrollBar.AlwaysOff
            }

            delegate: RadioDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "heir" + index
                width: ListView.view.width
                checked: dialog.chosen === index
                text: modelData.title
                onClicked: dialog.chosen = index
                contentItem: Column {
                    Label {
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        width: row.availableWidth - row.indicator.width - row.spacing
                    }
                    Label {
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        opacity: 0.75
                        elide: Text.ElideRight
                        width: row.availableWidth - row.indicator.width - row.spacing
                        visible: text !== ""
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "transferCancel"
            text: dialog.screen.texts.upperCancel
            flat: true
            onClicked: dialog.screen.chooseHeir(-1)
        }
        Button {
            objectName: "transferContinue"
            text: dialog.screen.texts.upperContinue
            flat: true
            enabled: dialog.chosen >= 0
            onClicked: dialog.screen.chooseHeir(dialog.chosen)
        }
    }
}
