import QtQuick
import QtQuick.Controls.Material

// The round person avatar of a credit customer.
Rectangle {
    id: avatar

    property real size: 44

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Material.accent

    // Head and shoulders, drawn (no icon font is installed).
    Canvas {
        anchors.centerIn: parent
        width: avatar.size * 0.55
        height: width
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.scale(width / 24, height / 24);
            ctx.fillStyle = "white";
            ctx.beginPath();
            ctx.arc(12, 7.5, 5, 0, 2 * Math.PI);
            ctx.fill();
            ctx.beginPath();
            ctx.moveTo(2, 23);
            ctx.quadraticCurveTo(2, 14, 12, 14);
            ctx.quadraticCurveTo(22, 14, 22, 23);
            ctx.closePath();
            ctx.fill();
        }
    }
}
