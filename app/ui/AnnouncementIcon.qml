import QtQuick

// The few symbols of the platform notices, drawn as simple shapes: "campaign" (a loudspeaker)
// and "engineering" (a gear).
Canvas {
    id: icon

    property string name: "campaign"
    property color color: "black"

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onNameChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        const s = Math.min(width, height) / 24;
        ctx.reset();
        ctx.fillStyle = icon.color;
        ctx.strokeStyle = icon.color;
        ctx.scale(s, s);
        if (icon.name === "campaign") {
            ctx.beginPath();
            ctx.moveTo(3, 9); ctx.lineTo(8, 9); ctx.lineTo(15, 4); ctx.lineTo(15, 20);
            ctx.lineTo(8, 15); ctx.lineTo(3, 15); ctx.closePath();
            ctx.fill();
            ctx.fillRect(6, 15, 3, 5);
            ctx.lineWidth = 1.8;
            ctx.beginPath(); ctx.moveTo(18, 12); ctx.lineTo(22, 12); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(18, 7.5); ctx.lineTo(21, 5.5); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(18, 16.5); ctx.lineTo(21, 18.5); ctx.stroke();
        } else {
            ctx.lineWidth = 3;
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4;
                ctx.beginPath();
                ctx.moveTo(12 + 6 * Math.cos(a), 12 + 6 * Math.sin(a));
                ctx.lineTo(12 + 10 * Math.cos(a), 12 + 10 * Math.sin(a));
                ctx.stroke();
            }
            ctx.beginPath(); ctx.arc(12, 12, 7, 0, 2 * Math.PI); ctx.fill();
            ctx.globalCompositeOperation = "destination-out";
            ctx.beginPath(); ctx.arc(12, 12, 3, 0, 2 * Math.PI); ctx.fill();
        }
    }
}
