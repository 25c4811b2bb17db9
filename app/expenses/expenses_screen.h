#pragma once

// The company's expenses: their total, the list the account may see, adding one (title,
// category, branch, amount, notes) and deleting one. Every load and write goes to the store:
// no page cache, no offline queue. The view (ExpensesScreenView.qml) creates it, binds to its
// state and forwards presses; every rule and message text is here.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>

#include "models/business_expense.h"
#include "ui/row_list_model.h"
#include "ui/screen_support.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

class ExpensesScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(double totalExpenses READ totalExpenses NOTIFY expensesChanged)
    // "₦" + the total with two decimals.
    Q_PROPERTY(QString totalText READ totalText NOTIFY expensesChanged)
    Q_PROPERTY(bool hasExpenses READ hasExpenses NOTIFY expensesChanged)
    // One entry per expense in list order: {id, title, category, notes, amount, saving}.
    // `saving` is true while the expense's first write runs (it cannot be deleted then).
    // The expenses, one row map each (model.row): {id, title, category, notes, amount, saving}.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool canChooseBranch READ canChooseBranch NOTIFY scopeChanged)
    // Each {id, name}.
    Q_PROPERTY(QVariantList branchChoices READ branchChoices NOTIFY scopeChanged)
    // The read-only "Branch" field of the roles that cannot choose.
    Q_PROPERTY(QString assignedBranchLabel READ assignedBranchLabel NOTIFY scopeChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)

    // The add dialog.
    Q_PROPERTY(bool addDialogOpen READ addDialogOpen NOTIFY addDialogChanged)
    Q_PROPERTY(int addDialogCategoryIndex READ addDialogCategoryIndex NOTIFY addDialogChanged)
    // Position of the chosen branch among branchChoices; -1 selects nothing.
    Q_PROPERTY(int addDialogBranchIndex READ addDialogBranchIndex NOTIFY addDialogChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kInvalidInput = "Enter a valid title and amount.";
    static constexpr const char* kBranchRequired =
        "Please select or assign a branch before saving.";
    static constexpr const char* kSaved = "Expense saved successfully.";
    static constexpr const char* kDeleted = "Expense deleted successfully.";
    static constexpr const char* kProfileNotFound = "User profile not found.";
    static constexpr const char* kCompanyNotFound = "Company information was not found.";
    static constexpr const char* kMainSite = "Main Site";
    static constexpr const char* kYourAssignedBranch = "Your assigned branch";
    static constexpr const char* kLoadFailed = "Error loading expenses: ";
    static constexpr const char* kSaveFailed = "Error saving expense: ";
    static constexpr const char* kDeleteFailed = "Error deleting expense: ";

    // The categories in the order the dialog lists them; the first is preselected.
    static const QStringList& expenseCategories();

    // Uses the default app's handles and starts loading at once.
    explicit ExpensesScreen(QObject* parent = nullptr);
    ~ExpensesScreen() override;

    bool loading() const { return _loading; }
    double totalExpenses() const;
    QString totalText() const;
    bool hasExpenses() const { return !_expenses.empty(); }
    RowListModel* rowModel() const { return m_rows; }
    // The rows' maps, all at once.
    QVariantList rows() const { return m_rows->toList(); }
    bool canChooseBranch() const { return _canChooseBranch(); }
    QVariantList branchChoices() const;
    QString assignedBranchLabel() const;
    QStringList categories() const { return expenseCategories(); }
    bool addDialogOpen() const { return m_dialog.open; }
    int addDialogCategoryIndex() const;
    int addDialogBranchIndex() const;

    // State, for the tests.
    using BranchChoice = ostrel::BranchChoice;
    const std::vector<BusinessExpense>& expenses() const { return _expenses; }
    const std::vector<BranchChoice>& branches() const { return _branches; }
    const std::string& companyId() const { return _companyId; }
    const std::string& role() const { return _role; }
    const std::string& branchId() const { return _branchId; }
    const std::string& branchName() const { return _branchName; }
    const std::string& addDialogBranchId() const { return m_dialog.branchId; }
    const QString& addDialogCategory() const { return m_dialog.category; }
    // Steps started by the view's actions that have not finished (tests wait for 0).
    int runningActions() const { return m_running; }

    bool _canChooseBranch() const;

    // The rules of "Save": an empty text when the expense may be saved, else the message.
    // The amount must be a finite decimal number above zero.
    static QString _checkExpense(const QString& title, const QString& amount,
                                 const std::string& branchId);
    // The typed amount as saved; nothing for a refused one.
    static std::optional<double> _parseAmount(const QString& amount);

    // The view's actions.
    // "Add Expense": opens the dialog with its preselections.
    Q_INVOKABLE void _addExpense();
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void chooseBranch(int index);
    // "Save": returns the message when the input is refused (the dialog stays); otherwise an
    // empty text, and the expense is on top of the list while its write runs.
    Q_INVOKABLE QString saveAddDialog(const QString& title, const QString& amount,
                                      const QString& notes);
    Q_INVOKABLE void cancelAddDialog();
    // The delete button of the row at `row` (its position in the list).
    Q_INVOKABLE void _deleteExpense(int row);

    // The steps behind the actions. Each reports its own failures and touches the screen only
    // while it lives; public so that the tests can await them.
    [[nodiscard]] QCoro::Task<void> _loadExpensesInformation();
    [[nodiscard]] QCoro::Task<std::vector<BranchChoice>> _loadBranches(std::string companyId);

signals:
    void unreadableCountChanged();
    void loadingChanged();
    void expensesChanged();
    void scopeChanged();
    void addDialogChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    struct AddDialog {
        bool open = false;
        int session = 0;
        QString category;
        std::string branchId;
    };

    std::optional<cloud::User> currentUser() const;
    void showMessage(const std::string& text) const;
    void startAction(QCoro::Task<void> task);
    void setLoading(bool loading);
    void preselectBranch();
    std::optional<size_t> indexOf(const std::string& expenseId) const;
    std::string newExpenseId() const;
    [[nodiscard]] QCoro::Task<void> _saveNewExpense(BusinessExpense expense, int session);
    [[nodiscard]] QCoro::Task<void> _deleteStoredExpense(BusinessExpense expense,
                                                         std::string companyId, std::string nextId,
                                                         size_t position);

    // Shared with the running steps, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;
    std::vector<BusinessExpense> _expenses;
    std::vector<BranchChoice> _branches;
    std::string _role;
    std::string _branchId;
    std::string _branchName;
    std::string _companyId;
    bool _loading = true;
    // Ids of added expenses whose write has not finished.
    std::set<std::string> m_saving;
    RowListModel* m_rows = nullptr;
    void refreshRows();
    QVariantMap rowOf(const BusinessExpense& e) const;
    AddDialog m_dialog;
    int m_running = 0;
};

}  // namespace ostrel
