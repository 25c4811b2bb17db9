import QtQuick
import Ostrel.App

// The settings cards' icons, drawn with simple shapes: palette, business, print,
// currency_exchange, inventory, storage, support_agent, logout, info, delete_forever,
// backup, restore.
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
        case "palette":
            ctx.beginPath(); ctx.arc(12, 12, 9, 0, 2 * Math.PI); ctx.stroke();
            [[8, 9], [12, 7], [16, 9], [9, 14]].forEach(function (p) {
                ctx.beginPath(); ctx.arc(p[0], p[1], 1.5, 0, 2 * Math.PI); ctx.fill();
            });
            break;
        case "business":
            ctx.strokeRect(4, 4, 9, 16); ctx.strokeRect(13, 10, 7, 10);
            ctx.fillRect(6, 7, 2, 2); ctx.fillRect(9, 7, 2, 2);
            ctx.fillRect(6, 12, 2, 2); ctx.fillRect(9, 12, 2, 2);
            break;
        case "print":
            ctx.strokeRect(7, 3, 10, 5); ctx.strokeRect(3, 8, 18, 8); ctx.strokeRect(7, 13, 10, 8);
            break;
        case "currency_exchange":
            ctx.font = "bold 18px sans-serif"; ctx.textAlign = "center"; ctx.textBaseline = "middle";
            ctx.fillText("\u20A6", 12, 13);
            break;
        case "inventory":
            ctx.strokeRect(3, 4, 18, 5); ctx.strokeRect(5, 9, 14, 11); ctx.fillRect(10, 12, 4, 2);
            break;
        case "storage":
            [4, 10, 16].forEach(function (y) { ctx.strokeRect(3, y, 18, 4); ctx.fillRect(5, y + 1, 2, 2); });
            break;
        case "support_agent":
            ctx.beginPath(); ctx.arc(12, 12, 7, Math.PI, 0); ctx.stroke();
            ctx.fillRect(3, 11, 4, 6); ctx.fillRect(17, 11, 4, 6);
            ctx.beginPath(); ctx.arc(12, 12, 3, 0, 2 * Math.PI); ctx.fill();
            break;
        case "logout":
            ctx.beginPath(); ctx.moveTo(11, 4); ctx.lineTo(4, 4); ctx.lineTo(4, 20); ctx.lineTo(11, 20); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(9, 12); ctx.lineTo(20, 12); ctx.moveTo(16, 8); ctx.lineTo(20, 12); ctx.lineTo(16, 16); ctx.stroke();
            break;
        case "info":
            ctx.beginPath(); ctx.arc(12, 12, 9, 0, 2 * Math.PI); ctx.stroke();
            ctx.fillRect(11, 10, 2, 7); ctx.fillRect(11, 6.5, 2, 2);
            break;
        case "delete_forever":
            ctx.strokeRect(6, 7, 12, 14); ctx.beginPath(); ctx.moveTo(4, 6); ctx.lineTo(20, 6); ctx.moveTo(10, 3); ctx.lineTo(14, 3); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(9.5, 11); ctx.lineTo(14.5, 17); ctx.moveTo(14.5, 11); ctx.lineTo(9.5, 17); ctx.stroke();
            break;
        case "backup":
        case "restore":
            ctx.beginPath(); ctx.arc(12, 13, 7, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath();
            if (icon.name === "backup") { ctx.moveTo(12, 16); ctx.lineTo(12, 9); ctx.moveTo(9, 12); ctx.lineTo(12, 9); ctx.lineTo(15, 12); }
            else { ctx.moveTo(12, 9); ctx.lineTo(12, 13); ctx.lineTo(15, 15); }
            ctx.stroke();
            break;
        case "add_photo":
            ctx.strokeRect(3, 6, 15, 13); ctx.beginPath(); ctx.arc(10.5, 12.5, 3, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(20, 2); ctx.lineTo(20, 8); ctx.moveTo(17, 5); ctx.lineTo(23, 5); ctx.stroke();
            break;
        case "check":
            ctx.lineWidth = 3; ctx.beginPath(); ctx.moveTo(5, 12); ctx.lineTo(10, 17); ctx.lineTo(19, 7); ctx.stroke();
            break;
        }
    }
}
