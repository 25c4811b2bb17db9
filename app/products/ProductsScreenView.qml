import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The products page: title bar with the search field, the list (or the empty page) and the
// "Add Product" button. It creates its own ProductsScreen and only forwards the user's actions.
Item {
    id: view

    anchors.fill: parent
    readonly property ProductsScreen screen: productsScreen

    ProductsScreen { id: productsScreen }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 2
            Material.background: AppTheme.colors.primary
            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                Label {
                    text: "Products"
                    font.pixelSize: 22
                    font.bold: true
                    color: AppTheme.colors.onPrimary
                }
                SearchField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: "Search products..."
                    text: productsScreen.searchText
                    onTextEdited: productsScreen.searchText = text
                    onCleared: productsScreen.clearSearch()
                }
            }
        }

        UnreadableRecordsNote { text: productsScreen.unreadableNote }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: productsScreen.loading
                visible: running
            }
            Column {
                objectName: "emptyPage"
                anchors.centerIn: parent
                spacing: 8
                visible: !productsScreen.loading && !productsScreen.hasProducts
                DashboardIcon {
                    name: "inventory_2"
                    color: AppTheme.colors.primary
                    size: 64
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Label {
                    text: "No products yet"
                    color: AppTheme.onPageBackground
                    font.pixelSize: 20
                    font.bold: true
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Label {
                    text: "Add your first product to get started."
                    color: AppTheme.onPageBackgroundVariant
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
            ListView {
                id: list
                objectName: "productList"
                anchors.fill: parent
                anchors.margins: 12
                bottomMargin: 80
                clip: true
                spacing: 8
                visible: !productsScreen.loading && productsScreen.hasProducts
                model: productsScreen.rowModel
                reuseItems: true
                delegate: ProductRowCard {
                    required property int index
                    width: ListView.view.width
                    onAssignRequested: productsScreen._assignProductBranch(index)
                    onRestockRequested: productsScreen._restockProduct(index)
                    onDeleteRequested: productsScreen._deleteProduct(index)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    RoundButton {
        objectName: "addProductButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        radius: 16
        padding: 16
        text: "+  Add Product"
        enabled: !productsScreen.loading
        Material.background: AppTheme.colors.primaryContainer
        Material.foreground: AppTheme.colors.onPrimaryContainer
        onClicked: productsScreen._addProduct()
    }

    ProductAddDialog { screen: productsScreen; parent: Overlay.overlay }
    ProductActionDialogs { screen: productsScreen }
}
