/*
 * Runs the customer list: it loads the signed-in user's profile, branch choices and customers,
 * filters them by search text, and adds or edits customers through a dialog. A load goes from the
 * profile to the scope (role, branch, choices), then to the customers, and ends by storing the
 * page for offline use; with no connection the stored page is tried first. List changes pass
 * through setCustomers, which rebuilds the search texts and then the shown rows, so m_customers,
 * m_haystacks and m_shown stay in step. Saves change the list before the store answers and undo
 * that on failure. The coroutines may outlive the screen, so after a wait they test a QPointer
 * before touching it.
 */
#include "customers_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <utility>

#include <async/async.h>
#include <cloud/exception.h>
#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/page_cache_store.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// Goes through QString, so Unicode white space is stripped as well as ASCII.
std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// A stored value "as text": empty when absent.
std::string textOf(const cloud::Value* value) {
    // A missing field and a stored null both become empty text, so callers test for emptiness
    // alone.
    if (!value || value->isNull())
        return {};
    if (value->isString())
        return value->asString();
    // Non-text values are turned into text rather than dropped: true gives "true", 12 gives "12",
    // 2.5 gives "2.5".
    if (value->isBool())
        return value->asBool() ? "true" : "false";
    if (value->isInteger())
        return std::to_string(value->asInteger());
    if (value->isDouble())
        return QString::number(value->asDouble()).toStdString();
    return value->debugString();
}

// Takes the reference by value: the coroutine frame then owns it for the whole wait, even when the
// caller passed a temporary.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

QCoro::Task<cloud::QuerySnapshot> readCollection(cloud::CollectionReference collection) {
    auto reading = collection.get();
    co_return co_await reading;
}

// The owner's branch choices: the company itself first, then its branches in store order.
QCoro::Task<std::vector<cloud::Map>> readBranchChoices(cloud::Firestore db, std::string companyId) {
    // The id is checked before it becomes part of a document path.
    detail::requireSegment("company", companyId);
    auto companyRead = readDocument(db.collection(docs::kCompanies).doc(companyId));
    const auto company = co_await companyRead;
    // A missing, null or blank company name ends as "" after trimming and is replaced by
    // kMainSite, so the first choice has a label.
    std::string companyName = trimmed(textOf(company.data().find("companyName")));
    if (companyName.empty())
        companyName = CustomersScreen::kMainSite;
    std::vector<cloud::Map> choices;
    // The company's own id serves as the branch id of this entry. The list therefore holds one
    // choice for a company without branches, which the dialog shows as fixed instead of as a
    // selection.
    choices.push_back(cloud::Map{{"id", companyId}, {"name", companyName}});
    auto branchesRead = readCollection(docs::companyCollection(db, companyId, docs::kBranches));
    const auto branches = co_await branchesRead;
    for (const auto& branch : branches.docs())
        choices.push_back(
            cloud::Map{{"id", branch.id()}, {"name", textOf(branch.data().find("name"))}});
    co_return choices;
}

}  // namespace

// The row model holds only keys and asks rowOf for a row's content through this callback. The
// model is a child of the screen, so the captured pointer is valid for as long as the model lives.
CustomersScreen::CustomersScreen(QObject* parent)
    : QObject(parent), m_rows(new RowListModel([this](int row) { return rowOf(row); }, this)) {
    _databaseService = makeScreenDatabaseService("CUSTOMERS");
    // The service must be set before this: a QCoro::Task starts running at once, and the load
    // copies _databaseService before its first wait.
    startTask(_loadUserAndBranches());
}

CustomersScreen::CustomersScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                                 QObject* parent)
    : QObject(parent),
      _databaseService(std::move(service)),
      m_rows(new RowListModel([this](int row) { return rowOf(row); }, this)) {
    if (startLoading)
        startTask(_loadUserAndBranches());
}

CustomersScreen::~CustomersScreen() = default;

void CustomersScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task));
}

// Without a data service there is no user, so callers handle a missing service and a signed-out
// user in the same way.
std::optional<cloud::User> CustomersScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void CustomersScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

void CustomersScreen::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

// Keeps the text as typed, outer spaces included; trimming and lower-casing happen in rebuildRows.
// The equality test ends a binding loop when the view writes the same text back.
void CustomersScreen::setSearchText(const QString& text) {
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    rebuildRows();
}

void CustomersScreen::clearSearch() {
    setSearchText(QString());
}

