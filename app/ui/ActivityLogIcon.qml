import QtQuick

// The activity log's outline icons, drawn with simple shapes (no icon font is installed).
// Names: history, restore, refresh, person, person_remove, phone, badge, email, security, store,
// notes.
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

    function circleArrow(ctx) {
        // An open circle with an arrow head at its start, as the history and restore icons.
        ctx.beginPath();
        ctx.arc(13, 12, 7.5, Math.PI * 0.95, Math.PI * 2.75, false);
        ctx.stroke();
        ctx.beginPath();
        ctx.moveTo(2, 11);
        ctx.lineTo(5.5, 14.5);
        ctx.lineTo(9, 11);
        ctx.closePath();
        ctx.fill();
    }

    function head(ctx, cx, cy, r) {
        ctx.beginPath();
        ctx.arc(cx, cy, r, 0, 2 * Math.PI);
        ctx.stroke();
    }

    function shoulders(ctx, left, right, top, bottom) {
        ctx.beginPath();
        ctx.moveTo(left, bottom);
        ctx.lineTo(left, top + 3);
        ctx.quadraticCurveTo(left, top, (left + right) / 2, top);
        ctx.quadraticCurveTo(right, top, right, top + 3);
        ctx.lineTo(right, bottom);
        ctx.closePath();
        ctx.stroke();
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.lineWidth = 1.8;
        switch (icon.name) {
        case "history":
            icon.circleArrow(ctx);
            ctx.beginPath();
            ctx.moveTo(13, 8);
            ctx.lineTo(13, 12.5);
            ctx.lineTo(16, 14.5);
            ctx.stroke();
            break;
        case "restore":
            icon.circleArrow(ctx);
            ctx.beginPath();
            ctx.arc(13, 12, 1.8, 0, 2 * Math.PI);
            ctx.fill();
            break;
        case "refresh":
            ctx.beginPath();
            ctx.arc(12, 12, 7.5, Math.PI * 1.8, Math.PI * 3.55, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(20.5, 3.5);
            ctx.lineTo(20.5, 9.5);
            ctx.lineTo(14.5, 9.5);
            ctx.closePath();
            ctx.fill();
            break;
        case "person":
            icon.head(ctx, 12, 7.5, 3.5);
            icon.shoulders(ctx, 5, 19, 14, 20);
            break;
        case "person_remove":
            icon.head(ctx, 9, 7.5, 3.5);
            icon.shoulders(ctx, 2.5, 15.5, 14, 20);
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.moveTo(17, 10);
            ctx.lineTo(22, 10);
            ctx.stroke();
            break;
        case "phone":
            ctx.beginPath();
            ctx.moveTo(8.5, 2.5);
            ctx.lineTo(15.5, 2.5);
            ctx.quadraticCurveTo(17, 2.5, 17, 4);
            ctx.lineTo(17, 20);
            ctx.quadraticCurveTo(17, 21.5, 15.5, 21.5);
            ctx.lineTo(8.5, 21.5);
            ctx.quadraticCurveTo(7, 21.5, 7, 20);
            ctx.lineTo(7, 4);
            ctx.quadraticCurveTo(7, 2.5, 8.5, 2.5);
            ctx.stroke();
            ctx.fillRect(10.5, 18.2, 3, 1.6);
            break;
        case "badge":
            ctx.strokeRect(3, 7, 18, 13);
            ctx.strokeRect(10, 3.5, 4, 4);
            icon.head(ctx, 8.5, 12.5, 1.8);
            ctx.beginPath();
            ctx.moveTo(5.5, 17.5);
            ctx.quadraticCurveTo(8.5, 14.5, 11.5, 17.5);
            ctx.stroke();
            ctx.fillRect(14, 11.5, 5, 1.6);
            ctx.fillRect(14, 15, 4, 1.6);
            break;
        case "email":
            ctx.strokeRect(3, 5.5, 18, 13);
            ctx.beginPath();
            ctx.moveTo(3.5, 6.5);
            ctx.lineTo(12, 12.5);
            ctx.lineTo(20.5, 6.5);
            ctx.stroke();
            break;
        case "security":
            ctx.beginPath();
            ctx.moveTo(12, 2.5);
            ctx.lineTo(19.5, 5.5);
            ctx.lineTo(19.5, 11);
            ctx.quadraticCurveTo(19.5, 18, 12, 21.5);
            ctx.quadraticCurveTo(4.5, 18, 4.5, 11);
            ctx.lineTo(4.5, 5.5);
            ctx.closePath();
            ctx.stroke();
            break;
        case "store":
            ctx.beginPath();
            ctx.moveTo(4.5, 4);
            ctx.lineTo(19.5, 4);
            ctx.lineTo(21, 9.5);
            ctx.lineTo(3, 9.5);
            ctx.closePath();
            ctx.stroke();
            ctx.strokeRect(5, 9.5, 14, 10.5);
            ctx.strokeRect(8, 13, 4, 7);
            break;
        case "notes":
            ctx.strokeRect(4, 3.5, 16, 17);
            ctx.fillRect(7, 8, 10, 1.6);
            ctx.fillRect(7, 11.5, 10, 1.6);
            ctx.fillRect(7, 15, 6, 1.6);
            break;
        }
    }
}
