import QtQuick

// The support screens' icons, drawn with simple shapes (no icon font is installed).
// Names: support_agent, inbox, sync, check_circle, pending_actions, chat, send, add, business,
// person, arrow_back.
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
        case "support_agent":
            // A head with a headset.
            ctx.beginPath(); ctx.arc(12, 11, 5, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.arc(12, 11, 8, Math.PI, 2 * Math.PI); ctx.stroke();
            ctx.fillRect(3, 10, 3, 5); ctx.fillRect(18, 10, 3, 5);
            ctx.beginPath(); ctx.moveTo(19.5, 15); ctx.quadraticCurveTo(19.5, 19, 14, 19); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(5, 23); ctx.quadraticCurveTo(12, 15, 19, 23); ctx.fill();
            break;
        case "inbox":
            ctx.beginPath();
            ctx.moveTo(4, 4); ctx.lineTo(20, 4); ctx.lineTo(20, 20); ctx.lineTo(4, 20); ctx.closePath();
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(4, 14); ctx.lineTo(9, 14); ctx.lineTo(10, 16.5); ctx.lineTo(14, 16.5);
            ctx.lineTo(15, 14); ctx.lineTo(20, 14);
            ctx.stroke();
            break;
        case "sync":
            ctx.beginPath(); ctx.arc(12, 12, 7, Math.PI * 1.1, Math.PI * 1.9); ctx.stroke();
            ctx.beginPath(); ctx.arc(12, 12, 7, Math.PI * 0.1, Math.PI * 0.9); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(18.5, 5); ctx.lineTo(18.8, 9.5); ctx.lineTo(14.5, 9); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(5.5, 19); ctx.lineTo(5.2, 14.5); ctx.lineTo(9.5, 15); ctx.stroke();
            break;
        case "check_circle":
            ctx.beginPath(); ctx.arc(12, 12, 9, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(7.5, 12.5); ctx.lineTo(10.5, 15.5); ctx.lineTo(16.5, 9); ctx.stroke();
            break;
        case "pending_actions":
            ctx.beginPath(); ctx.rect(5, 4, 12, 16); ctx.stroke();
            ctx.fillRect(8, 8, 6, 1.8); ctx.fillRect(8, 12, 4, 1.8);
            ctx.beginPath(); ctx.arc(17, 17, 4.5, 0, 2 * Math.PI); ctx.fill();
            ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.9); ctx.lineWidth = 1.3;
            ctx.beginPath(); ctx.moveTo(17, 14.5); ctx.lineTo(17, 17); ctx.lineTo(18.8, 18); ctx.stroke();
            break;
        case "chat":
            ctx.beginPath();
            ctx.moveTo(4, 5); ctx.lineTo(20, 5); ctx.lineTo(20, 16); ctx.lineTo(9, 16);
            ctx.lineTo(5, 20); ctx.lineTo(5, 16); ctx.lineTo(4, 16); ctx.closePath();
            ctx.stroke();
            ctx.fillRect(8, 9, 8, 1.6); ctx.fillRect(8, 12, 5, 1.6);
            break;
        case "send":
            ctx.beginPath();
            ctx.moveTo(3, 4); ctx.lineTo(21, 12); ctx.lineTo(3, 20); ctx.lineTo(5, 12.8);
            ctx.lineTo(12, 12); ctx.lineTo(5, 11.2); ctx.closePath();
            ctx.fill();
            break;
        case "add":
            ctx.lineWidth = 2.4;
            ctx.beginPath(); ctx.moveTo(12, 5); ctx.lineTo(12, 19); ctx.moveTo(5, 12); ctx.lineTo(19, 12); ctx.stroke();
            break;
        case "business":
            ctx.beginPath(); ctx.rect(4, 4, 9, 16); ctx.rect(13, 9, 7, 11); ctx.stroke();
            ctx.fillRect(6.5, 7, 2, 2); ctx.fillRect(6.5, 11, 2, 2); ctx.fillRect(6.5, 15, 2, 2);
            ctx.fillRect(15.5, 12, 2, 2); ctx.fillRect(15.5, 16, 2, 2);
            break;
        case "person":
            ctx.beginPath(); ctx.arc(12, 8, 4, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.moveTo(4, 21); ctx.quadraticCurveTo(4, 14, 12, 14);
            ctx.quadraticCurveTo(20, 14, 20, 21); ctx.closePath(); ctx.fill();
            break;
        case "arrow_back":
            ctx.beginPath(); ctx.moveTo(20, 12); ctx.lineTo(5, 12); ctx.moveTo(11, 6); ctx.lineTo(5, 12);
            ctx.lineTo(11, 18); ctx.stroke();
            break;
        }
    }
}
