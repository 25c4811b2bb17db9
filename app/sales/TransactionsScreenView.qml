import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The sales page: the sales history with the new-sale card (and the offline sales that need
// attention) at the top of its list, so that the page scrolls as one and only the visible sale
// cards exist. While the lists load only a progress indicator shows. Fills its parent and owns
// its screen.
Item {
    id: view

    readonly property alias screen: transactions

    anchors.fill: parent

    TransactionsScreen {
        id: transactions
    }

    SalesHistoryScreenView {
        salesScreen: transactions
        listHeader: Component {
            ColumnLayout {
                spacing: 16

                TransactionsNewSaleCard {
                    Layout.fillWidth: true
                    screen: transactions
                }

                OfflineSalesAttentionCard {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