// The one place that replaces m_customers. m_haystacks[i] must describe m_customers[i], because
// rebuildRows reads both with the same index; changing the list elsewhere would break that
// pairing.
void CustomersScreen::setCustomers(std::vector<Customer> customers) {
    m_customers = std::move(customers);
    m_haystacks.clear();
    m_haystacks.reserve(m_customers.size());
    for (const auto& c : m_customers)
        m_haystacks.push_back(_searchTextOf(c));
    emit customersChanged();
    rebuildRows();
}

// ---- Search and rows ----

QString CustomersScreen::_searchTextOf(const Customer& customer) {
    // Searches whatever toMap yields, not just the fields a card shows. The values "Ada", null and
    // "B1" become "ada null b1", so a query may match a hidden field, the word "null", or text
    // running across two neighbouring values.
    const cloud::Map map = customer.toMap();
    QString joined;
    for (size_t i = 0; i < map.size(); ++i) {
        const cloud::Value& v = map.valueAt(i);
        if (i > 0)
            joined += QLatin1Char(' ');
        joined += v.isNull() ? QStringLiteral("null") : QString::fromStdString(textOf(&v));
    }
    return joined.toLower();
}

// Copies the shown customers in list order; m_shown holds indexes into m_customers, not customers.
std::vector<Customer> CustomersScreen::_filteredCustomers() const {
    std::vector<Customer> out;
    out.reserve(m_shown.size());
    for (size_t i : m_shown)
        out.push_back(m_customers[i]);
    return out;
}

// Resolves in order: no id, the user's own branch by the name in the profile, then the loaded
// choices. The online load fills the choices for owners only, so for other roles a customer of a
// different branch gets kUnknownBranch.
QString CustomersScreen::_getBranchName(const Customer& customer) const {
    const std::string& id = customer.branchId();
    if (id.empty())
        return kNotAssigned;
    if (id == m_branchId && !m_branchName.empty())
        return QString::fromStdString(m_branchName);
    for (const auto& choice : m_branchChoices) {
        if (textOf(choice.find("id")) == id)
            return QString::fromStdString(textOf(choice.find("name")));
    }
    return kUnknownBranch;
}

// Must run after a change to the customers, the search text or the branch names, since all three
// decide what the rows show.
void CustomersScreen::rebuildRows() {
    // Lower-cased to match the haystacks, which are stored in lower case: " ADA " becomes "ada"
    // and finds "ada null b1". A blank query keeps every customer.
    const QString query = m_searchText.trimmed().toLower();
    m_shown.clear();
    for (size_t i = 0; i < m_customers.size(); ++i) {
        if (query.isEmpty() || m_haystacks[i].contains(query))
            m_shown.push_back(i);
    }
    // A key pairs the customer's id with a hash of the texts rowOf puts on the card, branch name
    // included, so it changes when one of them does. A field newly shown by rowOf belongs in this
    // hash too.
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_shown.size());
    for (size_t i : m_shown) {
        const Customer& c = m_customers[i];
        keys.push_back({c.id(), qHashMulti(0, QByteArrayView(c.name()), QByteArrayView(c.phone()),
                                           QByteArrayView(c.email()), _getBranchName(c))});
    }
    // Comes after m_shown is complete, because rowOf looks rows up through m_shown.
    m_rows->setRows(std::move(keys));
    emit rowsChanged();
}

