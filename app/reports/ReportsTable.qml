import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.App

// A table of report rows: a dark grey panel with a lighter header band and row separators,
// the same in the light and the dark theme. `columns` are {title, key, weight, align} with
// align "left", "center" or "right"; `rows` is the screen's row model, each row a map holding
// the keys. A long list scrolls inside the table so that only the rows in view are made, and a
// change of the list touches only the rows that changed.
Rectangle {
    id: table

    property var columns: []
    property RowListModel rows: null
    property string emptyText
    property color emptyColor: "#d0d0d0"
    property int maxVisibleRows: 12

    readonly property int rowHeight: 34
    readonly property real totalWeight: columns.reduce((sum, c) => sum + c.weight, 0)
    readonly property int rowCount: rows ? rows.count : 0
    readonly property bool empty: rowCount === 0

    function cellWidth(column) {
        return (width - 24) * column.weight / Math.max(1, totalWeight)
    }
    function alignmentOf(column) {
        return column.align === "right" ? Text.AlignRight
             : column.align === "center" ? Text.AlignHCenter : Text.AlignLeft
    }

    implicitHeight: empty ? emptyLabel.implicitHeight
                          : header.height + list.height + 4
    radius: 8
    color: empty ? "transparent" : "#2b2f33"
    clip: true

    Label {
        id: emptyLabel
        visible: table.empty
        width: parent.width
        text: table.emptyText
        textFormat: Text.PlainText
        color: table.emptyColor
        wrapMode: Text.Wrap
    }

    Rectangle {
        id: header
        visible: !table.empty
        width: parent.width
        height: 36
        radius: table.radius
        color: "#3d434a"
        Rectangle {
            // Square lower corners under the rounded band.
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: table.columns
                Label {
                    required property var modelData
                    width: table.cellWidth(modelData)
                    text: modelData.title
                    horizontalAlignment: table.alignmentOf(modelData)
                    color: "#e6e6e6"
                    font.pixelSize: 12
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
        }
    }

    ListView {
        id: list
        visible: !table.empty
        anchors.top: header.bottom
        width: parent.width
        height: Math.min(table.rowCount, table.maxVisibleRows) * table.rowHeight
        interactive: table.rowCount > table.maxVisibleRows
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: table.rows
        ScrollBar.vertical: ScrollBar {
            policy: list.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        delegate: Item {
            id: rowItem
            required property var row
            required property int index
            width: ListView.view.width
            height: table.rowHeight
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: table.columns
                    Label {
                        required property var modelData
                        required property int index
                        width: table.cellWidth(modelData)
                        rightPadding: 4
                        text: String(rowItem.row[modelData.key])
                        textFormat: Text.PlainText
                        horizontalAlignment: table.alignmentOf(modelData)
                        color: index === 0 ? "#c4c4c4" : "#ffffff"
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Rectangle {
                visible: rowItem.index < table.rowCount - 1
                anchors.bottom: parent.bottom
                x: 12
                width: parent.width - 24
                height: 1
                color: "#474d54"
            }
        }
    }
}
