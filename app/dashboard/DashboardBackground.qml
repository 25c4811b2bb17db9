import QtQuick

// The dashboard's background picture: a deep blue-violet field with soft glows, scaled to
// cover whatever size it is given. Drawn rather than loaded, so it is sharp at every size.
Canvas {
    id: picture

    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const w = width, h = height, span = Math.max(w, h);
        const field = ctx.createLinearGradient(0, 0, w * 0.4, h);
        field.addColorStop(0.0, "#1b2a5e");
        field.addColorStop(0.55, "#2a1f5c");
        field.addColorStop(1.0, "#0f3b4f");
        ctx.fillStyle = field;
        ctx.fillRect(0, 0, w, h);
        const glows = [
            { x: 0.85, y: 0.10, r: 0.45, color: "rgba(92, 107, 192, 0.55)" },
            { x: 0.05, y: 0.85, r: 0.55, color: "rgba(38, 166, 154, 0.35)" },
            { x: 0.45, y: 0.40, r: 0.30, color: "rgba(126, 87, 194, 0.30)" },
            { x: 1.00, y: 0.95, r: 0.35, color: "rgba(66, 165, 245, 0.25)" }
        ];
        for (const g of glows) {
            const cx = g.x * w, cy = g.y * h, r = g.r * span;
            const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, r);
            glow.addColorStop(0, g.color);
            glow.addColorStop(1, "rgba(0, 0, 0, 0)");
            ctx.fillStyle = glow;
            ctx.fillRect(0, 0, w, h);
        }
    }
}
