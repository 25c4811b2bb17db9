/*
 * Shows a company's branches as cards, lets the owner add, edit and delete them, and opens an
 * overview of one branch for any role. _loadCompanyInformation reads the user's profile first,
 * because the company id it yields is needed by subscribe, whose live query replaces m_branches
 * through setBranches at each snapshot. Saving and deleting go to the service and leave m_branches
 * alone; the list follows when the query reports the change. The dialogs' state lives in members
 * that the view reads as maps, while the coroutines work on copies and check a QPointer after
 * waiting before they touch the screen.
 */
#include "branches_screen.h"
#include "ui/screen_support.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include <async/async.h>
#include <cloud/exception.h>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace bf = docs::branchField;
namespace mf = docs::memberField;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A stored field's text form, "" when absent (not trimmed).
std::string rawText(const cloud::Map& map, std::string_view field) {
    const cloud::Value* value = map.find(field);
    if (!value || value->isNull())
        return {};
    // A string is returned with its surrounding blanks, which _loadOverview counts on when it
    // compares roles.
    if (value->isString())
        return value->asString();
    // Numbers and truth values read as their text; trimming cannot change those.
    return docs::text(map, field);
}

// Missing and null are the same here, but a stored empty string is present: a branch with an empty
// name shows that empty name and not the unnamed text.
bool isAbsent(const cloud::Map& map, std::string_view field) {
    const cloud::Value* value = map.find(field);
    return !value || value->isNull();
}

// Takes the reference by value so that the coroutine's frame owns it. The caller passes a
// temporary and waits in a later statement, when a reference parameter would already dangle.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

}  // namespace

BranchesScreen::BranchesScreen(QObject* parent) : QObject(parent) {
    makeCardModel();
    _databaseService = makeScreenDatabaseService("BRANCHES");
    // The task runs inside the constructor up to its first wait. Without a service or a user it
    // ends there, before anyone outside can be connected to companyChanged, so a view has to read
    // page() at the start and not only wait for the signal.
    startTask(_loadCompanyInformation());
}

BranchesScreen::BranchesScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                               QObject* parent)
    : QObject(parent), _databaseService(std::move(service)) {
    makeCardModel();
    if (startLoading)
        startTask(_loadCompanyInformation());
}

BranchesScreen::~BranchesScreen() = default;

void BranchesScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task));
}

std::optional<cloud::User> BranchesScreen::currentUser() const {
    // Empty without a service too, so a caller that gets a user also knows that there was a
    // service.
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void BranchesScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

// ---- State read by the view ----

bool BranchesScreen::_canManageBranches() const {
    // m_role was lower-cased when the profile was read, so the letter case stored there plays no
    // part.
    return m_role == docs::role::kOwner;
}

QString BranchesScreen::page() const {
    // Tested first because the company id is also unset while the profile is being read; in the
    // other order the screen would claim "noCompany" during a normal start. A profile that could
    // not be read does end on that page.
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_companyId)
        return QStringLiteral("noCompany");
    return QStringLiteral("list");
}

