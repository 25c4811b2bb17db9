import QtQuick
import QtQuick.Controls
import Ostrel.App

// One counter tile: an icon badge in the tile's colour, the title, the value and
// "Business overview", with two faint circles of the colour in the corners.
Rectangle {
    id: tile

    property string title
    property string value
    property string iconName
    property color tint

    readonly property color textColor: AppTheme.textColor

    radius: AppTheme.cardRadius
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    // The corner circles, clipped to the tile's rounded outline.
    Canvas {
        id: decor
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: tile
            function onTintChanged() { decor.requestPaint(); }
        }
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const w = width, h = height, t = tile.tint;
            ctx.beginPath();
            ctx.roundedRect(0, 0, w, h, tile.radius, tile.radius);
            ctx.clip();
            ctx.fillStyle = Qt.rgba(t.r, t.g, t.b, 0.14);
            ctx.beginPath();
            ctx.arc(w - h * 0.15, h * 0.02, h * 0.45, 0, 2 * Math.PI);
            ctx.fill();
            ctx.fillStyle = Qt.rgba(t.r, t.g, t.b, 0.10);
            ctx.beginPath();
            ctx.arc(h * 0.05, h * 0.95, h * 0.28, 0, 2 * Math.PI);
            ctx.fill();
        }
    }

    Rectangle {
        id: badge
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(52, tile.height - 24)
        height: width
        radius: 14
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.lighter(tile.tint, 1.25) }
            GradientStop { position: 1.0; color: Qt.darker(tile.tint, 1.25) }
        }

        DashboardIcon {
            anchors.centerIn: parent
            name: tile.iconName
            color: "white"
            size: badge.width * 0.52
        }
    }

    Column {
        anchors.left: badge.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Label {
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            color: Qt.rgba(tile.textColor.r, tile.textColor.g, tile.textColor.b, 0.85)
            font.pixelSize: 14
            font.weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            objectName: "cardValue"
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            color: tile.textColor
            font.pixelSize: 26
            font.weight: Font.Black
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: tile.tint
            }
            Label {
                text: "Business overview"
                textFormat: Text.PlainText
                color: Qt.rgba(tile.textColor.r, tile.textColor.g, tile.textColor.b, 0.7)
                font.pixelSize: 12
            }
        }
    }
}
