import QtQuick
import Ostrel.App

// A banknote ("payments") and a plus ("add"), drawn with simple shapes like DashboardIcon.
Canvas {
    id: icon

    property string name: "payments"
    property color color: "white"
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        if (icon.name === "add") {
            ctx.fillRect(10.8, 4, 2.4, 16);
            ctx.fillRect(4, 10.8, 16, 2.4);
            return;
        }
        // Two notes, the back one offset, with the front one's centre coin.
        ctx.lineWidth = 1.8;
        ctx.strokeRect(5, 4.5, 17, 10.5);
        ctx.fillRect(2, 8, 17, 11);
        ctx.globalCompositeOperation = "destination-out";
        ctx.beginPath();
        ctx.arc(10.5, 13.5, 2.6, 0, 2 * Math.PI);
        ctx.fill();
        ctx.fillRect(4, 12.6, 1.8, 1.8);
        ctx.fillRect(15.2, 12.6, 1.8, 1.8);
        ctx.globalCompositeOperation = "source-over";
    }
}