QString BranchesScreen::listState() const {
    // An error outranks a list that is already there. The snapshot flag then keeps an unanswered
    // query apart from a company without branches, as m_branches is empty in both cases.
    if (!m_listError.isEmpty())
        return QStringLiteral("error");
    if (!m_firstSnapshot)
        return QStringLiteral("waiting");
    return m_branches.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QString BranchesScreen::emptyText() const {
    return _canManageBranches()
               ? QStringLiteral("Create your first branch to get started.")
               : QStringLiteral("No branches have been created for this company yet.");
}

QString BranchesScreen::heading() const {
    const auto count = m_branches.size();
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Branch") : QStringLiteral(" Branches"));
}

void BranchesScreen::makeCardModel() {
    m_cardModel = new RowListModel(
        [this](int row) {
            // No filter lies between them, so a row is directly an index into m_branches. The card
            // uses m_cardsManageable, the value that went into the row's stamp, so that card and
            // stamp cannot disagree about the role.
            const Branch& branch = m_branches.at(static_cast<size_t>(row));
            return _buildBranchCard(branch.id, branch.data, m_cardsManageable);
        },
        this);
}

QStringList BranchesScreen::statusLabels() {
    return {QStringLiteral("Active"), QStringLiteral("Inactive")};
}

// Must keep the order of statusLabels: the dialog's index picks the label from one list and the
// stored value from the other, and statusIndexOf returns 0 or 1 for these same places. A new
// status needs a change in all three.
QStringList BranchesScreen::statusValues() {
    return {docs::branchStatus::kActive, docs::branchStatus::kInactive};
}

std::string BranchesScreen::statusOf(const cloud::Map& branch) {
    // A branch stored without a status counts as active. Any other text is kept, lower-cased, and
    // appears on the card as it is.
    if (isAbsent(branch, bf::kStatus))
        return docs::branchStatus::kActive;
    return docs::lower(rawText(branch, bf::kStatus));
}

int BranchesScreen::statusIndexOf(const cloud::Map& branch) {
    // Blanks around the status are ignored here, while the card compares the untrimmed text.
    // Whatever is not inactive selects index 0.
    return docs::trim(statusOf(branch)) == docs::branchStatus::kInactive ? 1 : 0;
}

QVariantMap BranchesScreen::_buildInformationRow(const QString& icon, const QString& text) {
    return QVariantMap{{"icon", icon}, {"text", text}};
}

QVariantMap BranchesScreen::_buildBranchSummaryCard(const QString& icon, const QString& label,
                                                    const QString& countText) {
    return QVariantMap{{"icon", icon}, {"label", label}, {"count", countText}};
}

QVariantMap BranchesScreen::_buildBranchCard(const std::string& branchId, const cloud::Map& branch,
                                             bool canManage) {
    const std::string status = statusOf(branch);
    QVariantList rows;
    const std::pair<const char*, const char*> fields[] = {
        {bf::kAddress, "location_on"}, {bf::kPhone, "phone"}, {bf::kEmail, "email"}};
    for (const auto& [field, icon] : fields) {
        const QString value = qs(rawText(branch, field));
        // The value is not trimmed, so only an absent or truly empty field loses its row.
        if (!value.isEmpty())
            rows.append(_buildInformationRow(QString::fromLatin1(icon), value));
    }
    return QVariantMap{
        {"id", qs(branchId)},
        {"name", isAbsent(branch, bf::kName) ? QString(docs::kUnnamedBranch)
                                             : qs(rawText(branch, bf::kName))},
        {"status", qs(status).toUpper()},
        {"active", status == docs::branchStatus::kActive},
        {"infoRows", rows},
        {"hint", QStringLiteral("Click branch to view details")},
        {"canManage", canManage},
    };
}

void BranchesScreen::setBranches(std::vector<Branch> branches) {
    // The list and the role flag are both replaced before setRows, because the model's card
    // function reads them. Pointers handed out earlier by findBranch are invalid from here on.
    m_branches = std::move(branches);
    m_cardsManageable = _canManageBranches();
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_branches.size());
    for (size_t i = 0; i < m_branches.size(); ++i) {
        const Branch& branch = m_branches[i];
        // The stamp starts from the role flag, so a change of role alone gives every row a new key
        // and its card is built again.
        size_t stamp = m_cardsManageable ? 1 : 0;
        try {
            // The whole document is hashed, not only the fields on the card, so a change to any
            // stored field renews the row.
            stamp = RowListModel::mixed(
                stamp, std::hash<std::string>{}(fields::textForm(cloud::Value(branch.data))));
        } catch (const std::exception&) {
            stamp = RowListModel::mixed(stamp, i);  // a field with no text form
        }
        keys.push_back({branch.id.empty() ? "#" + std::to_string(i) : branch.id, stamp});
    }
    m_cardModel->setRows(std::move(keys));
    emit branchesChanged();
}

// The result points into m_branches and holds only until the next snapshot replaces the list, so
// callers copy what they need before they start a task. Null means that the branch has left the
// list.
const BranchesScreen::Branch* BranchesScreen::findBranch(const QString& branchId) const {
    const std::string id = branchId.toStdString();
    for (const auto& branch : m_branches) {
        if (branch.id == id)
            return &branch;
    }
    return nullptr;
}

// ---- Loading ----

