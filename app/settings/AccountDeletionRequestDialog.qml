import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The frame of the request's dialogs: modal, centred, not closed by a click outside it.
ThemedDialog {
    id: dialog

    required property AccountDeletionRequestScreen screen
    property int maximumWidth: 480

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(maximumWidth, (Overlay.overlay ? Overlay.overlay.width : maximumWidth) - 32)
    closePolicy: Popup.NoAutoClose
}
