#pragma once

// The sales screen: the new-sale card (customer, product, quantity, payment type, due date)
// and the lists the sales history below it works on. A sale is saved online as one store
// transaction, offline as a pending sale, or (online only) as a credit sale. The view
// (TransactionsScreenView.qml) creates it, binds to it and forwards the user's actions.

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

class TransactionsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // Drop-down entries: every customer's name; the products in stock as
    // "name (Stock: n)".
    Q_PROPERTY(QStringList customerNames READ customerNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList productLabels READ productLabels NOTIFY listsChanged)
    // The selection's place in those entries (-1: none, or a product out of stock that stays
    // selected) and its text for the drop-down's face.
    Q_PROPERTY(int selectedCustomerIndex READ selectedCustomerIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedProductIndex READ selectedProductIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedCustomerText READ selectedCustomerText NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedProductText READ selectedProductText NOTIFY selectionChanged)
    Q_PROPERTY(
        QString quantityText READ quantityText WRITE setQuantityText NOTIFY quantityTextChanged)
    Q_PROPERTY(QString paymentType READ paymentType WRITE setPaymentType NOTIFY paymentTypeChanged)
    Q_PROPERTY(QStringList paymentTypes READ paymentTypes CONSTANT)
    Q_PROPERTY(bool isCredit READ isCredit NOTIFY paymentTypeChanged)
    Q_PROPERTY(bool hasDueDate READ hasDueDate NOTIFY dueDateChanged)
    // "Select payment due date" or the chosen date as _formatDate writes it.
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY dueDateChanged)
    Q_PROPERTY(QDate dueDatePickerStart READ dueDatePickerStart NOTIFY dueDateChanged)
    Q_PROPERTY(QDate dueDateFirst READ dueDateFirst CONSTANT)
    Q_PROPERTY(QDate dueDateLast READ dueDateLast CONSTANT)
    Q_PROPERTY(double totalAmount READ totalAmount NOTIFY totalChanged)
    Q_PROPERTY(QString totalAmountText READ totalAmountText NOTIFY totalChanged)
    // The history's search text (the history section filters with it).
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(int transactionCount READ transactionCount NOTIFY transactionsChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kCash = "Cash";
    static constexpr const char* kTransfer = "Transfer";
    static constexpr const char* kCredit = "Credit";
    static constexpr const char* kSelectDueDate = "Select payment due date";

    // Messages.
    static constexpr const char* kNeedDueDate = "Please select a payment due date.";
    static constexpr const char* kNeedCustomer = "Please select a customer.";
    static constexpr const char* kNeedProduct = "Please select a product.";
    static constexpr const char* kInvalidQuantity = "Please enter a valid quantity.";
    static constexpr const char* kNotEnoughStock = "Not enough stock available. Available: ";
    static constexpr const char* kCreditNeedsOnline = "Credit sales require an online connection.";
    static constexpr const char* kProductNotFound = "Product could not be found.";
    static constexpr const char* kSaleSaved = "Sale saved successfully.\nInvoice: ";
    static constexpr const char* kSaveError = "Error saving transaction: ";
    static constexpr const char* kInvoiceNumberError =
        "Could not get an invoice number, so nothing was saved: ";
    static constexpr const char* kOfflineSaved =
        "Sale saved offline.\nIt will be synchronized and assigned an invoice number when the "
        "connection returns.";
    static constexpr const char* kOfflineSaveError = "Error saving offline sale: ";
    static constexpr const char* kOfflineNoCompany =
        "This sale cannot be saved offline because the company is not known yet. Connect to "
        "the internet once and try again.";
    static constexpr const char* kCreditSaved = "Credit sale saved successfully.\nInvoice: ";
    static constexpr const char* kCreditNotRefreshed =
        "Credit sale was saved, but the product could not be refreshed.";
    static constexpr const char* kCreditError = "Error saving credit sale: ";
    static constexpr const char* kShowingSaved =
        "Network unavailable. Showing your saved transactions.";
    static constexpr const char* kLoadError = "Error loading transaction data: ";

    // Starts _loadData at once; nobody awaits it (tests wait for isLoading to clear).
    explicit TransactionsScreen(QObject* parent = nullptr);
    ~TransactionsScreen() override;

    bool isLoading() const { return _isLoading; }
    QStringList customerNames() const;
    QStringList productLabels() const;
    int selectedCustomerIndex() const;
    int selectedProductIndex() const;
    QString selectedCustomerText() const;
    QString selectedProductText() const;
    QString quantityText() const { return _quantityText; }
    void setQuantityText(const QString& text);
    QString paymentType() const { return _paymentType; }
    void setPaymentType(const QString& type);
    QStringList paymentTypes() const;
    bool isCredit() const { return _paymentType == kCredit; }
    bool hasDueDate() const { return _dueDate.has_value(); }
    QString dueDateText() const;
    QDate dueDatePickerStart() const;
    static QDate dueDateFirst();
    static QDate dueDateLast();
    double totalAmount() const;
    QString totalAmountText() const;
    QString searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString& text);
    int transactionCount() const { return static_cast<int>(_transactions->size()); }

    // The state the history section works on.
    const std::vector<Customer>& customers() const { return _customers; }
    const std::vector<Product>& products() const { return _products; }
    const std::vector<BusinessTransaction>& transactions() const { return *_transactions; }
    // The same list, for work off the UI thread (the offline copy): it stays as it is while
    // that work holds it, as a change here makes a new list.
    std::shared_ptr<const std::vector<BusinessTransaction>> sharedTransactions() const {
        return _transactions;
    }
    const std::optional<Customer>& selectedCustomer() const { return _selectedCustomer; }
    const std::optional<Product>& selectedProduct() const { return _selectedProduct; }
    const std::optional<DateTime>& dueDate() const { return _dueDate; }
    std::shared_ptr<DatabaseService> databaseService() const { return _databaseService; }
    // The history replaces the lists after a deletion.
    void setTransactions(std::vector<BusinessTransaction> transactions);
    void setProducts(std::vector<Product> products);

    // Choices from the drop-downs (indexes into customerNames / productLabels); an index out
    // of range changes nothing.
    Q_INVOKABLE void selectCustomer(int index);
    Q_INVOKABLE void selectProduct(int index);
    // A date picked for the due date (only its day counts).
    Q_INVOKABLE void setDueDate(const QDate& date);
    // "Complete Sale": an independent save each time, also while one runs.
    Q_INVOKABLE void completeSale();
    Q_INVOKABLE static bool isWideLayout(qreal width) { return width >= 800; }

    // The operations; public so that the tests can await them.
    [[nodiscard]] QCoro::Task<void> _loadData();
    [[nodiscard]] QCoro::Task<bool> _loadTransactionPageFromCache();
    [[nodiscard]] QCoro::Task<void> _saveTransaction();
    [[nodiscard]] QCoro::Task<void> _saveOnlineSale(Customer customer, Product product,
                                                    int64_t quantity, DateTime saleDate,
                                                    std::string saleId, double total);
    [[nodiscard]] QCoro::Task<void> _saveOfflineSale(Customer customer, Product product,
                                                     int64_t quantity, DateTime saleDate,
                                                     std::string saleId, double total);
    [[nodiscard]] QCoro::Task<void> _saveOnlineCreditSale(Customer customer,
                                                          std::optional<DateTime> dueDate,
                                                          Product product, int64_t quantity,
                                                          DateTime saleDate, double total,
                                                          std::string saleId);
    void _showMessage(const QString& text);
    // 05/03/2025 09:07
    static QString _formatDate(const DateTime& date);

    // The company id read from the profile while online (kept for offline sales).
    const std::string& profileCompanyId() const { return m_profileCompanyId; }

