import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The sales page: the new-sale card on top and the sales history below it (a component the
// host hands in as `historyComponent`; it gets this page's screen object as `salesScreen`).
// While the lists load only a progress indicator shows. Fills its parent and owns its screen.
Item {
    id: view

    readonly property alias screen: transactions
    property Component historyComponent: null

    anchors.fill: parent

    TransactionsScreen {
        id: transactions
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: transactions.isLoading
        visible: running
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !transactions.isLoading
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            TransactionsNewSaleCard {
                Layout.fillWidth: true
                screen: transactions
            }

            OfflineSalesAttentionCard {
                Layout.fillWidth: true
            }

            Loader {
                Layout.fillWidth: true
                active: view.historyComponent !== null
                sourceComponent: view.historyComponent
                onLoaded: if (item.hasOwnProperty("salesScreen")) item.salesScreen = transactions
            }
        }
    }
}
