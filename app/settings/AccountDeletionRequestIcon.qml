import QtQuick

// The request's icons, drawn with simple shapes: warning, swap_horiz, delete, visibility and
// visibility_off.
Canvas {
    id: icon

    property string name
    property color color: "black"
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()

    function arrow(ctx, y, fromX, toX) {
        const dir = toX > fromX ? 1 : -1;
        ctx.beginPath();
        ctx.moveTo(fromX, y);
        ctx.lineTo(toX, y);
        ctx.moveTo(toX - dir * 3.5, y - 3.5);
        ctx.lineTo(toX, y);
        ctx.lineTo(toX - dir * 3.5, y + 3.5);
        ctx.stroke();
    }

    function eye(ctx) {
        ctx.beginPath();
        ctx.moveTo(2, 12);
        ctx.quadraticCurveTo(12, 2, 22, 12);
        ctx.quadraticCurveTo(12, 22, 2, 12);
        ctx.closePath();
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(12, 12, 3.2, 0, 2 * Math.PI);
        ctx.fill();
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.lineWidth = 2;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (icon.name) {
        case "warning":
            ctx.beginPath();
            ctx.moveTo(12, 2.5);
            ctx.lineTo(22.5, 21);
            ctx.lineTo(1.5, 21);
            ctx.closePath();
            ctx.fill();
            ctx.globalCompositeOperation = "destination-out";
            ctx.fillRect(11, 9, 2, 6.5);
            ctx.fillRect(11, 17, 2, 2);
            ctx.globalCompositeOperation = "source-over";
            break;
        case "swap_horiz":
            arrow(ctx, 8, 4, 20);
            arrow(ctx, 16, 20, 4);
            break;
        case "delete":
            ctx.fillRect(5, 5, 14, 2);
            ctx.fillRect(9.5, 3, 5, 2);
            ctx.beginPath();
            ctx.moveTo(6.5, 8.5);
            ctx.lineTo(17.5, 8.5);
            ctx.lineTo(16.5, 21);
            ctx.lineTo(7.5, 21);
            ctx.closePath();
            ctx.fill();
            break;
        case "visibility":
            eye(ctx);
            break;
        case "visibility_off":
            eye(ctx);
            ctx.beginPath();
            ctx.moveTo(3.5, 3.5);
            ctx.lineTo(20.5, 20.5);
            ctx.stroke();
            break;
        }
    }
}