// The row is a position in the filtered list, not in m_customers, and must be below
// m_shown.size(); it is not checked here.
QVariantMap CustomersScreen::rowOf(int row) const {
    const Customer& c = m_customers[m_shown[static_cast<size_t>(row)]];
    const QString name = QString::fromStdString(c.name());
    return QVariantMap{
        {"id", QString::fromStdString(c.id())},
        {"badge", name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
        {"name", name},
        {"phone", QString::fromStdString(c.phone())},
        {"email", QString::fromStdString(c.email())},
        {"branchLine", QStringLiteral("Branch: ") + _getBranchName(c)},
    };
}

QVariantList CustomersScreen::rows() const {
    return m_rows->toList();
}

// ---- Loading ----

QCoro::Task<void> CustomersScreen::_loadUserAndBranches() {
    // Up to the first wait the object is certain to exist; after it the screen may have been
    // destroyed, which sets self to null. The shared_ptr copy keeps the service alive
    // independently of the screen.
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    try {
        // Offline, a stored page completes the load. When there is none, the code goes on to the
        // normal reads, whose failure then produces the message at the end.
        if (!ConnectivityService::instance().isOnline()) {
            auto fromCache = self->_loadCustomerPageFromCache();
            const bool shown = co_await fromCache;
            if (shown || !self)
                co_return;
        }
        const auto user = self->currentUser();
        if (!user || !service)
            throw ServiceError(messages::kNotLoggedIn);
        auto db = service->db();
        auto profileRead = readDocument(db.collection(docs::kUsers).doc(user->uid()));
        const auto profileSnap = co_await profileRead;
        if (!profileSnap.exists() || profileSnap.data().empty())
            throw ServiceError(messages::kProfileCouldNotBeFound);
        const cloud::Map& profile = profileSnap.data();
        const std::string companyId = trimmed(textOf(profile.find("companyId")));
        // Trimmed and lower-cased so that later comparisons can be exact: " Owner " becomes
        // "owner". A blank role counts as "staff", which gets no branch choices.
        std::string role =
            QString::fromStdString(trimmed(textOf(profile.find("role")))).toLower().toStdString();
        if (role.empty())
            role = "staff";
        const std::string branchId = trimmed(textOf(profile.find("branchId")));
        const std::string branchName = trimmed(textOf(profile.find("branchName")));
        std::string accountName = trimmed(textOf(profile.find("name")));
        const std::string memberId = trimmed(textOf(profile.find("memberId")));
        // The member record is read only when the profile itself has no name but does point to a
        // member.
        if (accountName.empty() && !memberId.empty()) {
            detail::requireSegment("company", companyId);
            detail::requireSegment("member", memberId);
            auto memberRead =
                readDocument(docs::companyCollection(db, companyId, docs::kMembers).doc(memberId));
            const auto member = co_await memberRead;
            if (member.exists())
                accountName = trimmed(textOf(member.data().find("name")));
        }
        if (companyId.empty())
            throw ServiceError(messages::kCompanyMissing);
        std::vector<cloud::Map> choices;
        if (role == "owner") {
            auto choicesRead = readBranchChoices(db, companyId);
            choices = co_await choicesRead;
        }
        if (!self)
            co_return;
        // The scope is assigned after all the reads it depends on, with no wait in between, so the
        // view never sees a new role with old branches.
        self->m_role = role;
        self->m_accountName = accountName;
        self->m_branchId = branchId;
        self->m_branchName = branchName;
        self->m_branchChoices = std::move(choices);
        emit self->scopeChanged();
        // Rows already listed must be rebuilt because their branch names may resolve differently
        // under the new scope.
        self->rebuildRows();

        // _readCustomers reports its own errors and returns false, so a failed list read does not
        // reach the catch below and shows one message, not two.
        auto listRead = self->_readCustomers();
        const bool listRead_ok = co_await listRead;
        if (!self)
            co_return;
        // A failed read leaves the stored page alone: an empty list would replace a good
        // snapshot that the next offline start still needs.
        if (!listRead_ok)
            co_return;
        // Asked again because the user may have signed out during the waits; the page is then not
        // stored.
        const auto stillSignedIn = self->currentUser();
        if (!stillSignedIn)
            co_return;
        PageScope scope{stillSignedIn->uid(), companyId, role, branchId, branchName, {}};
        for (const auto& choice : self->m_branchChoices)
            scope.branches.push_back(choice);
        CustomerPage page{std::move(scope), self->m_customers};
        auto saving = CustomerOfflineCacheService::instance().save(std::move(page));
        co_await saving;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Errors from anywhere in the sequence arrive here, including one from saving the page after
    // the list is already on screen.
    if (failure.empty() || !self)
        co_return;
    self->setLoading(false);
    self->showMessage(QString::fromStdString("Error loading customer information: " + failure));
}

// Returns true when a stored page was found and false when there is no user or no page. It also
// returns true if the screen went away during the read, which is why the caller tests its own
// pointer as well.
QCoro::Task<bool> CustomersScreen::_loadCustomerPageFromCache() {
    QPointer<CustomersScreen> self(this);
    const auto user = currentUser();
    if (!user)
        co_return false;
    auto reading = CustomerOfflineCacheService::instance().load(user->uid());
    const auto stored = co_await reading;
    if (!stored)
        co_return false;
    const cloud::Map& page = *stored;
    std::vector<cloud::Map> choices;
    // Entries that are not maps are skipped, so one odd entry does not cost the rest of the page.
    for (const auto& entry : page.get("branches").asArray()) {
        if (entry.isMap())
            choices.push_back(entry.asMap());
    }
    std::vector<Customer> customers;
    for (const auto& entry : page.get("customers").asArray()) {
        if (entry.isMap())
            customers.push_back(Customer::fromMap(entry.asMap()));
    }
    if (self) {
        const PageScope scope = PageCacheStore::scopeOf(page);
        self->m_role = scope.role.empty() ? "staff" : scope.role;
        self->m_branchId = scope.branchId;
        self->m_branchName = scope.branchName;
        // The choices go in before setCustomers, whose row rebuild looks branch names up in them.
        self->m_branchChoices = std::move(choices);
        emit self->scopeChanged();
        self->setCustomers(std::move(customers));
        self->setLoading(false);
    }
    co_return true;
}

// Returns whether the list was replaced. On failure the customers already listed stay, and the
// error is shown here.
QCoro::Task<bool> CustomersScreen::_readCustomers() {
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    std::vector<Customer> list;
    int unreadable = 0;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // The tally lives in the coroutine frame, so it outlasts the read it is passed to; its
        // count is taken once the list has arrived.
        const DatabaseService::UnreadableTally tally;
        auto reading = service->getCustomers(tally);
        list = co_await reading;
        unreadable = tally.count();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return false;
    // Cleared before the outcome is examined, so both success and failure end the loading state.
    self->setLoading(false);
    if (!failure.empty()) {
        self->showMessage(QString::fromStdString("Error loading customers: " + failure));
        co_return false;
    }
    self->setUnreadableCount(unreadable);
    self->setCustomers(std::move(list));
    co_return true;
}

// Reloads the list alone, leaving the scope and the stored page as they are; the result is dropped
// because _readCustomers has already reported it.
QCoro::Task<void> CustomersScreen::_loadCustomers() {
    auto reading = _readCustomers();
    co_await reading;
}

// ---- Adding and editing ----

CustomerDraftCheck CustomersScreen::_checkCustomer(bool editing, const std::string& role,
                                                   const QString& name,
                                                   const std::string& chosenBranch,
                                                   const std::string& screenBranch,
                                                   const std::string& customerBranch) {
    // Returns either an error or the branch to store. The name is tested first, whatever the role.
    if (name.trimmed().isEmpty())
        return {kNameRequired, {}};
    // An owner's choice is taken as it stands, even when empty; such a customer is then listed as
    // kNotAssigned.
    if (role == "owner")
        return {{}, chosenBranch};
    if (!editing)
        return screenBranch.empty() ? CustomerDraftCheck{kOwnBranchMissing, {}}
                                    : CustomerDraftCheck{{}, screenBranch};
    // An edit by someone else keeps the customer's own branch: customer "b2" on a screen for "b1"
    // stays in "b2", while a customer without a branch moves to "b1". It fails only when both are
    // empty.
    const std::string branch = customerBranch.empty() ? screenBranch : customerBranch;
    return branch.empty() ? CustomerDraftCheck{kCustomerBranchMissing, {}}
                          : CustomerDraftCheck{{}, branch};
}

// An exception_ptr can be examined only by throwing it again. It must not be null, so the caller
// tests that first.
bool CustomersScreen::_isConnectionLoss(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const cloud::Exception& e) {
        return e.code() == cloud::codes::kUnavailable ||
               e.code() == cloud::codes::kDeadlineExceeded;
    } catch (...) {
        return false;
    }
}

// Returns true when the customer was stored directly and false when it was queued. It throws when
// neither happened: the store refused for a reason other than the connection, or queueing failed.
QCoro::Task<bool> CustomersScreen::_saveCustomerWithOfflineFallback(Customer customer) {
    auto service = _databaseService;
    bool queue = !ConnectivityService::instance().isOnline();
    if (!queue) {
        std::exception_ptr failure;
        try {
            if (!service)
                throw ServiceError(messages::kNotLoggedIn);
            auto saving = service->saveCustomer(customer);
            co_await saving;
        } catch (...) {
            // The exception is kept instead of handled on the spot because C++ does not allow
            // co_await inside a catch block, and the fallback below has to wait.
            failure = std::current_exception();
        }
        // Errors such as a missing sign-in would not be cured by a later retry of the same write,
        // so they go to the caller instead of the queue.
        if (failure && !_isConnectionLoss(failure))
            std::rethrow_exception(failure);
        queue = static_cast<bool>(failure);
        if (!queue)
            co_return true;
    }
    const auto user = service ? service->auth().currentUser() : std::nullopt;
    auto enqueueing = OfflineQueueService::instance().enqueue(
        customer.toMap(), OfflineOperationType::CustomerCreate, user ? user->uid() : std::string());
    co_await enqueueing;
    co_return false;
}

// Same order and length as m_branchChoices, so a position in one is valid in the other.
std::vector<std::string> CustomersScreen::branchChoiceIds() const {
    std::vector<std::string> ids;
    for (const auto& choice : m_branchChoices)
        ids.push_back(textOf(choice.find("id")));
    return ids;
}

// Starts from a blank CustomerDialog so that nothing typed for an earlier customer remains.
void CustomersScreen::openCustomerDialog(std::optional<Customer> original) {
    m_dialog = CustomerDialog{};
    m_dialog.open = true;
    m_dialog.editing = original.has_value();
    // A fresh number for each opening lets a finishing save recognise its own dialog: a save begun
    // in dialog 3 does not close dialog 4 opened meanwhile.
    m_dialog.serial = ++m_dialogSerial;
    if (original) {
        m_dialog.name = QString::fromStdString(original->name());
        m_dialog.phone = QString::fromStdString(original->phone());
        m_dialog.email = QString::fromStdString(original->email());
        m_dialog.address = QString::fromStdString(original->address());
        m_dialog.chosenBranch = original->branchId();
    } else if (m_branchChoices.size() == 1) {
        m_dialog.chosenBranch = branchChoiceIds().front();
    }
    // Moved last, because the fields above are still read from it.
    m_dialog.original = std::move(original);
    emit customerDialogChanged();
}

void CustomersScreen::_addCustomer() {
    openCustomerDialog(std::nullopt);
}

// The row comes from the view and may no longer exist after the list has shrunk, so it is checked
// before being mapped through m_shown.
void CustomersScreen::_editCustomer(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_shown.size())
        return;
    openCustomerDialog(m_customers[m_shown[static_cast<size_t>(row)]]);
}

