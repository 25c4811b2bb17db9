#pragma once

// The company's stock page: the products the account may see, the search, low-stock marks,
// adding (stored at once or queued while offline), restocking, branch assignment and
// deletion. Without a connection it shows the last page kept in the product page cache. The
// view (ProductsScreenView.qml) creates it, lays it out and forwards the user's actions;
// dialogs are state here so that their rules and messages stay in C++.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>

#include "models/product.h"
#include "product_rules.h"
#include "ui/row_list_model.h"
#include "ui/screen_support.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

class ProductsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The shown products, one row map each (model.row): {id, name, selling, stock, branch,
    // lowStock, canAssign}.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)
    // False shows the empty page, whatever the search text.
    Q_PROPERTY(bool hasProducts READ hasProducts NOTIFY rowsChanged)
    Q_PROPERTY(bool canChooseBranch READ canChooseBranch NOTIFY scopeChanged)
    // Each {id, name}.
    Q_PROPERTY(QVariantList branchChoices READ branchChoices NOTIFY scopeChanged)

    // The add dialog.
    Q_PROPERTY(bool addDialogOpen READ addDialogOpen NOTIFY addDialogChanged)
    Q_PROPERTY(QString addDialogBranchId READ addDialogBranchId NOTIFY addDialogChanged)
    // The read-only "Branch" field of roles that cannot choose.
    Q_PROPERTY(QString assignedBranchLabel READ assignedBranchLabel NOTIFY scopeChanged)
    // The restock, branch and delete dialogs.
    Q_PROPERTY(bool restockDialogOpen READ restockDialogOpen NOTIFY restockDialogChanged)
    Q_PROPERTY(QString restockDialogTitle READ restockDialogTitle NOTIFY restockDialogChanged)
    Q_PROPERTY(bool assignDialogOpen READ assignDialogOpen NOTIFY assignDialogChanged)
    Q_PROPERTY(QString assignDialogTitle READ assignDialogTitle NOTIFY assignDialogChanged)
    Q_PROPERTY(QString assignDialogBranchId READ assignDialogBranchId NOTIFY assignDialogChanged)
    Q_PROPERTY(bool deleteDialogOpen READ deleteDialogOpen NOTIFY deleteDialogChanged)
    Q_PROPERTY(QString deleteDialogText READ deleteDialogText NOTIFY deleteDialogChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kMainSite = "Main Site";
    static constexpr const char* kYourAssignedBranch = "Your assigned branch";
    static constexpr const char* kNotAssigned = "Your account is not assigned to a branch.";
    static constexpr const char* kInvalidProduct = "Please enter valid product information.";
    static constexpr const char* kSelectBranch = "Please select a branch.";
    static constexpr const char* kSavedOnline = "Product saved successfully.";
    static constexpr const char* kSavedOffline =
        "Product saved offline. It will sync automatically when the connection returns.";
    static constexpr const char* kNoCompanyAccount = "Unable to identify your company account.";
    static constexpr const char* kDeletedOnline = "Product deleted successfully.";
    static constexpr const char* kDeletedOffline =
        "Product deletion saved. It will sync when online.";
    static constexpr const char* kProfileNotFound = "User profile not found.";
    static constexpr const char* kCompanyNotFound = "Company information was not found.";
    static constexpr int kAddMessageDelayMs = 300;

    // Starts the load at once; nobody awaits it.
    explicit ProductsScreen(QObject* parent = nullptr);
    ~ProductsScreen() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    Q_INVOKABLE void clearSearch() { setSearchText({}); }
    bool loading() const { return _loading; }
    RowListModel* rowModel() const { return m_rows; }
    QVariantList rows() const { return _buildProductList(); }
    bool hasProducts() const { return !_products.empty(); }
    bool canChooseBranch() const { return _canChooseBranch(); }
    QVariantList branchChoices() const;
    QString assignedBranchLabel() const;

    bool addDialogOpen() const { return m_addDialog.open; }
    QString addDialogBranchId() const { return QString::fromStdString(m_addDialog.branchId); }
    bool restockDialogOpen() const { return m_restockDialog.open; }
    QString restockDialogTitle() const;
    bool assignDialogOpen() const { return m_assignDialog.open; }
    QString assignDialogTitle() const;
    QString assignDialogBranchId() const;
    bool deleteDialogOpen() const { return m_deleteDialog.open; }
    QString deleteDialogText() const;

    // State, for the tests and the view.
    const std::vector<Product>& products() const { return _products; }
    const std::string& companyId() const { return _companyId; }
    const std::string& role() const { return _role; }
    const std::string& branchId() const { return _branchId; }
    const std::string& branchName() const { return _branchName; }
    using BranchChoice = ostrel::BranchChoice;
    const std::vector<BranchChoice>& branches() const { return _branches; }

    std::vector<Product> _filteredProducts() const;
    bool _canChooseBranch() const;
    std::string _getBranchName(const std::string& branchId) const;
    QVariantList _buildProductList() const;

    // "Add Product": opens the add dialog, or says why it cannot.
    Q_INVOKABLE void _addProduct();
    // "Save" of the add dialog with the typed texts and the chosen branch. Returns the message
    // when the input is refused (the dialog stays); otherwise an empty text, and the product
    // is in the list while its save runs.
    Q_INVOKABLE QString saveAddDialog(const QString& name, const QString& description,
                                      const QString& buyingPrice, const QString& sellingPrice,
                                      const QString& stockQuantity, const QString& lowStockLimit,
                                      const QString& branchId);
    Q_INVOKABLE void cancelAddDialog();

    // Row actions; `row` is the position in the shown (filtered) list.
    Q_INVOKABLE void _restockProduct(int row);
    // "Restock": false (the dialog stays, no message) unless the text is a whole number > 0.
    Q_INVOKABLE bool confirmRestock(const QString& quantity);
    Q_INVOKABLE void cancelRestock();
    Q_INVOKABLE void _assignProductBranch(int row);
    // "Assign": false when the dialog stays open.
    Q_INVOKABLE bool confirmAssign(const QString& branchId);
    Q_INVOKABLE void cancelAssign();
    Q_INVOKABLE void _deleteProduct(int row);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    // The steps behind the actions. Each catches its own failures (except the offline
    // fallback, which raises what is not a lost connection) and touches the screen only while
    // it lives; public so that the tests can await them.
    [[nodiscard]] QCoro::Task<void> _loadProductsInformation();
    [[nodiscard]] QCoro::Task<bool> _loadProductPageFromCache();
    [[nodiscard]] QCoro::Task<std::vector<BranchChoice>> _loadBranches(std::string companyId);
    [[nodiscard]] QCoro::Task<bool> _saveProductWithOfflineFallback(Product product);
    [[nodiscard]] QCoro::Task<void> _saveNewProduct(Product product, int dialogSession);
    [[nodiscard]] QCoro::Task<void> _saveRestock(std::string productId, int64_t quantity);
    [[nodiscard]] QCoro::Task<void> _saveBranch(std::string productId, std::string branchId);
    [[nodiscard]] QCoro::Task<void> _deleteConfirmed(std::string productId);

    // Number of actions started from the dialogs that have not finished (tests wait for 0).
    int runningActions() const { return m_runningActions; }

signals:
    void unreadableCountChanged();
    void searchTextChanged();
    void loadingChanged();
    void rowsChanged();
    void scopeChanged();
    void addDialogChanged();
    void restockDialogChanged();
    void assignDialogChanged();
    void deleteDialogChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    class ActionCount;
    std::optional<cloud::User> currentUser() const;
    void showMessage(const std::string& text) const;
    void listChanged();
    // Filters again and brings the row model to the result (only changed rows are signalled).
    void refreshRows();
    QVariantMap rowOf(const Product& p) const;
    const std::vector<std::string>& searchIndex() const;
    std::optional<size_t> indexOf(const std::string& productId) const;
    std::optional<Product> shownProduct(int row) const;
    void replaceProduct(const Product& product);
    void removeProduct(const std::string& productId);
    std::string newProductId() const;
    // Writes the list to the page cache, but only a list that came from the store or the
    // cache: an empty list after a failed load must not replace a good snapshot.
    [[nodiscard]] QCoro::Task<void> updateCache(std::vector<Product> products, std::string uid);
    // After a stored change: the page cache takes the list as shown, so the page offline shows
    // what was stored. A failure only reaches the debug console.
    [[nodiscard]] QCoro::Task<void> keepCacheCurrent();
    void startAction(QCoro::Task<void> task);

    std::shared_ptr<DatabaseService> _databaseService;
    QString m_searchText;
    std::vector<Product> _products;
    std::vector<BranchChoice> _branches;
    std::string _companyId;
    std::string _role;
    std::string _branchId;
    std::string _branchName;
    bool _loading = true;
    bool m_listLoaded = false;

    // Positions in _products of the shown products.
    std::vector<size_t> m_shown;
    RowListModel* m_rows = nullptr;
    mutable std::vector<std::string> m_searchIndex;
    mutable bool m_searchIndexValid = false;

    struct AddDialog {
        bool open = false;
        int session = 0;
        std::string branchId;
    } m_addDialog;
    struct ProductDialog {
        bool open = false;
        std::string productId;
        std::string productName;
        std::string branchId;
    } m_restockDialog, m_assignDialog, m_deleteDialog;
    int m_runningActions = 0;
};

}  // namespace ostrel