cloud::CollectionReference BranchesScreen::_branchesReference() const {
    // Throws instead of returning an empty reference. subscribe is called inside the try block of
    // _loadCompanyInformation, which turns the exception into a message.
    if (!m_companyId || !_databaseService)
        throw ServiceError(kCompanyMissing);
    return docs::companyBranches(_databaseService->db(), *m_companyId);
}

QCoro::Task<void> BranchesScreen::_loadCompanyInformation() {
    QPointer<BranchesScreen> self(this);
    auto service = _databaseService;
    const auto user = currentUser();
    // Having no user or no service is not reported as an error: the screen just moves from
    // "loading" to "noCompany".
    if (!user || !service) {
        m_loading = false;
        emit companyChanged();
        co_return;
    }
    std::string failure;
    try {
        auto reading = readDocument(docs::userProfile(service->db(), user->uid()));
        const auto profile = co_await reading;
        if (!profile.exists())
            throw ServiceError(kProfileMissing);
        const std::string companyId = docs::text(profile.data(), docs::profileField::kCompanyId);
        const std::string role = docs::lowerText(profile.data(), docs::profileField::kRole);
        if (companyId.empty())
            throw ServiceError(kCompanyMissing);
        // The id becomes a path segment of every read and write below.
        docs::checkedId("company", companyId);
        // Everything since the wait worked on locals only, so the check can stand here, just
        // before the first use of a member.
        if (!self)
            co_return;
        // Company and role are set before the signal and before subscribe: the query needs the id
        // for its path, and setBranches needs the role to decide what the cards offer.
        self->m_companyId = companyId;
        self->m_role = role;
        self->m_loading = false;
        emit self->companyChanged();
        self->subscribe();
    } catch (...) {
        // Also catches what subscribe throws. By then the company id is already set, so the page
        // is "list" and the message tells what went wrong.
        failure = errorText(std::current_exception());
    }
    if (failure.empty() || !self)
        co_return;
    log("BRANCHES: ERROR LOADING COMPANY: " + failure);
    self->m_loading = false;
    emit self->companyChanged();
    self->showMessage(qs(kLoadFailed + failure));
}

void BranchesScreen::subscribe() {
    QPointer<BranchesScreen> self(this);
    // Puts listState back to "waiting" until the new query answers.
    m_firstSnapshot = false;
    m_listError.clear();
    // A document without createdAt is not part of this ordered query.
    auto query = _branchesReference().orderBy(bf::kCreatedAt);
    m_subscription = query.addSnapshotListener(
        [self](const cloud::QuerySnapshot& snapshot) {
            // The callback holds a QPointer and not a bare `this`, so a snapshot that arrives
            // after the screen has gone is dropped.
            if (!self)
                return;
            std::vector<Branch> branches;
            branches.reserve(snapshot.size());
            for (const auto& doc : snapshot.docs())
                branches.push_back(Branch{doc.id(), doc.data()});
            // Both are updated before setBranches, which emits branchesChanged: a view that reads
            // listState on that signal must not find the old "waiting" or "error".
            self->m_firstSnapshot = true;
            self->m_listError.clear();
            self->setBranches(std::move(branches));
        },
        [self](const cloud::Exception& error) {
            if (!self)
                return;
            log("BRANCHES: STREAM ERROR: [" + error.code() + "] " + error.message());
            // m_branches is left as it was; listState covers it with the error until a snapshot
            // clears the text. setBranches does not run here, so the signal has to be sent by
            // hand.
            self->m_listError = QString(kListFailed) + QStringLiteral("\n\n") +
                                qs(errorText(std::make_exception_ptr(error)));
            emit self->branchesChanged();
        });
}

// ---- Create and edit ----