// Ignored unless an owner has the dialog open and the index names a choice; -1, the "nothing
// selected" index, is ignored too.
void CustomersScreen::chooseDialogBranch(int index) {
    const auto ids = branchChoiceIds();
    if (!m_dialog.open || !isOwner() || index < 0 || static_cast<size_t>(index) >= ids.size())
        return;
    m_dialog.chosenBranch = ids[static_cast<size_t>(index)];
    emit customerDialogChanged();
}

void CustomersScreen::closeCustomerDialog() {
    if (!m_dialog.open)
        return;
    m_dialog.open = false;
    emit customerDialogChanged();
}

QVariantMap CustomersScreen::customerDialog() const {
    QVariantMap out{{"open", m_dialog.open},
                    {"title", m_dialog.editing ? "Edit Customer" : "Add Customer"},
                    {"saveLabel", m_dialog.editing ? "Save Changes" : "Save"},
                    {"name", m_dialog.name},
                    {"phone", m_dialog.phone},
                    {"email", m_dialog.email},
                    {"address", m_dialog.address}};
    // The branch part has three forms: "none" for other roles or when no choices are loaded,
    // "fixed" for one choice, "choice" for several. The index stays -1 when the chosen branch is
    // empty or not among the choices.
    QString mode = "none";
    QStringList names;
    int index = -1;
    if (isOwner() && !m_branchChoices.empty()) {
        mode = m_branchChoices.size() == 1 ? "fixed" : "choice";
        const auto ids = branchChoiceIds();
        for (size_t i = 0; i < m_branchChoices.size(); ++i) {
            names << QString::fromStdString(textOf(m_branchChoices[i].find("name")));
            if (index < 0 && !m_dialog.chosenBranch.empty() && ids[i] == m_dialog.chosenBranch)
                index = static_cast<int>(i);
        }
    }
    out["branchMode"] = mode;
    out["fixedBranchName"] = names.isEmpty() ? QString() : names.front();
    out["branchNames"] = names;
    out["branchIndex"] = index;
    return out;
}

