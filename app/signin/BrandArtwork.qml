import QtQuick

// The brand picture of the sign-in and onboarding pages: a business dashboard rising forward,
// drawn to fit the given size (no picture file ships with the program).
Item {
    id: art

    implicitWidth: 440
    implicitHeight: 300

    ShellPalette {
        id: colors
    }

    Canvas {
        id: canvas

        // Drawn on a 440 x 300 grid, scaled to fit and centred.
        readonly property real unit: Math.min(width / 440, height / 300)

        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.translate((width - 440 * unit) / 2, (height - 300 * unit) / 2);
            ctx.scale(unit, unit);

            // Glow behind the scene.
            const glow = ctx.createRadialGradient(220, 150, 10, 220, 150, 148);
            glow.addColorStop(0, "#1d4ed8");
            glow.addColorStop(1, "rgba(10, 16, 32, 0)");
            ctx.fillStyle = glow;
            ctx.fillRect(0, 0, 440, 300);

            // The dashboard card.
            ctx.fillStyle = "#13203b";
            ctx.strokeStyle = "#2f4a7a";
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.roundedRect(70, 40, 300, 200, 18, 18);
            ctx.fill();
            ctx.stroke();
            ctx.fillStyle = "#1b2c4f";
            ctx.beginPath();
            ctx.roundedRect(70, 40, 300, 34, 18, 18);
            ctx.fill();
            ctx.fillRect(70, 58, 300, 16);
            ["#ef4444", "#f59e0b", "#22c55e"].forEach((c, i) => {
                ctx.fillStyle = c;
                ctx.beginPath();
                ctx.arc(92 + i * 16, 57, 5, 0, 2 * Math.PI);
                ctx.fill();
            });

            // Rising bars.
            const bars = [48, 72, 64, 102, 128];
            bars.forEach((h, i) => {
                const x = 104 + i * 44;
                const g = ctx.createLinearGradient(0, 216 - h, 0, 216);
                g.addColorStop(0, "#60a5fa");
                g.addColorStop(1, "#1d4ed8");
                ctx.fillStyle = g;
                ctx.beginPath();
                ctx.roundedRect(x, 216 - h, 26, h, 6, 6);
                ctx.fill();
            });

            // The trend moving forward, out of the card.
            ctx.strokeStyle = "#f8fafc";
            ctx.lineWidth = 5;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            ctx.beginPath();
            ctx.moveTo(96, 176);
            ctx.lineTo(170, 138);
            ctx.lineTo(224, 156);
            ctx.lineTo(330, 86);
            ctx.lineTo(392, 54);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(366, 50);
            ctx.lineTo(396, 52);
            ctx.lineTo(386, 80);
            ctx.stroke();

            // A receipt and a secured record beside the card.
            ctx.fillStyle = "#e2e8f0";
            ctx.beginPath();
            ctx.roundedRect(20, 150, 70, 96, 8, 8);
            ctx.fill();
            ctx.fillStyle = "#94a3b8";
            for (let i = 0; i < 4; ++i)
                ctx.fillRect(32, 166 + i * 16, i === 3 ? 28 : 46, 6);
            ctx.fillStyle = "#3b82f6";
            ctx.beginPath();
            ctx.arc(372, 222, 30, 0, 2 * Math.PI);
            ctx.fill();
            ctx.strokeStyle = "white";
            ctx.lineWidth = 5;
            ctx.beginPath();
            ctx.moveTo(358, 222);
            ctx.lineTo(368, 232);
            ctx.lineTo(388, 210);
            ctx.stroke();
        }
    }
}
