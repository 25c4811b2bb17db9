#pragma once

// The company's customer list: search, add (queued while offline), edit, soft deletion with a
// reason, and the owner's deleted customers with restore. Offline it shows the last page kept
// in the customer page cache. The view (CustomersScreenView.qml) creates it, binds to its
// state and forwards presses; every rule and message text is here.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>
#include <cloud/value.h>

#include "models/customer.h"
#include "ui/row_list_model.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

// What the add and edit dialogs decide from their inputs: the branch the customer gets, or why
// it may not be saved (the dialog then stays open).
struct CustomerDraftCheck {
    QString error;         // empty when the customer may be saved
    std::string branchId;  // the customer's branch when accepted
};

class CustomersScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString role READ role NOTIFY scopeChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY scopeChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY scopeChanged)
    // The whole list's size (the empty page ignores the search).
    Q_PROPERTY(int customerCount READ customerCount NOTIFY customersChanged)
    // The shown customers, one row map each (model.row): {id, badge, name, phone, email,
    // branchLine}.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)
    // The add/edit dialog: {open, title, saveLabel, name, phone, email, address, branchMode
    // ("none", "fixed" or "choice"), fixedBranchName, branchNames, branchIndex}.
    Q_PROPERTY(QVariantMap customerDialog READ customerDialog NOTIFY customerDialogChanged)
    // The deletion dialog: {open, customerName, accountName, email, roleLine, branchLine}.
    Q_PROPERTY(QVariantMap deleteDialog READ deleteDialog NOTIFY deleteDialogChanged)
    // The owner's deleted customers: {open, rows: [{id, name, phone, email, deletedBy, reason}]}.
    Q_PROPERTY(QVariantMap deletedDialog READ deletedDialog NOTIFY deletedDialogChanged)
    // The restore confirmation: {open, text}.
    Q_PROPERTY(QVariantMap restoreDialog READ restoreDialog NOTIFY restoreDialogChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kNameRequired = "Customer name is required.";
    static constexpr const char* kOwnBranchMissing = "Your branch information could not be found.";
    static constexpr const char* kCustomerBranchMissing = "Customer branch information is missing.";
    static constexpr const char* kReasonRequired = "A deletion reason is required.";
    static constexpr const char* kSaved = "Customer saved successfully.";
    static constexpr const char* kSavedOffline =
        "Customer saved offline. It will sync automatically when the connection returns.";
    static constexpr const char* kUpdated = "Customer updated successfully.";
    static constexpr const char* kDeleted = "Customer deleted successfully.";
    static constexpr const char* kRestored = "Customer restored successfully.";
    static constexpr const char* kMainSite = "Main Site";
    static constexpr const char* kNotAssigned = "Not assigned";
    static constexpr const char* kUnknownBranch = "Unknown branch";

    // Uses the default app's handles and starts loading at once.
    explicit CustomersScreen(QObject* parent = nullptr);
    // Over a given data service; loads only when `startLoading` (tests and the bench drive it).
    CustomersScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                    QObject* parent = nullptr);
    ~CustomersScreen() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool loading() const { return m_loading; }
    QString role() const { return QString::fromStdString(m_role); }
    bool isOwner() const { return m_role == "owner"; }
    bool canDelete() const { return m_role != "staff"; }
    int customerCount() const { return static_cast<int>(m_customers.size()); }
    RowListModel* rowModel() const { return m_rows; }
    // The shown rows' maps, all at once.
    QVariantList rows() const;
    QVariantMap customerDialog() const;
    QVariantMap deleteDialog() const;
    QVariantMap deletedDialog() const;
    QVariantMap restoreDialog() const;

    const std::vector<Customer>& customers() const { return m_customers; }
    const std::vector<cloud::Map>& branchChoices() const { return m_branchChoices; }
    const std::string& branchId() const { return m_branchId; }
    const std::string& branchName() const { return m_branchName; }
    const std::string& accountName() const { return m_accountName; }
    // Asynchronous steps started by the view's actions and not finished yet.
    int runningTasks() const { return m_running; }

    // The add and edit rules. `chosenBranch` is the dialog's branch (the owner's choice or
    // preselection), `customerBranch` the edited customer's own ("" when adding).
    static CustomerDraftCheck _checkCustomer(bool editing, const std::string& role,
                                             const QString& name, const std::string& chosenBranch,
                                             const std::string& screenBranch,
                                             const std::string& customerBranch);
    // Whether a failure of the online save means a lost connection (the customer is queued).
    static bool _isConnectionLoss(std::exception_ptr error);
    // The lower-cased text the search looks in: the record's values in key order.
    static QString _searchTextOf(const Customer& customer);

    std::vector<Customer> _filteredCustomers() const;
    QString _getBranchName(const Customer& customer) const;

    // The loads; each reports its own failures and touches state only while the screen lives.
    [[nodiscard]] QCoro::Task<void> _loadUserAndBranches();
    [[nodiscard]] QCoro::Task<bool> _loadCustomerPageFromCache();
    [[nodiscard]] QCoro::Task<void> _loadCustomers();
    // True when stored online, false when queued; other failures go up.
    [[nodiscard]] QCoro::Task<bool> _saveCustomerWithOfflineFallback(Customer customer);

    // The view's actions (rows are positions in the shown list).
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void _addCustomer();
    Q_INVOKABLE void _editCustomer(int row);
    Q_INVOKABLE void chooseDialogBranch(int index);
    // "Save" / "Save Changes".
    Q_INVOKABLE void saveCustomerDialog(const QString& name, const QString& phone,
                                        const QString& email, const QString& address);
    Q_INVOKABLE void closeCustomerDialog();
    Q_INVOKABLE void _deleteCustomer(int row);
    // "Delete": refuses a blank reason and keeps the dialog open.
    Q_INVOKABLE void confirmDelete(const QString& reason);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void _showDeletedCustomers();
    Q_INVOKABLE void requestRestore(int index);
    Q_INVOKABLE void confirmRestore();
    Q_INVOKABLE void cancelRestore();
    Q_INVOKABLE void closeDeletedCustomers();

