import QtQuick

// A Material Design icon by name, drawn with simple shapes (no icon font is installed).
// Names: dashboard, people, inventory_2, receipt_long, receipt, account_balance_wallet,
// money_off, bar_chart, history, manage_accounts, store, settings, admin_panel_settings,
// logout, chevron_right, menu, trending_up, warning.
Canvas {
    id: icon

    property string name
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

    function person(ctx, cx, cy, r, bodyWidth, bottom) {
        ctx.beginPath();
        ctx.arc(cx, cy, r, 0, 2 * Math.PI);
        ctx.fill();
        const top = cy + r + 1.5;
        ctx.beginPath();
        ctx.moveTo(cx - bodyWidth / 2, bottom);
        ctx.lineTo(cx - bodyWidth / 2, top + 3);
        ctx.quadraticCurveTo(cx - bodyWidth / 2, top, cx, top);
        ctx.quadraticCurveTo(cx + bodyWidth / 2, top, cx + bodyWidth / 2, top + 3);
        ctx.lineTo(cx + bodyWidth / 2, bottom);
        ctx.closePath();
        ctx.fill();
    }

    function gear(ctx, cx, cy, outer, inner, hole) {
        ctx.beginPath();
        // Eight teeth: each tooth and each gap spans two of the 32 corners.
        for (let i = 0; i < 32; ++i) {
            const a = (i + 0.5) * Math.PI / 16;
            const r = (Math.floor((i + 1) / 2) % 2 === 0) ? outer : inner;
            ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
        }
        ctx.closePath();
        ctx.fill();
        ctx.globalCompositeOperation = "destination-out";
        ctx.beginPath();
        ctx.arc(cx, cy, hole, 0, 2 * Math.PI);
        ctx.fill();
        ctx.globalCompositeOperation = "source-over";
    }

    function paper(ctx, x, y, w, h, lines) {
        ctx.lineWidth = 1.8;
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(x + w, y);
        ctx.lineTo(x + w, y + h);
        // A torn bottom edge.
        const teeth = 4;
        for (let i = teeth * 2 - 1; i >= 0; --i)
            ctx.lineTo(x + w * i / (teeth * 2), y + h + (i % 2 === 0 ? 0 : -1.6));
        ctx.closePath();
        ctx.stroke();
        for (let i = 0; i < lines; ++i)
            ctx.fillRect(x + 3, y + 4 + i * 4, w - 6, 1.8);
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (icon.name) {
        case "dashboard":
            ctx.fillRect(3, 3, 8, 10);
            ctx.fillRect(13, 3, 8, 6);
            ctx.fillRect(13, 11, 8, 10);
            ctx.fillRect(3, 15, 8, 6);
            break;
        case "people":
            icon.person(ctx, 16.5, 8, 2.8, 8, 19);
            ctx.globalCompositeOperation = "destination-out";
            ctx.beginPath();
            ctx.arc(9, 8, 4.6, 0, 2 * Math.PI);
            ctx.fill();
            ctx.fillRect(1, 11.5, 15.5, 9);
            ctx.globalCompositeOperation = "source-over";
            icon.person(ctx, 9, 8, 3.2, 14, 19);
            break;
        case "manage_accounts":
            icon.person(ctx, 9.5, 7.5, 3.6, 14, 20);
            icon.gear(ctx, 18, 17, 4.6, 3.4, 1.5);
            break;
        case "inventory_2":
            ctx.fillRect(3, 3, 18, 5);
            ctx.fillRect(4, 9.5, 16, 11.5);
            ctx.globalCompositeOperation = "destination-out";
            ctx.fillRect(9, 12, 6, 2);
            ctx.globalCompositeOperation = "source-over";
            break;
        case "receipt_long":
            icon.paper(ctx, 5, 2.5, 14, 19, 4);
            break;
        case "receipt":
            icon.paper(ctx, 5, 4, 14, 16, 3);
            break;
        case "account_balance_wallet":
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.moveTo(19, 8);
            ctx.lineTo(19, 5.5);
            ctx.lineTo(4.5, 5.5);
            ctx.lineTo(4.5, 19.5);
            ctx.lineTo(19, 19.5);
            ctx.lineTo(19, 17);
            ctx.stroke();
            ctx.fillRect(11, 8, 10.5, 9);
            ctx.globalCompositeOperation = "destination-out";
            ctx.beginPath();
            ctx.arc(15.5, 12.5, 1.6, 0, 2 * Math.PI);
            ctx.fill();
            ctx.globalCompositeOperation = "source-over";
            break;
        case "money_off":
            ctx.font = "bold 19px sans-serif";
            ctx.textAlign = "center";
            ctx.textBaseline = "middle";
            ctx.fillText("$", 12, 12.5);
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.moveTo(4, 4);
            ctx.lineTo(20, 20);
            ctx.stroke();
            break;
        case "bar_chart":
            ctx.fillRect(5, 10, 3, 9);
            ctx.fillRect(10.5, 5, 3, 14);
            ctx.fillRect(16, 13, 3, 6);
            break;
        case "history":
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.arc(13, 12, 7.5, Math.PI * 0.95, Math.PI * 2.75, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(2, 11);
            ctx.lineTo(5.5, 14.5);
            ctx.lineTo(9, 11);
            ctx.closePath();
            ctx.fill();
            ctx.beginPath();
            ctx.moveTo(13, 8);
            ctx.lineTo(13, 12.5);
            ctx.lineTo(16, 14.5);
            ctx.stroke();
            break;
        case "store":
            ctx.fillRect(4, 3.5, 16, 2.5);
            ctx.beginPath();
            ctx.moveTo(4, 7);
            ctx.lineTo(20, 7);
            ctx.lineTo(21, 11);
            ctx.lineTo(3, 11);
            ctx.closePath();
            ctx.fill();
            ctx.fillRect(5, 12, 2, 8);
            ctx.fillRect(17, 12, 2, 8);
            ctx.fillRect(5, 18, 14, 2);
            ctx.fillRect(8.5, 12, 5.5, 4);
            break;
        case "settings":
            icon.gear(ctx, 12, 12, 9.5, 7, 3);
            break;
        case "admin_panel_settings":
            ctx.beginPath();
            ctx.moveTo(12, 2);
            ctx.lineTo(20, 5);
            ctx.lineTo(20, 11);
            ctx.quadraticCurveTo(20, 18, 12, 22);
            ctx.quadraticCurveTo(4, 18, 4, 11);
            ctx.lineTo(4, 5);
            ctx.closePath();
            ctx.fill();
            ctx.globalCompositeOperation = "destination-out";
            ctx.beginPath();
            ctx.arc(12, 9.5, 2.4, 0, 2 * Math.PI);
            ctx.fill();
            ctx.beginPath();
            ctx.moveTo(7.5, 17);
            ctx.quadraticCurveTo(12, 11.5, 16.5, 17);
            ctx.quadraticCurveTo(12, 19.5, 7.5, 17);
            ctx.fill();
            ctx.globalCompositeOperation = "source-over";
            break;
        case "logout":
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.moveTo(11, 4);
            ctx.lineTo(5, 4);
            ctx.lineTo(5, 20);
            ctx.lineTo(11, 20);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(9.5, 12);
            ctx.lineTo(20, 12);
            ctx.moveTo(16, 8);
            ctx.lineTo(20, 12);
            ctx.lineTo(16, 16);
            ctx.stroke();
            break;
        case "chevron_right":
            ctx.lineWidth = 2.2;
            ctx.beginPath();
            ctx.moveTo(9.5, 6);
            ctx.lineTo(15.5, 12);
            ctx.lineTo(9.5, 18);
            ctx.stroke();
            break;
        case "menu":
            ctx.fillRect(3, 6, 18, 2);
            ctx.fillRect(3, 11, 18, 2);
            ctx.fillRect(3, 16, 18, 2);
            break;
        case "trending_up":
            ctx.lineWidth = 2.2;
            ctx.beginPath();
            ctx.moveTo(3, 17.5);
            ctx.lineTo(9, 11.5);
            ctx.lineTo(13, 15.5);
            ctx.lineTo(20, 8.5);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(15, 6.5);
            ctx.lineTo(22, 6.5);
            ctx.lineTo(22, 13.5);
            ctx.closePath();
            ctx.fill();
            break;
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
        }
    }
}