signals:
    void unreadableCountChanged();
    void loadingChanged();
    void listsChanged();
    void selectionChanged();
    void quantityTextChanged();
    void paymentTypeChanged();
    void dueDateChanged();
    void totalChanged();
    void searchQueryChanged();
    void transactionsChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    std::string currentUserId() const;
    std::vector<const Product*> productsInStock() const;
    BusinessTransaction buildSale(const Customer& customer, const Product& product,
                                  int64_t quantity, const DateTime& saleDate,
                                  const std::string& saleId, double total) const;
    // The product in the list by id, or none.
    std::optional<Product> findProduct(const std::string& id) const;
    // Puts `product` in place in the list and as the selection, and `sale` first.
    void applySale(const Product& product, const BusinessTransaction& sale);
    // A new sale id: milliseconds since the epoch, never the same twice in this program.
    static std::string nextSaleId();

    QString _searchQuery;
    std::shared_ptr<DatabaseService> _databaseService;
    std::vector<Customer> _customers;
    std::vector<Product> _products;
    std::shared_ptr<std::vector<BusinessTransaction>> _transactions =
        std::make_shared<std::vector<BusinessTransaction>>();
    std::optional<Customer> _selectedCustomer;
    std::optional<Product> _selectedProduct;
    QString _paymentType = kCash;
    std::optional<DateTime> _dueDate;
    QString _quantityText = QStringLiteral("1");
    bool _isLoading = true;
    std::string m_profileCompanyId;
};

}  // namespace ostrel
