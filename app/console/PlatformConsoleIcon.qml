import QtQuick
import Ostrel.App

// The console's own icons drawn with simple shapes: arrow_back, error, lock, shield,
// verified_user. Other names are drawn by DashboardIcon or ActivityLogIcon.
Item {
    id: icon

    property string name
    property color color: AppTheme.colors.onSurface
    property real size: 24

    readonly property var ownNames: ["arrow_back", "error", "lock", "shield", "verified_user"]
    readonly property var logNames: ["refresh", "security", "person", "email", "badge", "notes"]

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Canvas {
        id: canvas
        anchors.fill: parent
        visible: icon.ownNames.indexOf(icon.name) >= 0
        antialiasing: true
        onVisibleChanged: requestPaint()
        Connections {
            target: icon
            function onNameChanged() { canvas.requestPaint(); }
            function onColorChanged() { canvas.requestPaint(); }
            function onSizeChanged() { canvas.requestPaint(); }
        }
        onPaint: {
            const ctx = getContext("2d");
            const s = width / 24;
            ctx.reset();
            ctx.save();
            ctx.scale(s, s);
            ctx.strokeStyle = icon.color;
            ctx.fillStyle = icon.color;
            ctx.lineWidth = 2;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            switch (icon.name) {
            case "arrow_back":
                ctx.beginPath();
                ctx.moveTo(20, 12); ctx.lineTo(5, 12);
                ctx.moveTo(11, 6); ctx.lineTo(5, 12); ctx.lineTo(11, 18);
                ctx.stroke();
                break;
            case "error":
                ctx.beginPath();
                ctx.arc(12, 12, 10, 0, 2 * Math.PI);
                ctx.fill();
                ctx.strokeStyle = AppTheme.colors.surface;
                ctx.beginPath();
                ctx.moveTo(12, 7); ctx.lineTo(12, 13);
                ctx.moveTo(12, 17); ctx.lineTo(12, 17.2);
                ctx.stroke();
                break;
            case "lock":
                ctx.fillRect(5, 10, 14, 11);
                ctx.beginPath();
                ctx.arc(12, 9, 4.5, Math.PI, 2 * Math.PI);
                ctx.moveTo(7.5, 9); ctx.lineTo(7.5, 11);
                ctx.moveTo(16.5, 9); ctx.lineTo(16.5, 11);
                ctx.stroke();
                break;
            case "shield":
            case "verified_user":
                ctx.beginPath();
                ctx.moveTo(12, 2); ctx.lineTo(20, 5.5); ctx.lineTo(20, 11);
                ctx.quadraticCurveTo(20, 18.5, 12, 22);
                ctx.quadraticCurveTo(4, 18.5, 4, 11);
                ctx.lineTo(4, 5.5); ctx.closePath();
                if (icon.name === "shield") {
                    ctx.fill();
                } else {
                    ctx.stroke();
                    ctx.beginPath();
                    ctx.moveTo(8.5, 12); ctx.lineTo(11, 14.5); ctx.lineTo(15.5, 9.5);
                    ctx.stroke();
                }
                break;
            }
            ctx.restore();
        }
    }

    ActivityLogIcon {
        anchors.centerIn: parent
        visible: icon.logNames.indexOf(icon.name) >= 0
        name: visible ? icon.name : "history"
        size: icon.size
        color: icon.color
    }

    DashboardIcon {
        anchors.centerIn: parent
        visible: icon.ownNames.indexOf(icon.name) < 0 && icon.logNames.indexOf(icon.name) < 0
        name: visible ? icon.name : "history"
        size: icon.size
        color: icon.color
    }
}
