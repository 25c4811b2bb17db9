import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The new-sale card: customer, product and quantity (one row from 800 wide, else a column),
// the total, the payment type, the due date of a credit sale and "Complete Sale".
Pane {
    id: card

    required property var screen

    Material.elevation: 2
    padding: 20

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 15

        Label {
            text: "New Sale"
            font.pixelSize: 20
            font.bold: true
        }

        GridLayout {
            id: inputs
            readonly property bool wide: card.screen.isWideLayout(card.availableWidth)
            readonly property real share: (width - 180 - 2 * columnSpacing) / 3
            Layout.fillWidth: true
            columns: wide ? 3 : 1
            columnSpacing: 15
            rowSpacing: 15

            // Each input keeps its name above it once a value is chosen.
            ColumnLayout {
                Layout.fillWidth: true
                // Shares 1 : 2 of the free width in the row.
                Layout.preferredWidth: inputs.wide ? 1 * inputs.share : -1
                spacing: 4
                FieldCaption { text: "Customer" }
                ComboBox {
                    id: customerBox
                    objectName: "saleCustomer"
                    Layout.fillWidth: true
                    Accessible.name: "Customer"
                    model: card.screen.customerNames
                    currentIndex: card.screen.selectedCustomerIndex
                    displayText: currentIndex < 0 ? "Select Customer" : currentText
                    popup.height: Math.min(350, popup.contentItem.implicitHeight + 16)
                    delegate: ItemDelegate {
                        width: customerBox.width
                        contentItem: Label {
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    onActivated: index => card.screen.selectCustomer(index)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: inputs.wide ? 2 * inputs.share : -1
                spacing: 4
                FieldCaption { text: "Product" }
                ComboBox {
                    id: productBox
                    objectName: "saleProduct"
                    Layout.fillWidth: true
                    Accessible.name: "Product"
                    model: card.screen.productLabels
                    currentIndex: card.screen.selectedProductIndex
                    displayText: card.screen.selectedProductText.length > 0
                                 ? card.screen.selectedProductText : "Select Product"
                    popup.height: Math.min(350, popup.contentItem.implicitHeight + 16)
                    delegate: ItemDelegate {
                        width: productBox.width
                        contentItem: Label {
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                    }
                    onActivated: index => card.screen.selectProduct(index)
                }
            }
            ColumnLayout {
                Layout.fillWidth: !inputs.wide
                Layout.preferredWidth: inputs.wide ? 180 : -1
                spacing: 4
                FieldCaption { text: "Quantity" }
                TextField {
                    objectName: "saleQuantity"
                    Layout.fillWidth: true
                    Accessible.name: "Quantity"
                    placeholderText: "Quantity"
                    placeholderTextColor: AppTheme.colors.onSurfaceVariant
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: card.screen.quantityText
                    onTextEdited: card.screen.quantityText = text
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: totalRow.implicitHeight + 24
            radius: 8
            color: Qt.alpha(Material.accent, 0.12)
            border.color: Qt.alpha(Material.accent, 0.4)
            RowLayout {
                id: totalRow
                anchors.fill: parent
                anchors.margins: 12
                Label {
                    Layout.fillWidth: true
                    text: "Total Amount"
                    font.pixelSize: 16
                }
                Label {
                    text: card.screen.totalAmountText
                    font.pixelSize: 20
                    font.bold: true
                    color: Material.accent
                }
            }
        }

        Label { text: "Payment Type" }
        ComboBox {
            objectName: "salePaymentType"
            Accessible.name: "Payment Type"
            Layout.fillWidth: true
            model: card.screen.paymentTypes
            currentIndex: card.screen.paymentTypes.indexOf(card.screen.paymentType)
            popup.height: Math.min(180, popup.contentItem.implicitHeight + 16)
            onActivated: index => card.screen.paymentType = card.screen.paymentTypes[index]
        }

        ItemDelegate {
            visible: card.screen.isCredit
            Layout.fillWidth: true
            text: "Payment Due Date: " + card.screen.dueDateText
            onClicked: picker.openAt(card.screen.dueDatePickerStart)
        }

        FilledButton {
            objectName: "completeSale"
            Layout.fillWidth: true
            text: "Complete Sale"
            onClicked: card.screen.completeSale()
        }
    }

    TransactionsDueDatePicker {
        id: picker
        objectName: "dueDatePicker"
        first: card.screen.dueDateFirst
        last: card.screen.dueDateLast
        onPicked: date => card.screen.setDueDate(date)
    }
}
