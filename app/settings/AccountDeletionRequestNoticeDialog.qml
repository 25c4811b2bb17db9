import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// A closing notice of the sequence ("No Admin Available", or the request scheduled): "OK"
// closes it.
AccountDeletionRequestDialog {
    id: dialog

    title: screen.notice.title || ""

    ColumnLayout {
        width: dialog.availableWidth

        Label {
            objectName: "noticeText"
            text: dialog.screen.notice.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "noticeOk"
            text: dialog.screen.texts.ok
            flat: true
            onClicked: dialog.screen.closeNotice()
        }
    }
}