signals:
    void unreadableCountChanged();
    void searchTextChanged();
    void loadingChanged();
    void scopeChanged();
    void customersChanged();
    void rowsChanged();
    void customerDialogChanged();
    void deleteDialogChanged();
    void deletedDialogChanged();
    void restoreDialogChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    struct CustomerDialog {
        bool open = false;
        bool editing = false;
        int serial = 0;
        QString name, phone, email, address;
        std::string chosenBranch;
        std::optional<Customer> original;
    };

    std::optional<cloud::User> currentUser() const;
    void setLoading(bool loading);
    void setCustomers(std::vector<Customer> customers);
    void rebuildRows();
    QVariantMap rowOf(int row) const;
    void showMessage(const QString& text);
    std::vector<std::string> branchChoiceIds() const;
    void openCustomerDialog(std::optional<Customer> original);

    [[nodiscard]] QCoro::Task<bool> _readCustomers();
    // After a stored change: the page cache takes the list as shown, so the page offline shows
    // what was stored (a deleted customer does not come back). Failures are only logged: the
    // cache only helps the next offline start.
    [[nodiscard]] QCoro::Task<void> keepCacheCurrent();
    [[nodiscard]] QCoro::Task<void> _addNewCustomer(Customer customer, int serial);
    [[nodiscard]] QCoro::Task<void> _saveEditedCustomer(Customer edited, Customer previous,
                                                        int serial);
    [[nodiscard]] QCoro::Task<void> _deleteWithReason(std::string customerId, std::string reason);
    [[nodiscard]] QCoro::Task<void> _loadDeletedCustomers();
    [[nodiscard]] QCoro::Task<void> _restore(std::string customerId);
    void startTask(QCoro::Task<void> task);

    // Shared with the running steps, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;

    QString m_searchText;
    std::vector<Customer> m_customers;
    std::vector<QString> m_haystacks;  // _searchTextOf of each customer, same order
    std::vector<size_t> m_shown;       // indexes of the filtered customers
    RowListModel* m_rows = nullptr;
    std::vector<cloud::Map> m_branchChoices;
    std::string m_role = "staff";
    std::string m_branchId;
    std::string m_branchName;
    std::string m_accountName;
    bool m_loading = true;
    int m_running = 0;

    CustomerDialog m_dialog;
    int m_dialogSerial = 0;
    std::optional<Customer> m_deleting;
    bool m_deletedOpen = false;
    std::vector<Customer> m_deletedCustomers;
    int m_deletedUnreadable = 0;
    std::optional<Customer> m_restoring;
};

}  // namespace ostrel