void BranchesScreen::_showBranchDialog(const QString& branchId) {
    if (!_canManageBranches())
        return;
    // Starts from a fresh dialog so that nothing typed into an earlier one is carried over. An
    // empty id means adding; an id that is no longer in the list opens nothing.
    BranchDialog dialog;
    if (!branchId.isEmpty()) {
        const Branch* branch = findBranch(branchId);
        if (!branch)
            return;
        dialog.editing = true;
        dialog.branchId = branch->id;
        dialog.name = qs(rawText(branch->data, bf::kName));
        dialog.address = qs(rawText(branch->data, bf::kAddress));
        dialog.phone = qs(rawText(branch->data, bf::kPhone));
        dialog.email = qs(rawText(branch->data, bf::kEmail));
        dialog.statusIndex = statusIndexOf(branch->data);
    }
    dialog.open = true;
    // Each opening gets a number of its own, by which _saveBranch later recognises the dialog it
    // was started from.
    dialog.serial = ++m_dialogSerial;
    m_dialog = std::move(dialog);
    emit branchDialogChanged();
}

QVariantMap BranchesScreen::branchDialog() const {
    return QVariantMap{
        {"open", m_dialog.open},
        {"title", m_dialog.editing ? "Edit Branch" : "Add Branch"},
        {"saveLabel", m_dialog.editing ? "Save Changes" : "Create Branch"},
        {"name", m_dialog.name},
        {"address", m_dialog.address},
        {"phone", m_dialog.phone},
        {"email", m_dialog.email},
        {"statusIndex", m_dialog.statusIndex},
        {"statusLabels", statusLabels()},
        {"saving", m_dialog.saving},
        {"serial", m_dialog.serial},
    };
}

void BranchesScreen::closeBranchDialog() {
    if (!m_dialog.open)
        return;
    // Only the flags change, so the texts stay readable while the view closes. A save that is
    // already running goes on, and finds on its return that its dialog is no longer open.
    m_dialog.open = false;
    m_dialog.saving = false;
    emit branchDialogChanged();
}

void BranchesScreen::saveBranchDialog(const QString& name, const QString& address,
                                      const QString& phone, const QString& email, int statusIndex) {
    if (!m_dialog.open || !_canManageBranches())
        return;
    // One save per dialog at a time: a second press while the first is stored would create
    // the branch twice.
    if (m_dialog.saving)
        return;
    const QStringList values = statusValues();
    // An index outside the list, such as -1, is stored as the first status instead of reading past
    // the end of `values`.
    if (statusIndex < 0 || statusIndex >= values.size())
        statusIndex = 0;
    // The typed texts are kept before the name is checked, because branchDialogChanged makes a
    // view read the map again, and it would otherwise get back the values from when the dialog was
    // opened.
    m_dialog.name = name;
    m_dialog.address = address;
    m_dialog.phone = phone;
    m_dialog.email = email;
    m_dialog.statusIndex = statusIndex;
    // A name of blanks only is refused and the dialog stays open. The other fields may be empty.
    if (name.trimmed().isEmpty()) {
        emit branchDialogChanged();
        showMessage(kNameRequired);
        return;
    }
    // Has to come before startTask: the coroutine runs at once and, if it fails before its first
    // wait, has already set `saving` back to false when startTask returns.
    m_dialog.saving = true;
    emit branchDialogChanged();
    // An empty id tells _saveBranch to create a branch instead of updating one.
    startTask(_saveBranch(m_dialog.serial, m_dialog.editing ? m_dialog.branchId : std::string(),
                          name, address, phone, email, values[statusIndex].toStdString()));
}