// Validates and starts the save, but leaves the dialog open: the save closes it on success, so
// after an error the user still has the entered text.
void CustomersScreen::saveCustomerDialog(const QString& name, const QString& phone,
                                         const QString& email, const QString& address) {
    if (!m_dialog.open)
        return;
    const std::string customerBranch = m_dialog.original ? m_dialog.original->branchId() : "";
    const auto check = _checkCustomer(m_dialog.editing, m_role, name, m_dialog.chosenBranch,
                                      m_branchId, customerBranch);
    if (!check.error.isEmpty()) {
        showMessage(check.error);
        return;
    }
    // An edit keeps the id and creation time of the original. A new customer gets the present time
    // for both, the id being the milliseconds since 1970 as text.
    const DateTime createdAt = m_dialog.original ? m_dialog.original->createdAt() : DateTime::now();
    Customer customer(Customer::Fields{
        .id = m_dialog.original ? m_dialog.original->id()
                                : std::to_string(QDateTime::currentMSecsSinceEpoch()),
        .name = name.trimmed().toStdString(),
        .phone = phone.trimmed().toStdString(),
        .email = email.trimmed().toStdString(),
        .address = address.trimmed().toStdString(),
        .createdAt = createdAt,
        .branchId = check.branchId,
    });
    // The original goes along as a copy, since m_dialog may be reset for another customer before
    // the save ends.
    if (m_dialog.original)
        startTask(_saveEditedCustomer(std::move(customer), *m_dialog.original, m_dialog.serial));
    else
        startTask(_addNewCustomer(std::move(customer), m_dialog.serial));
}

