import QtQuick
import Ostrel.App

// The offline notice above the gate chain. Takes no room while the program is online; the root
// gives it the full width of its page.
Item {
    id: banner

    // Space the window keeps clear at its top (none on the desktop).
    property real topInset: 0

    readonly property bool online: status.isOnline

    visible: !online
    implicitWidth: online ? 0 : content.implicitWidth + 32
    implicitHeight: online ? 0 : content.height + 16 + topInset

    ConnectivityStatus {
        id: status
    }

    Rectangle {
        anchors.fill: parent
        color: "#ef6c00" // Material Design orange, shade 800
        visible: !banner.online

        Row {
            id: content

            readonly property real maxTextWidth: Math.max(0, banner.width - 32 - icon.width - spacing)

            x: Math.max(16, (banner.width - width) / 2)
            y: 8 + banner.topInset
            spacing: 8

            // Cloud with a slash through it: the cloud_off symbol (no icon font is installed).
            Canvas {
                id: icon

                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter

                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.scale(width / 24, height / 24);
                    ctx.fillStyle = "white";
                    ctx.beginPath();
                    ctx.moveTo(19, 14.5);
                    ctx.arc(13, 10.5, 6.5, 0, 2 * Math.PI);
                    ctx.moveTo(11, 14.5);
                    ctx.arc(6.5, 14.5, 4.5, 0, 2 * Math.PI);
                    ctx.moveTo(23, 14.5);
                    ctx.arc(18.5, 14.5, 4.5, 0, 2 * Math.PI);
                    ctx.fill();
                    ctx.fillRect(6.5, 12, 12, 7);
                    // Cut a gap along the slash, then draw the slash inside it.
                    ctx.globalCompositeOperation = "destination-out";
                    ctx.lineWidth = 4.5;
                    ctx.beginPath();
                    ctx.moveTo(2, 3);
                    ctx.lineTo(22, 23);
                    ctx.stroke();
                    ctx.globalCompositeOperation = "source-over";
                    ctx.strokeStyle = "white";
                    ctx.lineWidth = 2;
                    ctx.lineCap = "round";
                    ctx.beginPath();
                    ctx.moveTo(3, 4);
                    ctx.lineTo(21, 22);
                    ctx.stroke();
                }
            }

            Text {
                id: label

                width: Math.min(implicitWidth, content.maxTextWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: "No network connection. Offline mode is active."
                textFormat: Text.PlainText
                color: "white"
                font.weight: Font.DemiBold
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
