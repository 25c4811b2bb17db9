import QtQuick

// The expenses table: date, description, category and amount of each expense.
ReportsTable {
    columns: [
        { title: "DATE", key: "date", weight: 2, align: "left" },
        { title: "DESCRIPTION", key: "title", weight: 4, align: "left" },
        { title: "CATEGORY", key: "category", weight: 3, align: "left" },
        { title: "AMOUNT", key: "amount", weight: 2, align: "right" }
    ]
}