QCoro::Task<void> CustomersScreen::_addNewCustomer(Customer customer, int serial) {
    QPointer<CustomersScreen> self(this);
    {
        // Lists the customer before the save is answered. This runs before the first wait, so
        // using members directly is valid here.
        auto list = m_customers;
        list.push_back(customer);
        setCustomers(std::move(list));
    }
    std::string failure;
    bool online = false;
    try {
        auto saving = self->_saveCustomerWithOfflineFallback(customer);
        online = co_await saving;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.empty()) {
        if (!self)
            co_return;
        // Nothing unsaved stays listed as if it were saved.
        auto list = self->m_customers;
        // Removes by id from the current list instead of restoring the earlier copy, which would
        // discard a reload or another addition made during the save.
        std::erase_if(list, [&](const Customer& c) { return c.id() == customer.id(); });
        self->setCustomers(std::move(list));
        self->showMessage(QString::fromStdString("Error saving customer: " + failure));
        co_return;
    }
    // The customer is stored or queued: the dialog closes at once, and the page cache follows
    // (written off the UI thread; a failed cache update is not a failed save).
    if (!self)
        co_return;
    // A dialog the user has closed, or reopened for something else, is left alone, and in that
    // case the success message is not shown either.
    if (self->m_dialog.open && self->m_dialog.serial == serial) {
        self->closeCustomerDialog();
        self->showMessage(online ? kSaved : kSavedOffline);
    }
    auto caching = self->keepCacheCurrent();
    co_await caching;
}

QCoro::Task<void> CustomersScreen::_saveEditedCustomer(Customer edited, Customer previous,
                                                       int serial) {
    QPointer<CustomersScreen> self(this);
    auto service = _databaseService;
    // Swaps an entry only if it still equals the expected version in full, not just by id. With
    // "Ada" edited to "Ada B", undoing looks for "Ada B"; if a reload has brought a different
    // version, nothing is changed.
    auto replace = [](CustomersScreen* screen, const Customer& from, const Customer& to) {
        auto list = screen->m_customers;
        for (auto& c : list) {
            if (c.id() == from.id() && c == from) {
                c = to;
                screen->setCustomers(std::move(list));
                return;
            }
        }
    };
    // Shows the edit at once. Unlike adding, this method has no queue to fall back on: any
    // exception from the update leads to the undo below.
    replace(this, previous, edited);
    std::string failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // Only this customer, and never its deletion fields.
        auto saving = service->updateCustomerDetails(edited);
        co_await saving;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.empty()) {
        // Back to the stored version, unless a reload has replaced the entry meanwhile.
        replace(self, edited, previous);
        self->showMessage(QString::fromStdString("Error updating customer: " + failure));
        co_return;
    }
    if (self->m_dialog.open && self->m_dialog.serial == serial) {
        self->closeCustomerDialog();
        self->showMessage(kUpdated);
    }
    auto caching = self->keepCacheCurrent();
    co_await caching;
}

// Copies the current list into the stored page, so the next offline start includes the change just
// made. Members are read only before the wait, so the body does not need the screen afterwards.
QCoro::Task<void> CustomersScreen::keepCacheCurrent() {
    const auto user = currentUser();
    if (!user)
        co_return;
    try {
        auto updating =
            CustomerOfflineCacheService::instance().updateCustomers(m_customers, user->uid());
        co_await updating;
    } catch (const std::exception& e) {
        // Logged and not shown: by this point the customer itself has been stored or queued, and
        // only the offline copy lags behind.
        log(std::string("CUSTOMERS: PAGE CACHE NOT UPDATED: ") + e.what());
    }
}

}  // namespace ostrel
