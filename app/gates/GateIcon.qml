import QtQuick

// The few Material symbols the gate pages use, drawn on a 24-unit grid (no icon font is
// installed): "delete_forever", "restore", "check_circle" and "error".
Canvas {
    id: icon

    property string name
    property color color: "black"
    // The colour of the marks cut into the filled symbols.
    property color markColor: "white"

    implicitWidth: 24
    implicitHeight: 24

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onMarkColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (icon.name) {
        case "delete_forever":
            // Lid with its handle, then the can with a cross cut into it.
            ctx.fillRect(5, 4, 14, 2);
            ctx.fillRect(9.5, 2.5, 5, 2);
            ctx.beginPath();
            ctx.moveTo(6, 7.5);
            ctx.lineTo(18, 7.5);
            ctx.lineTo(17, 20);
            ctx.quadraticCurveTo(16.9, 21.5, 15.5, 21.5);
            ctx.lineTo(8.5, 21.5);
            ctx.quadraticCurveTo(7.1, 21.5, 7, 20);
            ctx.closePath();
            ctx.fill();
            ctx.strokeStyle = icon.markColor;
            ctx.lineWidth = 1.6;
            ctx.beginPath();
            ctx.moveTo(9.5, 11);
            ctx.lineTo(14.5, 17);
            ctx.moveTo(14.5, 11);
            ctx.lineTo(9.5, 17);
            ctx.stroke();
            break;
        case "restore":
            // An arc turning back to its start with an arrow head, and the hands of a clock.
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.arc(13, 12, 8, Math.PI * 0.95, Math.PI * 2.75, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(1.5, 11);
            ctx.lineTo(5, 15.5);
            ctx.lineTo(8.5, 11);
            ctx.closePath();
            ctx.fill();
            ctx.beginPath();
            ctx.moveTo(13, 8);
            ctx.lineTo(13, 12.5);
            ctx.lineTo(16.5, 14.5);
            ctx.stroke();
            break;
        case "check_circle":
            ctx.beginPath();
            ctx.arc(12, 12, 10, 0, Math.PI * 2);
            ctx.fill();
            ctx.strokeStyle = icon.markColor;
            ctx.lineWidth = 2.2;
            ctx.beginPath();
            ctx.moveTo(7.5, 12.5);
            ctx.lineTo(10.5, 15.5);
            ctx.lineTo(16.5, 9);
            ctx.stroke();
            break;
        case "error":
            ctx.beginPath();
            ctx.arc(12, 12, 10, 0, Math.PI * 2);
            ctx.fill();
            ctx.fillStyle = icon.markColor;
            ctx.fillRect(11, 6.5, 2, 7);
            ctx.fillRect(11, 15.5, 2, 2);
            break;
        }
    }
}
