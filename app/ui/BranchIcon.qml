import QtQuick

// The branch pages' icons, drawn with simple shapes (no icon font is installed): the names of
// DashboardIcon, plus add, location_on, phone, email, touch_app, edit, delete, groups, badge,
// person and person_outline.
Item {
    id: icon

    property string name
    property color color: "white"
    property real size: 24

    readonly property var ownNames: ({"add": true, "location_on": true, "phone": true,
                                       "email": true, "touch_app": true, "edit": true,
                                       "delete": true, "groups": true, "badge": true,
                                       "person": true, "person_outline": true})
    readonly property bool own: ownNames[name] === true

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    DashboardIcon {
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

        function head(ctx, cx, cy, r) {
            ctx.beginPath();
            ctx.arc(cx, cy, r, 0, 2 * Math.PI);
            ctx.fill();
        }
        function body(ctx, cx, top, w, bottom) {
            ctx.beginPath();
            ctx.moveTo(cx - w / 2, bottom);
            ctx.lineTo(cx - w / 2, top + 3);
            ctx.quadraticCurveTo(cx - w / 2, top, cx, top);
            ctx.quadraticCurveTo(cx + w / 2, top, cx + w / 2, top + 3);
            ctx.lineTo(cx + w / 2, bottom);
            ctx.closePath();
        }

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (!icon.own)
                return;
            ctx.scale(width / 24, height / 24);
            ctx.fillStyle = icon.color;
            ctx.strokeStyle = icon.color;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            ctx.lineWidth = 2;
            switch (icon.name) {
            case "add":
                ctx.lineWidth = 2.4;
                ctx.beginPath();
                ctx.moveTo(12, 5); ctx.lineTo(12, 19);
                ctx.moveTo(5, 12); ctx.lineTo(19, 12);
                ctx.stroke();
                break;
            case "location_on":
                ctx.beginPath();
                ctx.moveTo(12, 22);
                ctx.bezierCurveTo(5, 14, 5, 11, 5, 9);
                ctx.arc(12, 9, 7, Math.PI, 0);
                ctx.bezierCurveTo(19, 11, 19, 14, 12, 22);
                ctx.fill();
                ctx.globalCompositeOperation = "destination-out";
                head(ctx, 12, 9, 2.5);
                ctx.globalCompositeOperation = "source-over";
                break;
            case "phone":
                ctx.beginPath();
                ctx.moveTo(6.5, 3);
                ctx.lineTo(9.5, 3);
                ctx.lineTo(10.5, 8);
                ctx.lineTo(8.5, 10);
                ctx.quadraticCurveTo(10.5, 13.5, 14, 15.5);
                ctx.lineTo(16, 13.5);
                ctx.lineTo(21, 14.5);
                ctx.lineTo(21, 17.5);
                ctx.quadraticCurveTo(21, 21, 17.5, 21);
                ctx.quadraticCurveTo(3, 20, 3, 6.5);
                ctx.quadraticCurveTo(3, 3, 6.5, 3);
                ctx.fill();
                break;
            case "email":
                ctx.lineWidth = 1.8;
                ctx.strokeRect(3, 5.5, 18, 13);
                ctx.beginPath();
                ctx.moveTo(3.5, 6.5); ctx.lineTo(12, 12.5); ctx.lineTo(20.5, 6.5);
                ctx.stroke();
                break;
            case "touch_app":
                ctx.lineWidth = 1.6;
                ctx.beginPath();
                ctx.arc(10, 7, 4.5, Math.PI * 0.9, Math.PI * 2.1);
                ctx.stroke();
                ctx.beginPath();
                ctx.moveTo(8.8, 7);
                ctx.quadraticCurveTo(10, 5, 11.2, 7);
                ctx.lineTo(11.2, 12);
                ctx.lineTo(17, 13.5);
                ctx.quadraticCurveTo(19, 14, 18.5, 16.5);
                ctx.lineTo(17.5, 22);
                ctx.lineTo(10, 22);
                ctx.lineTo(5.5, 16);
                ctx.lineTo(6.5, 15);
                ctx.lineTo(8.8, 16.5);
                ctx.closePath();
                ctx.fill();
                break;
            case "edit":
                ctx.beginPath();
                ctx.moveTo(3, 17.5); ctx.lineTo(14.5, 6); ctx.lineTo(18, 9.5);
                ctx.lineTo(6.5, 21); ctx.lineTo(3, 21);
                ctx.closePath();
                ctx.fill();
                ctx.beginPath();
                ctx.moveTo(16, 4.5); ctx.lineTo(17.5, 3); ctx.lineTo(21, 6.5); ctx.lineTo(19.5, 8);
                ctx.closePath();
                ctx.fill();
                break;
            case "delete":
                ctx.fillRect(5, 4, 14, 2);
                ctx.fillRect(9, 2.5, 6, 2);
                ctx.beginPath();
                ctx.moveTo(6, 7.5); ctx.lineTo(18, 7.5); ctx.lineTo(17, 21); ctx.lineTo(7, 21);
                ctx.closePath();
                ctx.fill();
                break;
            case "groups":
                head(ctx, 12, 7, 3);
                body(ctx, 12, 11.5, 8, 19);
                ctx.fill();
                head(ctx, 5, 9, 2.2);
                body(ctx, 5, 12.5, 5.5, 19);
                ctx.fill();
                head(ctx, 19, 9, 2.2);
                body(ctx, 19, 12.5, 5.5, 19);
                ctx.fill();
                break;
            case "badge":
                ctx.lineWidth = 1.8;
                ctx.strokeRect(2.5, 6.5, 19, 14);
                ctx.fillRect(9.5, 3, 5, 5);
                head(ctx, 8.5, 12.5, 2);
                body(ctx, 8.5, 15, 5.5, 18);
                ctx.fill();
                ctx.fillRect(13, 11.5, 6, 1.6);
                ctx.fillRect(13, 15, 6, 1.6);
                break;
            case "person":
                head(ctx, 12, 8, 4);
                body(ctx, 12, 13.5, 15, 21);
                ctx.fill();
                break;
            case "person_outline":
                ctx.lineWidth = 1.8;
                ctx.beginPath();
                ctx.arc(12, 8, 3.6, 0, 2 * Math.PI);
                ctx.stroke();
                body(ctx, 12, 14, 14, 20.5);
                ctx.stroke();
                break;
            }
        }
    }
}
