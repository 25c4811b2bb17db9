/*
 * Keeps a company's expenses in a local list that changes first, with the store following. The
 * constructor starts a load that reads the profile, then the branches for owners and admins, then
 * the expenses. Adding and deleting alter _expenses, emit expensesChanged and hand the write to a
 * coroutine, which reverses the change and shows a message if the write fails. That signal
 * rebuilds the row keys, so code that alters _expenses or m_saving has to emit it. The coroutines
 * share ownership of the service and test a QPointer before applying results, because the screen
 * may be destroyed while they wait.
 */
#include "expenses_screen.h"
#include "ui/screen_support.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <utility>

#include <async/async.h>
#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/number_input.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// Takes the reference by value so that it lives in the coroutine frame until the read has
// finished.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

QCoro::Task<void> removeDocument(cloud::DocumentReference document) {
    auto removing = document.remove();
    co_await removing;
}

}  // namespace

// The dialog exchanges categories with the view by position in this list, and the first entry is
// the preselected one, so reordering it changes the default. Expenses store the text, not the
// position.
const QStringList& ExpensesScreen::expenseCategories() {
    static const QStringList list{"Transport", "Electricity", "Rent",     "Salary",
                                  "Fuel",      "Repairs",     "Internet", "Other"};
    return list;
}

// The order matters: the row model and its signal connection exist before a load can emit
// expensesChanged, and the service is set before the load starts, because a QCoro task runs at
// once up to its first suspension.
ExpensesScreen::ExpensesScreen(QObject* parent)
    : QObject(parent),
      m_rows(new RowListModel(
          [this](int row) { return rowOf(_expenses[static_cast<size_t>(row)]); }, this)) {
    connect(this, &ExpensesScreen::expensesChanged, this, &ExpensesScreen::refreshRows);
    m_dialog.category = expenseCategories().front();
    _databaseService = makeScreenDatabaseService("EXPENSES");
    startAction(_loadExpensesInformation());
}

ExpensesScreen::~ExpensesScreen() = default;

// The load, the save and the delete all start here, so they share the m_running counter and one
// failure prefix.
void ExpensesScreen::startAction(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task), "EXPENSES: ACTION FAILED: ");
}

// A missing service counts as nobody signed in, which lets the load end before it dereferences the
// service.
std::optional<cloud::User> ExpensesScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void ExpensesScreen::showMessage(const std::string& text) const {
    TransientMessages::instance().show(QString::fromStdString(text));
}

