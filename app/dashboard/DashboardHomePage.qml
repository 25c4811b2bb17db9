import QtQuick
import QtQuick.Controls
import Ostrel.App

// The company home page: logo, business name, heading, the platform's notices, the counter
// tiles and the lists of recent sales and low-stock products.
Flickable {
    id: page

    required property DashboardScreen screen
    required property bool wide

    readonly property real margin: wide ? 30 : 20
    readonly property color textColor: AppTheme.textColor

    contentWidth: width
    contentHeight: column.height + 2 * margin
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: page.margin
        y: page.margin
        width: page.width - 2 * page.margin
        spacing: 0

        Loader {
            active: page.screen.logoUrl !== ""
            width: item ? item.implicitWidth : 0
            height: item ? item.implicitHeight + (item.implicitHeight > 0 ? 16 : 0) : 0
            sourceComponent: DashboardLogo {
                source: page.screen.logoUrl
                boxWidth: Math.min(page.wide ? 420 : 300, column.width)
                boxHeight: page.wide ? 110 : 90
            }
        }

        Label {
            objectName: "businessName"
            width: parent.width
            text: page.screen.displayBusinessName
            textFormat: Text.PlainText
            color: page.textColor
            font.pixelSize: page.wide ? 34 : 28
            font.weight: Font.Black
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 18 }

        Label {
            objectName: "pageHeading"
            width: parent.width
            text: page.screen.contentTitle
            textFormat: Text.PlainText
            color: page.textColor
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            width: parent.width
            topPadding: 4
            text: "Welcome to your business dashboard"
            textFormat: Text.PlainText
            color: Qt.rgba(page.textColor.r, page.textColor.g, page.textColor.b, 0.75)
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 24 }

        // The platform's announcements and maintenance notice stand here; both take no room
        // while there is nothing to show.
        AnnouncementsPanelView {
            objectName: "globalAnnouncementsPanel"
            width: parent.width
        }
        MaintenanceNoticePanelView {
            objectName: "maintenanceNoticePanel"
            width: parent.width
        }
        UnreadableRecordsNote {
            width: parent.width
            text: page.screen.unreadableNote
        }

        Grid {
            id: tiles
            objectName: "counterGrid"

            readonly property int count: page.screen.cardColumns(width)
            readonly property real tileWidth: (width - (count - 1) * columnSpacing) / count

            width: parent.width
            columns: count
            rowSpacing: 16
            columnSpacing: 16

            Repeater {
                model: page.screen.cards
                delegate: DashboardCard {
                    required property var modelData
                    objectName: "card_" + modelData.title
                    width: tiles.tileWidth
                    height: tiles.tileWidth / page.screen.cardAspectRatio(tiles.width)
                    title: modelData.title
                    value: modelData.value
                    iconName: modelData.icon
                    tint: modelData.color
                }
            }
        }

        Item { width: 1; height: 28 }

        Label {
            width: parent.width
            bottomPadding: 12
            text: "Recent Transactions"
            textFormat: Text.PlainText
            color: page.textColor
            font.pixelSize: 20
            font.bold: true
        }
        DashboardListCard {
            objectName: "recentTransactions"
            width: parent.width
            height: implicitHeight
            rows: page.screen.recentTransactionRows
            emptyText: "No transactions yet"
            iconName: "receipt"
            iconColor: "#4db6ac"
            trailingField: "amount"
        }

        Item { width: 1; height: 28 }

        Label {
            width: parent.width
            bottomPadding: 12
            text: "Low Stock Products"
            textFormat: Text.PlainText
            color: page.textColor
            font.pixelSize: 20
            font.bold: true
        }
        DashboardListCard {
            objectName: "lowStockProducts"
            width: parent.width
            height: implicitHeight
            rows: page.screen.lowStockRows
            emptyText: "No low stock products"
            iconName: "warning"
            iconColor: "#ffb74d"
            trailingField: "limit"
        }
    }
}
