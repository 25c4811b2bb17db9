import QtQuick

// Outlined icons of the sign-in and onboarding pages, drawn on a 24 x 24 grid (no icon font is
// installed). `name` is the Material Design icon name.
Canvas {
    id: icon

    property string name
    property color color: "white"

    implicitWidth: 20
    implicitHeight: 20

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = icon.color;
        ctx.fillStyle = icon.color;
        ctx.lineWidth = 1.8;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        const line = (points) => {
            ctx.beginPath();
            ctx.moveTo(points[0], points[1]);
            for (let i = 2; i < points.length; i += 2)
                ctx.lineTo(points[i], points[i + 1]);
            ctx.stroke();
        };
        const box = (x, y, w, h, r) => {
            ctx.beginPath();
            ctx.roundedRect(x, y, w, h, r, r);
            ctx.stroke();
        };
        const circle = (x, y, r, fill) => {
            ctx.beginPath();
            ctx.arc(x, y, r, 0, 2 * Math.PI);
            if (fill)
                ctx.fill();
            else
                ctx.stroke();
        };
        switch (icon.name) {
        case "mail":
            box(3, 5, 18, 14, 2);
            line([3.5, 7, 12, 13, 20.5, 7]);
            break;
        case "lock":
            box(5, 10.5, 14, 10.5, 2);
            ctx.beginPath();
            ctx.moveTo(8, 10.5);
            ctx.lineTo(8, 7.5);
            ctx.arc(12, 7.5, 4, Math.PI, 2 * Math.PI);
            ctx.lineTo(16, 10.5);
            ctx.stroke();
            circle(12, 15.5, 1.3, true);
            break;
        case "person":
            circle(12, 8, 4);
            ctx.beginPath();
            ctx.arc(12, 21, 8, Math.PI, 2 * Math.PI);
            ctx.stroke();
            break;
        case "phone":
            box(7, 2.5, 10, 19, 2);
            line([10.5, 18.5, 13.5, 18.5]);
            break;
        case "business_center":
            box(3, 7, 18, 13, 2);
            box(9, 4, 6, 3, 1);
            line([3, 12.5, 21, 12.5]);
            line([12, 11.5, 12, 13.5]);
            break;
        case "description":
            line([6, 2.5, 14, 2.5, 19, 7.5, 19, 21.5, 6, 21.5, 6, 2.5]);
            line([14, 2.5, 14, 7.5, 19, 7.5]);
            line([9, 12.5, 16, 12.5]);
            line([9, 16.5, 16, 16.5]);
            break;
        case "devices":
            box(2, 4, 14, 10, 1.5);
            line([6, 18, 12, 18]);
            line([9, 14, 9, 18]);
            box(17.5, 8, 4.5, 12, 1);
            break;
        case "trending_up":
            line([3, 17, 9, 11, 13, 15, 21, 7]);
            line([15, 7, 21, 7, 21, 13]);
            break;
        case "add_photo_alternate":
            box(3, 6, 14, 15, 2);
            line([3.5, 18, 8, 13, 11.5, 16.5, 13.5, 14.5, 16.5, 17.5]);
            circle(12.5, 10, 1.3, true);
            line([19.5, 1.5, 19.5, 7.5]);
            line([16.5, 4.5, 22.5, 4.5]);
            break;
        case "upload":
            line([12, 15.5, 12, 4]);
            line([7, 9, 12, 4, 17, 9]);
            line([4, 15, 4, 20, 20, 20, 20, 15]);
            break;
        case "info":
            circle(12, 12, 9);
            line([12, 11, 12, 16.5]);
            circle(12, 7.8, 1.1, true);
            break;
        case "storefront":
            line([3, 9, 5, 3.5, 19, 3.5, 21, 9]);
            ctx.beginPath();
            ctx.moveTo(3, 9);
            ctx.arc(5.25, 9, 2.25, Math.PI, 0, true);
            ctx.arc(9.75, 9, 2.25, Math.PI, 0, true);
            ctx.arc(14.25, 9, 2.25, Math.PI, 0, true);
            ctx.arc(18.75, 9, 2.25, Math.PI, 0, true);
            ctx.stroke();
            line([4.5, 12, 4.5, 20.5, 19.5, 20.5, 19.5, 12]);
            line([10, 20.5, 10, 15, 14, 15, 14, 20.5]);
            break;
        }
    }
}
