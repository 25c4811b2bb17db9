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
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: "Search products..."
                    leftPadding: 36
                    text: productsScreen.searchText
                    onTextEdited: productsScreen.searchText = text
                    rightPadding: clearButton.visible ? clearButton.width + 8 : 8
                    Material.background: AppTheme.colors.surface
                    // Search icon: a lens and its handle.
                    Item {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        Rectangle {
                            width: 12; height: 12; radius: 6
                            color: "transparent"
                            border.width: 2
                            border.color: AppTheme.textColor
                        }
                        Rectangle {
                            x: 10; y: 12; width: 7; height: 2
                            rotation: 45
                            color: AppTheme.textColor
                        }
                    }
                    ToolButton {
                        id: clearButton
                        objectName: "clearSearchButton"
                        visible: productsScreen.searchText !== ""
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2715"
                        onClicked: productsScreen.clearSearch()
                    }
                }
            }
        }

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
                    font.pixelSize: 20
                    font.bold: true
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Label {
                    text: "Add your first product to get started."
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
                model: productsScreen.rows
                delegate: ProductRowCard {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    row: modelData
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
