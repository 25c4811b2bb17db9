#pragma once

// The sales history: the sales list of the account's scope (from the store, or from the page
// caches while offline), a search over every stored field, a sale's details, its invoice and
// its deletion with the stock returned.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "transactions_screen.h"
#include "ui/row_list_model.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

class SalesHistoryScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The sales page this history belongs to. Once set, the history shows and changes that
    // page's sales, products and customers instead of loading lists of its own, so a sale
    // made above appears here at once and a deletion here returns stock to the page's list.
    Q_PROPERTY(TransactionsScreen* salesScreen READ salesScreen WRITE setSalesScreen NOTIFY
                   salesScreenChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // Whether the sales list holds any sale (the empty card shows only when it holds none).
    Q_PROPERTY(bool hasTransactions READ hasTransactions NOTIFY transactionsChanged)
    // The filtered sales, one row map each (model.row): id, productName, customerLine,
    // quantityLine, dateText, totalText.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool detailsOpen READ detailsOpen NOTIFY detailsChanged)
    // productLine, customerLine, quantityLine, unitPriceLine, totalLine, dateLine.
    Q_PROPERTY(QVariantMap details READ details NOTIFY detailsChanged)
    Q_PROPERTY(
        bool deleteConfirmationOpen READ deleteConfirmationOpen NOTIFY deleteConfirmationChanged)
    Q_PROPERTY(
        QString deleteConfirmationText READ deleteConfirmationText NOTIFY deleteConfirmationChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kNetworkUnavailable =
        "Network unavailable. Showing your saved transactions.";
    static constexpr const char* kLoadError = "Error loading transaction data: ";
    static constexpr const char* kTransactionNotFound = "Transaction could not be found.";
    static constexpr const char* kDeleteError = "Error deleting transaction: ";
    static constexpr const char* kNoStockReturned =
        "Transaction deleted. Its product no longer exists, so no stock was returned.";

    // Loads its own lists on the next turn of the event loop unless a sales page was given by
    // then; nobody awaits it.
    explicit SalesHistoryScreen(QObject* parent = nullptr);
    // For tests: a given data service, loading started by the caller.
    SalesHistoryScreen(std::shared_ptr<DatabaseService> service, QObject* parent = nullptr);
    ~SalesHistoryScreen() override;

    bool isLoading() const { return _isLoading; }
    TransactionsScreen* salesScreen() const { return m_salesScreen; }
    void setSalesScreen(TransactionsScreen* screen);
    QString searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString& query);
    bool hasTransactions() const { return !transactions().empty(); }
    RowListModel* rowModel() const { return m_rows; }
    // The row maps of the filtered sales, all at once.
    QVariantList rows() const { return m_rows->toList(); }
    bool detailsOpen() const { return m_details.has_value(); }
    QVariantMap details() const;
    bool deleteConfirmationOpen() const { return m_pendingDeletion.has_value(); }
    QString deleteConfirmationText() const;

    // The sales page's lists once one is given, else this history's own.
    const std::vector<BusinessTransaction>& transactions() const;
    const std::vector<Product>& products() const;
    const std::vector<Customer>& customers() const;

    // The sales whose stored field values, joined by blanks and in lower case, contain the
    // trimmed, lower-cased query; all of them for an empty query.
    std::vector<BusinessTransaction> _filteredTransactions() const;
    static bool matches(const BusinessTransaction& sale, const QString& query);
    // 05/03/2025 09:07.
    static QString _formatDate(const DateTime& date);

    // The loads; each catches its own failures and always leaves the loading state.
    [[nodiscard]] QCoro::Task<void> _loadData();
    [[nodiscard]] QCoro::Task<bool> _loadTransactionPageFromCache();

    // Card actions, by position in the filtered list (out of range: ignored).
    Q_INVOKABLE void _showTransactionDetails(int position);
    Q_INVOKABLE void closeDetails();
    Q_INVOKABLE void _openInvoice(int position);
    Q_INVOKABLE void _deleteTransaction(int position);
    // The confirmation dialog's answers.
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();

    // The work behind the actions, awaitable by tests.
    [[nodiscard]] QCoro::Task<void> openInvoice(BusinessTransaction sale);
    [[nodiscard]] QCoro::Task<void> deleteConfirmed(BusinessTransaction sale);

signals:
    void unreadableCountChanged();
    void loadingChanged();
    void salesScreenChanged();
    void searchQueryChanged();
    void transactionsChanged();
    void detailsChanged();
    void deleteConfirmationChanged();
    // The invoice screen's properties (invoiceNumber, customerName, customerPhone,
    // customerEmail, date, productName, quantity, unitPrice, subtotal, totalAmount).
    void invoiceRequested(const QVariantMap& properties);

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    void _showMessage(const QString& text);
    void setLoading(bool loading);
    void setTransactions(std::vector<BusinessTransaction> transactions);
    void setProducts(std::vector<Product> products);
    void followSalesScreen();
    std::optional<std::string> currentUserId() const;
    // Filters the sales again and brings the rows to the result; `salesChanged` drops the
    // search texts kept for the earlier list.
    void refreshRows(bool salesChanged);
    // The filtered sale at a row, or none.
    const BusinessTransaction* shownSale(int position) const;
    QVariantMap rowOf(const BusinessTransaction& sale) const;

    std::shared_ptr<DatabaseService> _databaseService;
    QPointer<TransactionsScreen> m_salesScreen;
    std::vector<Customer> _customers;
    std::vector<Product> _products;
    std::vector<BusinessTransaction> _transactions;
    QString _searchQuery;
    bool _isLoading = true;
    std::optional<BusinessTransaction> m_details;
    std::optional<BusinessTransaction> m_pendingDeletion;
    // Positions in transactions() of the filtered sales, in list order.
    std::vector<size_t> m_shown;
    // The needle m_shown was filtered with; a longer query containing it filters m_shown.
    QString m_shownNeedle;
    // Each sale's search text, built at the first search after the sales changed.
    // (lower case, UTF-8)
    std::vector<std::string> m_searchTexts;
    RowListModel* m_rows = nullptr;
};

}  // namespace ostrel