QCoro::Task<void> BranchesScreen::_saveBranch(int serial, std::string branchId, QString name,
                                              QString address, QString phone, QString email,
                                              std::string status) {
    // The parameters are taken by value, so they live in the coroutine's frame and outlast the
    // dialog they came from.
    QPointer<BranchesScreen> self(this);
    auto service = _databaseService;
    const bool editing = !branchId.empty();
    std::string failure;
    try {
        const auto user = currentUser();
        if (!user || !m_companyId || !service)
            throw ServiceError(kNoSaveScope);
        // A local copy keeps the id the same for the whole write, whatever happens to the screen
        // meanwhile.
        const std::string companyId = *m_companyId;
        // Trimmed only here, so "  Main  " is stored as "Main" while the dialog keeps what was
        // typed.
        DatabaseService::BranchFields fields{
            name.trimmed().toStdString(), address.trimmed().toStdString(),
            phone.trimmed().toStdString(), email.trimmed().toStdString(), std::move(status)};
        if (editing) {
            auto writing = service->updateBranch(companyId, branchId, std::move(fields));
            co_await writing;
        } else {
            auto writing = service->createBranch(companyId, std::move(fields));
            co_await writing;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Logged before the check on the screen, so a failed write leaves a trace even when nobody is
    // left to show a message to.
    if (!failure.empty())
        log("BRANCH SAVE ERROR: " + failure);
    if (!self)
        co_return;
    // If dialog 3 is closed during its save and another is opened as 4, the result of 3 finds 3 !=
    // 4 and neither closes dialog 4 nor clears its `saving` flag.
    const bool sameDialog = self->m_dialog.open && self->m_dialog.serial == serial;
    if (!failure.empty()) {
        if (sameDialog) {
            self->m_dialog.saving = false;
            emit self->branchDialogChanged();
        }
        // Shown even when the dialog was closed meanwhile: nothing was stored.
        self->showMessage(qs(kSaveFailed + failure));
        co_return;
    }
    // A save that succeeds after its dialog was closed ends without a message; the query brings
    // the change into the list.
    if (!sameDialog)
        co_return;
    self->closeBranchDialog();
    self->showMessage(editing ? kUpdated : kCreated);
}

// ---- Delete ----

void BranchesScreen::_deleteBranch(const QString& branchId) {
    if (!_canManageBranches())
        return;
    const Branch* branch = findBranch(branchId);
    if (!branch)
        return;
    // This only opens the question. Id and name are copied, so a snapshot that arrives before the
    // answer changes neither the text nor the branch it is about.
    m_deleting = Deleting{branch->id, isAbsent(branch->data, bf::kName)
                                          ? QStringLiteral("this branch")
                                          : qs(rawText(branch->data, bf::kName))};
    emit deleteDialogChanged();
}

QVariantMap BranchesScreen::deleteDialog() const {
    if (!m_deleting)
        return QVariantMap{{"open", false}, {"title", "Delete Branch"}, {"question", QString()}};
    return QVariantMap{
        {"open", true},
        {"title", "Delete Branch"},
        {"question", QStringLiteral("Are you sure you want to delete \"") + m_deleting->name +
                         QStringLiteral("\"?")},
    };
}

void BranchesScreen::cancelDelete() {
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deleteDialogChanged();
}

void BranchesScreen::confirmDelete() {
    // The role is checked again because it could differ from what it was when the question was
    // opened.
    if (!m_deleting || !_canManageBranches())
        return;
    // The id is taken out before reset() destroys it. Since the question is closed before the task
    // starts, a second press finds nothing to confirm.
    std::string id = m_deleting->id;
    m_deleting.reset();
    emit deleteDialogChanged();
    startTask(_removeBranch(std::move(id)));
}

QCoro::Task<void> BranchesScreen::_removeBranch(std::string branchId) {
    QPointer<BranchesScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    try {
        // Thrown inside the try block, so a missing company or service reaches the user by the
        // same path as a failed delete.
        if (!m_companyId || !service)
            throw ServiceError(kNoSaveScope);
        auto removing = service->deleteBranch(*m_companyId, branchId);
        co_await removing;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.empty())
        log("BRANCH DELETE ERROR: " + failure);
    if (!self)
        co_return;
    self->showMessage(failure.empty() ? QString(kDeleted) : qs(kDeleteFailed + failure));
}

// ---- Overview ----

void BranchesScreen::_showBranchOverview(const QString& branchId) {
    // No role check here, unlike the actions that change a branch.
    const Branch* branch = findBranch(branchId);
    if (!branch)
        return;
    // `branch` may dangle after the next snapshot, so the coroutine gets its own copies of the id
    // and the name.
    startTask(_loadOverview(branch->id, qs(docs::branchNameOf(branch->data))));
}

QCoro::Task<void> BranchesScreen::_loadOverview(std::string branchId, QString name) {
    QPointer<BranchesScreen> self(this);
    auto service = _databaseService;
    std::string failure;
    std::vector<cloud::Map> members, customers;
    try {
        if (!m_companyId || !service)
            throw ServiceError(kCompanyMissing);
        const std::string companyId = *m_companyId;
        // The two reads run one after the other, and a failure in either drops both results, so
        // the overview never opens with members but no customers because of an error.
        auto membersRead = service->getBranchMembers(companyId, branchId);
        members = co_await membersRead;
        auto customersRead = service->getBranchCustomers(companyId, branchId);
        customers = co_await customersRead;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.empty())
        log("BRANCH OVERVIEW ERROR: " + failure);
    if (!self)
        co_return;
    if (!failure.empty()) {
        self->showMessage(qs(kOverviewFailed + failure));
        co_return;
    }
    // Built in a local and moved in as a whole at the end; until then the view keeps reading the
    // previous state.
    Overview overview;
    overview.open = true;
    overview.name = std::move(name);
    for (const auto& member : members) {
        // Lower-cased but not trimmed: "Manager " belongs to no group.
        const std::string role = docs::lower(rawText(member, mf::kRole));
        std::vector<OverviewLine>* group = nullptr;
        QString icon;
        if (role == docs::role::kManager) {
            group = &overview.managers;
            icon = QStringLiteral("person");
        } else if (role == docs::role::kAdmin) {
            group = &overview.admins;
            icon = QStringLiteral("admin_panel_settings");
        } else if (role == docs::role::kStaff) {
            group = &overview.staff;
            icon = QStringLiteral("badge");
        }
        // A member whose role matches none of the three groups is left out, and so is missing from
        // the counts too.
        if (!group)
            continue;
        const QString memberName = qs(rawText(member, mf::kName)).trimmed();
        const QString email = qs(rawText(member, mf::kEmail));
        // The name comes first, then the email, then "Unknown". A name of blanks only counts as
        // missing; the email then stands both as the title and as the subtitle.
        const QString title = !memberName.isEmpty() ? memberName
                              : !email.isEmpty()    ? email
                                                    : QStringLiteral("Unknown");
        group->push_back(OverviewLine{icon, title, email});
    }
    for (const auto& customer : customers) {
        const QString customerName =
            isAbsent(customer, "name") ? QString(kUnnamedCustomer) : qs(rawText(customer, "name"));
        overview.customers.push_back(OverviewLine{QStringLiteral("person_outline"), customerName,
                                                  qs(rawText(customer, "phone"))});
    }
    self->m_overview = std::move(overview);
    emit self->overviewChanged();
}

QVariantMap BranchesScreen::overview() const {
    auto lines = [](const std::vector<OverviewLine>& group) {
        QVariantList out;
        for (const auto& line : group)
            out.append(QVariantMap{
                {"icon", line.icon}, {"title", line.title}, {"subtitle", line.subtitle}});
        return out;
    };
    // The counts are taken from the same vectors as the lines, at the time of reading, so a tile
    // always agrees with the section it sums up.
    auto count = [](const std::vector<OverviewLine>& group) {
        return QString::number(group.size());
    };
    const Overview& o = m_overview;
    return QVariantMap{
        {"open", o.open},
        {"name", o.name},
        {"heading", QStringLiteral("Branch Overview")},
        {"counts",
         QVariantList{
             _buildBranchSummaryCard("groups", "Managers", count(o.managers)),
             _buildBranchSummaryCard("admin_panel_settings", "Admins", count(o.admins)),
             _buildBranchSummaryCard("badge", "Staff", count(o.staff)),
             _buildBranchSummaryCard("people", "Customers", count(o.customers)),
         }},
        {"sections",
         QVariantList{
             QVariantMap{{"title", "Managers"},
                         {"emptyText", "No manager assigned."},
                         {"lines", lines(o.managers)}},
             QVariantMap{{"title", "Admins"},
                         {"emptyText", "No admin assigned to this branch."},
                         {"lines", lines(o.admins)}},
             QVariantMap{{"title", "Staff"},
                         {"emptyText", "No staff assigned to this branch."},
                         {"lines", lines(o.staff)}},
             QVariantMap{{"title", "Customers"},
                         {"emptyText", "No customers in this branch."},
                         {"lines", lines(o.customers)}},
         }},
    };
}

void BranchesScreen::closeOverview() {
    if (!m_overview.open)
        return;
    // Replacing the whole value drops the member and customer lists together with the open flag,
    // so nothing of this branch is left when the next overview opens.
    m_overview = Overview{};
    emit overviewChanged();
}

}  // namespace ostrel
