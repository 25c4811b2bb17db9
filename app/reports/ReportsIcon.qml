import QtQuick
import Ostrel.App

// The dashboard's icons plus a calendar, which only this page uses.
Item {
    id: icon

    property string name
    property color color: "white"
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    DashboardIcon {
        visible: icon.name !== "calendar"
        anchors.fill: parent
        size: icon.size
        name: icon.name === "calendar" ? "" : icon.name
        color: icon.color
    }

    Canvas {
        id: calendarCanvas
        visible: icon.name === "calendar"
        anchors.fill: parent
        antialiasing: true
        onWidthChanged: requestPaint()
        Connections {
            target: icon
            function onColorChanged() { calendarCanvas.requestPaint() }
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.scale(width / 24, height / 24)
            ctx.strokeStyle = icon.color
            ctx.fillStyle = icon.color
            ctx.lineWidth = 2
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.roundedRect(3.5, 5, 17, 15.5, 2, 2)
            ctx.stroke()
            ctx.fillRect(3.5, 5, 17, 4.5)
            ctx.fillRect(7, 2.5, 2, 4)
            ctx.fillRect(15, 2.5, 2, 4)
            for (let r = 0; r < 2; ++r)
                for (let c = 0; c < 3; ++c)
                    ctx.fillRect(7 + c * 4, 12 + r * 4, 2.2, 2.2)
        }
    }
}