void ExpensesScreen::setLoading(bool loading) {
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

// ---- state ----

double ExpensesScreen::totalExpenses() const {
    double total = 0;
    for (const BusinessExpense& e : _expenses)
        total += e.amount();
    return total;
}

QString ExpensesScreen::totalText() const {
    return QString::fromStdString(formatNaira(totalExpenses()));
}

// The "saving" flag comes from m_saving, not from the expense, so it changes without the record
// changing.
QVariantMap ExpensesScreen::rowOf(const BusinessExpense& e) const {
    return QVariantMap{
        {"id", QString::fromStdString(e.id())},
        {"title", QString::fromStdString(e.title())},
        {"category", QString::fromStdString(e.category())},
        {"notes", QString::fromStdString(e.notes())},
        {"amount", QString::fromStdString(formatNaira(e.amount()))},
        {"saving", m_saving.count(e.id()) > 0},
    };
}

void ExpensesScreen::refreshRows() {
    std::vector<RowListModel::Key> keys;
    keys.reserve(_expenses.size());
    for (const BusinessExpense& e : _expenses) {
        // The key pairs the id with a hash of what rowOf displays. A field added to rowOf belongs
        // in this hash too, otherwise a change to it leaves the key the same.
        keys.push_back({e.id(), qHashMulti(0, QByteArrayView(e.title()),
                                           QByteArrayView(e.category()),
                                           QByteArrayView(e.notes()), e.amount(),
                                           m_saving.count(e.id()) > 0)});
    }
    m_rows->setRows(std::move(keys));
}

bool ExpensesScreen::_canChooseBranch() const {
    return _role == docs::role::kOwner || _role == docs::role::kAdmin;
}

QVariantList ExpensesScreen::branchChoices() const {
    QVariantList out;
    for (const BranchChoice& choice : _branches)
        out.append(QVariantMap{{"id", QString::fromStdString(choice.id)},
                               {"name", QString::fromStdString(choice.name)}});
    return out;
}

QString ExpensesScreen::assignedBranchLabel() const {
    return QString::fromStdString(_branchName.empty() ? kYourAssignedBranch : _branchName);
}

int ExpensesScreen::addDialogCategoryIndex() const {
    return static_cast<int>(expenseCategories().indexOf(m_dialog.category));
}

// Gives -1 when no branch is set, and also when the set branch is not among the choices, as for a
// role whose _branches was left empty.
int ExpensesScreen::addDialogBranchIndex() const {
    if (m_dialog.branchId.empty())
        return -1;
    for (size_t i = 0; i < _branches.size(); ++i) {
        if (_branches[i].id == m_dialog.branchId)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<size_t> ExpensesScreen::indexOf(const std::string& expenseId) const {
    for (size_t i = 0; i < _expenses.size(); ++i) {
        if (_expenses[i].id() == expenseId)
            return i;
    }
    return std::nullopt;
}

// For example, if the clock gives 1000 while 1000 and 1001 are listed, the result is "1002". The
// comparison covers the ids in _expenses.
std::string ExpensesScreen::newExpenseId() const {
    // Milliseconds since the epoch; two saves within one millisecond must not share an id.
    int64_t id = QDateTime::currentMSecsSinceEpoch();
    while (indexOf(std::to_string(id)))
        ++id;
    return std::to_string(id);
}

// ---- loading ----

QCoro::Task<void> ExpensesScreen::_loadExpensesInformation() {
    QPointer<ExpensesScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    try {
        const std::optional<cloud::User> user = currentUser();
        // Without a signed-in user the load ends quietly: the list stays as it was and no message
        // appears.
        if (!user) {
            setLoading(false);
            co_return;
        }
        const cloud::Firestore db = service->db();
        auto profileRead = readDocument(docs::userProfile(db, user->uid()));
        const cloud::DocumentSnapshot profile = co_await profileRead;
        if (!profile.exists() || profile.data().empty())
            throw ServiceError(kProfileNotFound);
        const cloud::Map& data = profile.data();
        const std::string companyId = docs::text(data, docs::profileField::kCompanyId);
        const std::string role = docs::lower(docs::text(data, docs::profileField::kRole));
        const std::string branchId = docs::text(data, docs::profileField::kBranchId);
        const std::string branchName = docs::text(data, docs::profileField::kBranchName);
        if (companyId.empty())
            throw ServiceError(kCompanyNotFound);
        std::vector<BranchChoice> branches;
        // Tests the local role because _role is not assigned until all reads have succeeded.
        if (role == docs::role::kOwner || role == docs::role::kAdmin) {
            auto branchRead = _loadBranches(companyId);
            branches = co_await branchRead;
        }
        const DatabaseService::UnreadableTally tally;
        auto expensesRead = service->getExpenses(tally);
        std::vector<BusinessExpense> loaded = co_await expensesRead;
        // Members are assigned from here on, after the last read, so a failed read leaves the
        // earlier list and scope untouched.
        if (!self)
            co_return;
        setUnreadableCount(tally.count());
        _companyId = companyId;
        _role = role;
        _branchId = branchId;
        _branchName = branchName;
        _branches = std::move(branches);
        _expenses = std::move(loaded);
        // A dialog opened while loading had nothing to preselect yet.
        if (m_dialog.open && m_dialog.branchId.empty()) {
            preselectBranch();
            emit addDialogChanged();
        }
        emit scopeChanged();
        emit expensesChanged();
        setLoading(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setLoading(false);
    showMessage(kLoadFailed + errorText(failure));
}

// Expects a service: the load calls this after finding a signed-in user, which needs one.
QCoro::Task<std::vector<ExpensesScreen::BranchChoice>> ExpensesScreen::_loadBranches(
    std::string companyId) {
    std::shared_ptr<DatabaseService> service = _databaseService;
    auto reading = readBranchChoices(service->db(), std::move(companyId), kMainSite);
    co_return co_await std::move(reading);
}

// ---- adding ----

std::optional<double> ExpensesScreen::_parseAmount(const QString& amount) {
    // Decimal notation only and finite: "nan" or "inf" must never reach the total.
    const std::optional<double> value = input::parseReal(amount);
    // Zero and negative amounts are refused like unreadable text, so "0" gives no value.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

// Returns the refusal text, or an empty string when the input is acceptable. Title and amount are
// tested before the branch, so one problem is reported at a time.
QString ExpensesScreen::_checkExpense(const QString& title, const QString& amount,
                                      const std::string& branchId) {
    if (title.trimmed().isEmpty() || !_parseAmount(amount))
        return kInvalidInput;
    if (branchId.empty())
        return kBranchRequired;
    return {};
}

// Owners and admins start on the first branch. Other roles, and owners or admins without any
// branches, get the profile's own branch; if that is empty too, _checkExpense refuses the save.
void ExpensesScreen::preselectBranch() {
    m_dialog.branchId = _canChooseBranch() && !_branches.empty() ? _branches.front().id : _branchId;
}

void ExpensesScreen::_addExpense() {
    m_dialog.open = true;
    // A new number for each opening lets a finishing save tell whether the dialog it came from is
    // still the current one.
    ++m_dialog.session;
    m_dialog.category = expenseCategories().front();
    preselectBranch();
    emit addDialogChanged();
}

void ExpensesScreen::chooseCategory(int index) {
    if (!m_dialog.open || index < 0 || index >= expenseCategories().size())
        return;
    m_dialog.category = expenseCategories()[index];
    emit addDialogChanged();
}

void ExpensesScreen::chooseBranch(int index) {
    if (!m_dialog.open || !_canChooseBranch() || index < 0 ||
        static_cast<size_t>(index) >= _branches.size())
        return;
    m_dialog.branchId = _branches[static_cast<size_t>(index)].id;
    emit addDialogChanged();
}

// Closes the dialog but does not stop a save that is already running.
void ExpensesScreen::cancelAddDialog() {
    if (!m_dialog.open)
        return;
    m_dialog.open = false;
    emit addDialogChanged();
}

// An empty result means the input was accepted or no dialog was open. It does not mean the expense
// is stored; the outcome arrives later as a message.
QString ExpensesScreen::saveAddDialog(const QString& title, const QString& amount,
                                      const QString& notes) {
    if (!m_dialog.open)
        return {};
    const QString refusal = _checkExpense(title, amount, m_dialog.branchId);
    if (!refusal.isEmpty()) {
        showMessage(refusal.toStdString());
        return refusal;
    }
    BusinessExpense expense(BusinessExpense::Fields{
        .id = newExpenseId(),
        .title = title.trimmed().toStdString(),
        .category = m_dialog.category.toStdString(),
        .amount = *_parseAmount(amount),
        .notes = notes.trimmed().toStdString(),
        .date = DateTime::now(),
        .branchId = m_dialog.branchId,
    });
    _expenses.insert(_expenses.begin(), expense);
    // Marked before the signal so that the new row first appears as saving, and before the task
    // starts because that task removes the mark.
    m_saving.insert(expense.id());
    emit expensesChanged();
    startAction(_saveNewExpense(std::move(expense), m_dialog.session));
    return {};
}

QCoro::Task<void> ExpensesScreen::_saveNewExpense(BusinessExpense expense, int session) {
    QPointer<ExpensesScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // Only the new expense: writing the whole list would undo other tills' changes.
        auto saving = service->saveExpense(expense);
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The mark goes on success and failure alike, before expensesChanged, so the rebuilt row no
    // longer shows as saving and can be deleted.
    m_saving.erase(expense.id());
    if (failure) {
        // Nothing unsaved stays listed; the dialog stays open with its texts for another try.
        if (auto at = indexOf(expense.id()))
            _expenses.erase(_expenses.begin() + static_cast<std::ptrdiff_t>(*at));
        emit expensesChanged();
        showMessage(kSaveFailed + errorText(failure));
        co_return;
    }
    emit expensesChanged();
    // If the save began in session 3 and the user has since cancelled and reopened the dialog as
    // session 4, the new dialog stays open with its input.
    if (m_dialog.open && m_dialog.session == session) {
        m_dialog.open = false;
        emit addDialogChanged();
    }
    showMessage(kSaved);
}

// ---- deleting ----

void ExpensesScreen::_deleteExpense(int row) {
    if (row < 0 || static_cast<size_t>(row) >= _expenses.size())
        return;
    const size_t at = static_cast<size_t>(row);
    // A copy, because the erase below would invalidate a reference and the coroutine needs the
    // record to put it back.
    const BusinessExpense expense = _expenses[at];
    // Deleting while its first write runs would let that write bring it back.
    if (m_saving.count(expense.id()))
        return;
    // Taken before the erase, while the follower is still at + 1; empty when the last row is
    // deleted.
    const std::string nextId = at + 1 < _expenses.size() ? _expenses[at + 1].id() : std::string();
    _expenses.erase(_expenses.begin() + static_cast<std::ptrdiff_t>(at));
    emit expensesChanged();
    startAction(_deleteStoredExpense(expense, _companyId, nextId, at));
}

QCoro::Task<void> ExpensesScreen::_deleteStoredExpense(BusinessExpense expense,
                                                       std::string companyId, std::string nextId,
                                                       size_t position) {
    QPointer<ExpensesScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed removal
        // and the row comes back.
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        const cloud::Firestore db = service->db();
        const auto ref = docs::companyCollection(db, companyId, docs::kExpenses)
                             .doc(docs::checkedId("expense", expense.id()));
        auto removing = removeDocument(ref);
        co_await removing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Back where it was: before the expense that followed it, if that one is still listed.
        if (!indexOf(expense.id())) {
            // Example: B is deleted from A, B, C, so position is 1 and nextId is C. If D was added
            // on top meanwhile, the list is D, A, C and B goes in at 2, before C. Were C gone as
            // well, position 1 would be used, capped at the list's size.
            size_t at = std::min(position, _expenses.size());
            if (auto next = nextId.empty() ? std::nullopt : indexOf(nextId))
                at = *next;
            _expenses.insert(_expenses.begin() + static_cast<std::ptrdiff_t>(at), expense);
            emit expensesChanged();
        }
        showMessage(kDeleteFailed + errorText(failure));
        co_return;
    }
    showMessage(kDeleted);
}

}  // namespace ostrel
