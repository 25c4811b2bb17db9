import QtQuick

// The company logo with rounded corners. Keeps its box while the image loads; takes no room
// when it cannot be loaded.
Item {
    id: logo

    property url source
    property real boxWidth: 420
    property real boxHeight: 110
    property real cornerRadius: 14

    readonly property bool failed: image.status === Image.Error || image.status === Image.Null

    implicitWidth: failed ? 0 : boxWidth
    implicitHeight: failed ? 0 : boxHeight
    visible: !failed

    Image {
        id: image
        anchors.fill: parent
        source: logo.source
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        asynchronous: true
        // Drawn by the canvas below, which rounds the corners.
        visible: false
        onStatusChanged: canvas.requestPaint()
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onImageLoaded: requestPaint()
        Component.onCompleted: if (logo.source.toString() !== "") loadImage(logo.source)

        Connections {
            target: logo
            function onSourceChanged() {
                if (logo.source.toString() !== "")
                    canvas.loadImage(logo.source);
            }
        }

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (image.status !== Image.Ready || image.paintedWidth <= 0 || !isImageLoaded(logo.source))
                return;
            const w = image.paintedWidth, h = image.paintedHeight;
            const x = 0, y = (height - h) / 2;
            const r = Math.min(logo.cornerRadius, w / 2, h / 2);
            ctx.beginPath();
            ctx.roundedRect(x, y, w, h, r, r);
            ctx.clip();
            ctx.drawImage(logo.source, x, y, w, h);
        }
    }
}
