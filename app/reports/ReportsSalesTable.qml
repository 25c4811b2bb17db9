import QtQuick

// The sales table: date, customer, product, quantity and amount of each sale.
ReportsTable {
    columns: [
        { title: "DATE", key: "date", weight: 2, align: "left" },
        { title: "CUSTOMER", key: "customer", weight: 3, align: "left" },
        { title: "PRODUCT", key: "product", weight: 3, align: "left" },
        { title: "QTY", key: "quantity", weight: 1, align: "center" },
        { title: "AMOUNT", key: "amount", weight: 2, align: "right" }
    ]
}
