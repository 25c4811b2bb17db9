import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The customers page: title bar with the owner's deleted customers, the search field, the list
// (or its progress and empty pages) and the "Add Customer" button. Fills its parent and owns its
// screen object.
Item {
    id: view

    // The screen object, for the code that hosts the view.
    readonly property alias screen: customers

    anchors.fill: parent

    CustomersScreen {
        id: customers
    }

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
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Customers"
                        font.pixelSize: 22
                        font.bold: true
                        color: AppTheme.colors.onPrimary
                    }
                    ToolButton {
                        visible: customers.isOwner
                        text: "Deleted Customers"
                        Material.foreground: AppTheme.colors.onPrimary
                        ToolTip.visible: hovered
                        ToolTip.text: "Deleted Customers"
                        onClicked: customers._showDeletedCustomers()
                    }
                }
                SearchField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: "Search customers..."
                    text: customers.searchText
                    onTextEdited: customers.searchText = text
                    onCleared: customers.clearSearch()
                }
            }
        }

        UnreadableRecordsNote { text: customers.unreadableNote }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: customers.loading
                visible: running
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: !customers.loading && customers.customerCount === 0
                spacing: 8
                DashboardIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "people"
                    size: 64
                    color: AppTheme.onPageBackgroundVariant
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No customers yet"
                    color: AppTheme.onPageBackground
                    font.pixelSize: 18
                    font.bold: true
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Add your first customer to get started."
                    color: AppTheme.onPageBackgroundVariant
                }
            }

            ListView {
                id: list
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: !customers.loading && customers.customerCount > 0
                clip: true
                spacing: 8
                bottomMargin: 88
                model: customers.rowModel
                reuseItems: true
                delegate: CustomerCard {
                    required property int index
                    width: ListView.view.width
                    canDelete: customers.canDelete
                    onEditRequested: customers._editCustomer(index)
                    onDeleteRequested: customers._deleteCustomer(index)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    RoundButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        radius: 24
        leftPadding: 16
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            DashboardIcon {
                name: "people"
                size: 20
                color: AppTheme.colors.onPrimary
            }
            Label {
                text: "Add Customer"
                color: AppTheme.colors.onPrimary
                font.bold: true
            }
        }
        onClicked: customers._addCustomer()
    }

    CustomerFormDialog { screen: customers }
    CustomerDeleteDialog { screen: customers }
    DeletedCustomersDialog { screen: customers }
}
