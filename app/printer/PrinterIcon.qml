import QtQuick
import Ostrel.App

// The printer page's icons, drawn with simple shapes: bluetooth, bluetooth_connected, print,
// delete, search, arrow_back.
Canvas {
    id: icon

    property string name
    property color color: AppTheme.colors.onSurface

    implicitWidth: 24
    implicitHeight: 24
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()

    function rune(ctx) {
        ctx.beginPath();
        ctx.moveTo(7, 7); ctx.lineTo(17, 16); ctx.lineTo(12, 20); ctx.lineTo(12, 4);
        ctx.lineTo(17, 8); ctx.lineTo(7, 17);
        ctx.stroke();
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
        case "bluetooth":
            rune(ctx);
            break;
        case "bluetooth_connected":
            rune(ctx);
            ctx.beginPath(); ctx.arc(3.5, 12, 1.4, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.arc(20.5, 12, 1.4, 0, 2 * Math.PI); ctx.fill();
            break;
        case "print":
            ctx.strokeRect(7, 3, 10, 5);
            ctx.beginPath();
            ctx.moveTo(7, 17); ctx.lineTo(4, 17); ctx.lineTo(4, 8); ctx.lineTo(20, 8);
            ctx.lineTo(20, 17); ctx.lineTo(17, 17);
            ctx.stroke();
            ctx.strokeRect(7, 13, 10, 8);
            ctx.beginPath(); ctx.arc(17, 11, 1, 0, 2 * Math.PI); ctx.fill();
            break;
        case "delete":
            ctx.beginPath();
            ctx.moveTo(4, 6); ctx.lineTo(20, 6);
            ctx.moveTo(9, 6); ctx.lineTo(9, 3.5); ctx.lineTo(15, 3.5); ctx.lineTo(15, 6);
            ctx.moveTo(6, 6); ctx.lineTo(7, 20); ctx.lineTo(17, 20); ctx.lineTo(18, 6);
            ctx.moveTo(10, 10); ctx.lineTo(10, 16); ctx.moveTo(14, 10); ctx.lineTo(14, 16);
            ctx.stroke();
            break;
        case "search":
            ctx.beginPath(); ctx.arc(10, 10, 6, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(14.5, 14.5); ctx.lineTo(20, 20); ctx.stroke();
            break;
        case "arrow_back":
            ctx.beginPath();
            ctx.moveTo(20, 12); ctx.lineTo(4, 12);
            ctx.moveTo(10, 6); ctx.lineTo(4, 12); ctx.lineTo(10, 18);
            ctx.stroke();
            break;
        }
    }
}
