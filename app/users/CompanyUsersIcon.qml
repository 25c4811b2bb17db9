import QtQuick
import Ostrel.App

// The company users page's icons, drawn with simple shapes: workspace_premium, business and
// person_add here, every other name from BranchIcon.
Item {
    id: icon

    property string name
    property color color: "white"
    property real size: 24

    readonly property bool own: name === "workspace_premium" || name === "business"
                                || name === "person_add"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    BranchIcon {
        anchors.fill: parent
        visible: !icon.own
        name: icon.own ? "" : icon.name
        color: icon.color
        size: icon.size
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        visible: icon.own
        antialiasing: true

        Connections {
            target: icon
            function onNameChanged() { canvas.requestPaint(); }
            function onColorChanged() { canvas.requestPaint(); }
        }
        onWidthChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (!icon.own)
                return;
            ctx.scale(width / 24, height / 24);
            ctx.fillStyle = icon.color;
            ctx.strokeStyle = icon.color;
            ctx.lineWidth = 2;
            ctx.lineJoin = "round";
            switch (icon.name) {
            case "workspace_premium":
                // A rosette with two ribbons.
                ctx.beginPath();
                ctx.arc(12, 9, 6, 0, 2 * Math.PI);
                ctx.fill();
                ctx.beginPath();
                ctx.moveTo(8, 13); ctx.lineTo(6, 22); ctx.lineTo(10, 20); ctx.lineTo(12, 15);
                ctx.moveTo(16, 13); ctx.lineTo(18, 22); ctx.lineTo(14, 20); ctx.lineTo(12, 15);
                ctx.fill();
                ctx.globalCompositeOperation = "destination-out";
                ctx.beginPath();
                ctx.arc(12, 9, 2.5, 0, 2 * Math.PI);
                ctx.fill();
                ctx.globalCompositeOperation = "source-over";
                break;
            case "business":
                // A building with windows.
                ctx.fillRect(3, 5, 10, 16);
                ctx.fillRect(13, 10, 8, 11);
                ctx.globalCompositeOperation = "destination-out";
                for (let row = 0; row < 3; ++row) {
                    ctx.fillRect(5, 7 + row * 4, 2, 2);
                    ctx.fillRect(9, 7 + row * 4, 2, 2);
                }
                ctx.fillRect(15, 12, 2, 2);
                ctx.fillRect(15, 16, 2, 2);
                ctx.globalCompositeOperation = "source-over";
                break;
            case "person_add":
                ctx.beginPath();
                ctx.arc(14, 8, 4, 0, 2 * Math.PI);
                ctx.fill();
                ctx.beginPath();
                ctx.moveTo(6, 20);
                ctx.quadraticCurveTo(6, 14, 14, 14);
                ctx.quadraticCurveTo(22, 14, 22, 20);
                ctx.closePath();
                ctx.fill();
                ctx.fillRect(1, 10, 7, 2);
                ctx.fillRect(3.5, 7.5, 2, 7);
                break;
            }
        }
    }
}
