import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The sales history: search field, one card per shown sale (a list that creates only the
// visible cards), the details and confirmation dialogs. It lays out and forwards only; texts and rules come from SalesHistoryScreen.
Item {
    id: root

    anchors.fill: parent

    readonly property url invoiceView: "qrc:/Ostrel/App/sales/InvoiceScreenView.qml"
    // The sales page whose lists this history shows; without one it loads its own.
    property TransactionsScreen salesScreen: null
    // Shown above the history in the same list (the sales page puts its new-sale card here).
    property Component listHeader: null

    SalesHistoryScreen {
        id: screen

        salesScreen: root.salesScreen
        onInvoiceRequested: properties => root.pushInvoice(properties)
    }

    // The invoice covers the whole window when a page stack holds this view, else this view.
    function pushInvoice(properties) {
        for (let p = root.parent; p; p = p.parent) {
            if (p.push !== undefined && p.depth !== undefined) {
                p.push(invoiceView, properties)
                return
            }
        }
        localStack.push(invoiceView, properties)
    }

    StackView {
        id: localStack

        anchors.fill: parent
        initialItem: historyPage
    }

    Component {
        id: historyPage

        Page {
            header: ToolBar {
                Material.background: AppTheme.colors.primary
                implicitHeight: 64
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 16

                    Label {
                        text: "Transactions"
                        font.pixelSize: 20
                        font.bold: true
                        color: AppTheme.colors.onPrimary
                    }
                    SearchField {
                        id: searchField
                        objectName: "searchField"
                        Layout.fillWidth: true
                        placeholderText: "Search transactions..."
                        text: screen.searchQuery
                        onTextEdited: screen.searchQuery = text
                        onCleared: screen.searchQuery = ""
                    }
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: screen.isLoading
                visible: running
            }

            // One list for the whole page: the sales page's new-sale card (listHeader), the
            // heading and the empty card scroll with the sales; only visible cards exist.
            ListView {
                id: list
                objectName: "salesList"
                anchors.fill: parent
                visible: !screen.isLoading
                clip: true
                model: screen.rowModel
                spacing: 12
                reuseItems: true
                // No current card, so a changed list never takes the keyboard from the
                // new-sale card's fields in the header.
                currentIndex: -1
                ScrollBar.vertical: ScrollBar {}

                header: ColumnLayout {
                    width: list.width
                    spacing: 12

                    UnreadableRecordsNote {
                        Layout.topMargin: 16
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: screen.unreadableNote
                    }

                    Loader {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        active: root.listHeader !== null
                        visible: active
                        sourceComponent: root.listHeader
                    }

                    Label {
                        Layout.topMargin: 16
                        Layout.leftMargin: 16
                        text: "Transaction History"
                        font.pixelSize: 18
                        font.bold: true
                    }

                    Pane {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        visible: !screen.hasTransactions
                        Material.elevation: 1

                        ColumnLayout {
                            anchors.horizontalCenter: parent.horizontalCenter
                            DashboardIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt_long"; color: "grey"; size: 40 }
                            Label { Layout.alignment: Qt.AlignHCenter; text: "No transactions yet"; font.bold: true }
                            Label { Layout.alignment: Qt.AlignHCenter; text: "Completed sales will appear here."; opacity: 0.7 }
                        }
                    }

                }

                delegate: SalesHistoryCard {
                    required property int index

                    x: 16
                    width: ListView.view.width - 32
                    onOpened: screen._showTransactionDetails(index)
                    onInvoiceClicked: screen._openInvoice(index)
                    onDeleteClicked: screen._deleteTransaction(index)
                }

                footer: Item { width: 1; height: 16 }
            }
        }
    }

    ThemedDialog {
        // Over the whole window: this view may be scrolled partly out of sight.
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 468) - 48)
        modal: true
        title: "Transaction Details"
        visible: screen.detailsOpen
        standardButtons: Dialog.Close
        onClosed: screen.closeDetails()

        ColumnLayout {
            spacing: 6
            Label { text: screen.details.productLine ?? ""; textFormat: Text.PlainText }
            Label { text: screen.details.customerLine ?? ""; textFormat: Text.PlainText }
            Label { text: screen.details.quantityLine ?? "" }
            Label { text: screen.details.unitPriceLine ?? "" }
            Label { text: screen.details.totalLine ?? ""; font.bold: true }
            Label { text: screen.details.dateLine ?? "" }
        }
    }

    ThemedDialog {
        // Over the whole window: this view may be scrolled partly out of sight.
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 468) - 48)
        modal: true
        title: "Delete Transaction?"
        visible: screen.deleteConfirmationOpen
        onClosed: screen.cancelDeletion()

        Label {
            width: parent.width
            text: screen.deleteConfirmationText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button { text: "Cancel"; flat: true; onClicked: screen.cancelDeletion() }
            Button { text: "Delete"; flat: true; onClicked: screen.confirmDeletion() }
        }
    }
}
