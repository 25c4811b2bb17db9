/*
 * Loads the signed-in user's profile, company, members and branches into one set of fields, from
 * which the page name, rows, workplace list and dialog maps are computed on demand. The view's
 * actions check what they can locally and start a coroutine through startTask; the writes to
 * members and the company go through the company users service. After a successful write the
 * coroutine runs _loadCompanyUsers again instead of patching the held list. stateChanged both
 * notifies the view and rebuilds the row keys, so it has to follow a change of members or role. A
 * coroutine may resume after the screen is gone, which the QPointer named self detects.
 */
#include "company_users_screen.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <utility>

#include "models/account_documents.h"
#include "services/company_users_service.h"
#include "services/diagnostics.h"
#include "services/local_preferences.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace pf = docs::profileField;
namespace cf = docs::companyField;
namespace mf = docs::memberField;
namespace bf = docs::branchField;
namespace cu = companyusers;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A stored field as it is (untrimmed text; numbers and truth values as their text), or
// `fallback` when absent or none.
std::string storedText(const cloud::Map& map, std::string_view field, std::string fallback = {}) {
    const cloud::Value* value = map.find(field);
    if (!value || value->isNull())
        return fallback;
    // A stored empty string is returned here rather than the fallback, so rowOf tests role and
    // status for blankness once more.
    if (value->isString())
        return value->asString();
    return docs::text(map, field);
}

// Goes through QString because its toUpper works on Unicode characters, not on UTF-8 bytes.
std::string upper(const std::string& text) {
    return qs(text).toUpper().toStdString();
}

// The error's text without the "Exception: " of the system's own errors.
std::string failureText(const std::exception_ptr& error) {
    return withoutExceptionPrefix(errorText(error));
}

// An exception_ptr shows its type only when rethrown. It must not be null here, so callers test
// the failure first.
bool isRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const cu::Refusal&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The reference is taken by value so that it lives in the coroutine frame. Callers pass
// temporaries and await the task in a later statement, when a reference parameter would already
// dangle.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference ref) {
    auto reading = ref.get();
    co_return co_await std::move(reading);
}

QCoro::Task<cloud::QuerySnapshot> readQuery(cloud::Query query) {
    auto reading = query.get();
    co_return co_await std::move(reading);
}

}  // namespace

CompanyUsersScreen::CompanyUsersScreen(QObject* parent)
    : CompanyUsersScreen(gates::Backend::defaultApp(), LocalPreferences::shared(), true, parent) {}

CompanyUsersScreen::CompanyUsersScreen(gates::Backend backend,
                                       std::shared_ptr<LocalPreferences> preferences,
                                       bool startLoading, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_preferences(std::move(preferences)) {
    // The callback reads m_members by position at the moment a row is wanted, so the keys given to
    // setRows must have the same order and length as m_members.
    m_rowModel = new RowListModel(
        [this](int row) { return rowOf(m_members.at(static_cast<size_t>(row))); }, this);
    // Every change of the screen's state may touch the members or who may manage them.
    connect(this, &CompanyUsersScreen::stateChanged, m_rowModel, [this] { updateRows(); });
    // Comes after the connection because QCoro tasks start eagerly: with no signed-in user,
    // _loadCompanyUsers emits stateChanged before it even returns.
    if (startLoading)
        startTask(_loadCompanyUsers());
}

CompanyUsersScreen::~CompanyUsersScreen() = default;

void CompanyUsersScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task), "COMPANY USERS");
}

// The coroutines dereference m_backend.db only after this has returned a user, so the validity
// test here guards them too.
std::optional<cloud::User> CompanyUsersScreen::currentUser() const {
    return m_backend.valid() ? m_backend.currentUser() : std::nullopt;
}

void CompanyUsersScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

// ---- State read by the view ----

CompanyUsersScreen::Member CompanyUsersScreen::memberOf(const std::string& id,
                                                        const cloud::Map& data) {
    // The values follow the declaration order of Member. All eight are strings, so a swapped pair
    // would compile unnoticed. Absent role and status become staff and active.
    return Member{id,
                  storedText(data, mf::kUserId),
                  storedText(data, mf::kName),
                  storedText(data, mf::kEmail),
                  storedText(data, mf::kRole, docs::role::kStaff),
                  storedText(data, mf::kStatus, docs::memberStatus::kActive),
                  storedText(data, mf::kBranchId),
                  storedText(data, mf::kBranchName)};
}

QString CompanyUsersScreen::page() const {
    // Tested first because m_companyId is also empty before the first load ends. m_loading starts
    // true and is only ever cleared, so a later refresh keeps the current page visible while it
    // reads.
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_companyId)
        return _canManageUsers() ? QStringLiteral("createCompany") : QStringLiteral("unavailable");
    return QStringLiteral("members");
}

bool CompanyUsersScreen::_canManageUsers() const {
    // An exact comparison is enough because the load lower-cases the role before storing it in
    // m_role.
    return m_role == docs::role::kOwner;
}

QString CompanyUsersScreen::_roleIcon(const QString& role) {
    const QString r = role.toLower();
    if (r == QLatin1String(docs::role::kOwner))
        return QStringLiteral("workspace_premium");
    if (r == QLatin1String(docs::role::kAdmin))
        return QStringLiteral("admin_panel_settings");
    if (r == QLatin1String(docs::role::kManager))
        return QStringLiteral("manage_accounts");
    return QStringLiteral("person");
}

QStringList CompanyUsersScreen::roleLabels() {
    return {QStringLiteral("Admin"), QStringLiteral("Manager"), QStringLiteral("Staff")};
}

// Runs parallel to roleLabels: the view sends back an index that is looked up here, so both lists
// must keep the same order. The owner role is left out, so neither dialog can offer it.
QStringList CompanyUsersScreen::roleValues() {
    return {docs::role::kAdmin, docs::role::kManager, docs::role::kStaff};
}

// A role that differs only in case still matches. The owner role, an unknown one or a blank one
// gives staff, so the result is found in roleValues and editDialog gets a real index for it.
QString CompanyUsersScreen::initialRole(const std::string& storedRole) {
    const QString role = qs(storedRole).toLower();
    return roleValues().contains(role) ? role : QString(docs::role::kStaff);
}

QVariantMap CompanyUsersScreen::rowOf(const Member& m) const {
    // Blank text is replaced here as well, since the defaults in memberOf cover only absent or
    // null fields.
    const std::string role = docs::trim(m.role).empty() ? docs::role::kStaff : m.role;
    const std::string status =
        docs::trim(m.status).empty() ? docs::memberStatus::kActive : m.status;
    // canManage is false on an owner's row even when the viewer is the owner.
    return QVariantMap{
        {"id", qs(m.id)},
        {"icon", _roleIcon(qs(role))},
        {"title", docs::trim(m.name).empty() ? QStringLiteral("Unnamed User") : qs(m.name)},
        {"email", docs::trim(m.email).empty() ? QStringLiteral("No email") : qs(m.email)},
        {"roleLine", QStringLiteral("Role: ") + qs(upper(role))},
        {"statusLine", QStringLiteral("Status: ") + qs(upper(status))},
        {"canManage", _canManageUsers() && docs::lower(m.role) != docs::role::kOwner},
    };
}

// Gives each member a key of identity and content stamp, by which the model can tell changed rows
// from unchanged ones.
void CompanyUsersScreen::updateRows() {
    const std::hash<std::string> text;
    // Seeds every stamp because canManage in rowOf depends on the viewer's role: when that
    // changes, all rows must count as changed although the members are the same.
    const size_t manager = _canManageUsers() ? 1 : 0;
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_members.size());
    for (size_t i = 0; i < m_members.size(); ++i) {
        const Member& m = m_members[i];
        size_t stamp = manager;
        // These are the member fields that rowOf displays. A field newly shown there must be mixed
        // in here too, or a change to it would leave the stamp as it was.
        for (const std::string* field : {&m.name, &m.email, &m.role, &m.status})
            stamp = RowListModel::mixed(stamp, text(*field));
        // Members without an id get their position as identity, "#0" or "#3" for example, so that
        // two of them do not share a key.
        keys.push_back({m.id.empty() ? "#" + std::to_string(i) : m.id, stamp});
    }
    m_rowModel->setRows(std::move(keys));
}

// Entry 0 is the company and entry i + 1 is branch i, the numbering that workplaceAt and
// workplaceIndexOf also use. Change the three together.
QStringList CompanyUsersScreen::workplaceLabels() const {
    QStringList out{companyWorkplaceText()};
    for (const auto& b : m_branches)
        out << qs(b.name);
    return out;
}

QString CompanyUsersScreen::companyWorkplaceText() const {
    return m_companyName.empty() ? QString(kCompanyWorkplace) : qs(m_companyName);
}

CompanyUsersScreen::Workplace CompanyUsersScreen::workplaceAt(int index) const {
    // With two branches, index 2 gives m_branches[1], while 0, -1 and 3 all fall through to the
    // company.
    if (index >= 1 && index <= static_cast<int>(m_branches.size()))
        return Workplace{m_branches[index - 1].id, m_branches[index - 1].name};
    // The real company name is used, not the placeholder of companyWorkplaceText. It may therefore
    // be empty, in which case submitAddUser refuses the workplace.
    return Workplace{m_companyId.value_or(""), m_companyName};
}

int CompanyUsersScreen::workplaceIndexOf(const std::string& id) const {
    for (size_t i = 0; i < m_branches.size(); ++i) {
        if (m_branches[i].id == id)
            return static_cast<int>(i) + 1;
    }
    // Zero means both the company and an id that matches no branch, so callers that must tell them
    // apart compare with the company id first, as initialWorkplace does.
    return 0;
}

QVariantMap CompanyUsersScreen::addDialog() const {
    // roleIndex 2 is Staff in roleLabels, the starting choice for a new invitation.
    return QVariantMap{{"open", m_add.open},
                       {"serial", m_add.serial},
                       {"roleIndex", 2},
                       {"workplaceIndex", m_add.workplaceIndex}};
}

QVariantMap CompanyUsersScreen::editDialog() const {
    return QVariantMap{{"open", m_edit.open},
                       {"serial", m_edit.serial},
                       {"name", qs(m_edit.member.name)},
                       {"roleIndex", roleValues().indexOf(m_edit.role)},
                       {"workplaceIndex", m_edit.workplaceIndex},
                       {"workplaceText", m_edit.workplace.name.empty()
                                             ? companyWorkplaceText()
                                             : qs(m_edit.workplace.name)}};
}

QVariantMap CompanyUsersScreen::deleteDialog() const {
    // The optional itself is the open state; there is no separate flag. The closed map still
    // carries every key, so the view's bindings find a value for each.
    if (!m_deleting)
        return QVariantMap{{"open", false}, {"title", ""}, {"question", ""}};
    const std::string name = docs::trim(m_deleting->name);
    return QVariantMap{
        {"open", true},
        {"title", QStringLiteral("Delete Company User")},
        {"question", QStringLiteral("Are you sure you want to delete ") +
                         (name.empty() ? QStringLiteral("this user") : qs(name)) +
                         QStringLiteral("?\n\nThis will remove this user from your company.")}};
}

QVariantMap CompanyUsersScreen::detailsDialog() const {
    if (!m_details)
        return QVariantMap{{"open", false}, {"title", ""}, {"email", ""}, {"role", ""},
                           {"status", ""}};
    return QVariantMap{{"open", true},
                       {"title", qs(m_details->name)},
                       {"email", QStringLiteral("Email: ") + qs(m_details->email)},
                       {"role", QStringLiteral("Role: ") + qs(upper(m_details->role))},
                       {"status", QStringLiteral("Status: ") + qs(upper(m_details->status))}};
}

// The pointer leads into m_members and is valid only until the next load replaces that vector, so
// callers copy the member before anything can suspend. Null means that no member has this id.
const CompanyUsersScreen::Member* CompanyUsersScreen::findMember(const QString& memberId) const {
    const std::string id = memberId.toStdString();
    for (const auto& m : m_members) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// ---- Loading ----

QCoro::Task<std::string> CompanyUsersScreen::businessName(std::string uid) const {
    // The coroutine holds its own share of the preferences, so they outlive the wait even if the
    // screen does not.
    auto preferences = m_preferences;
    if (!preferences)
        co_return std::string();
    // The name is kept per user: uid "u1" reads the key "businessName_u1".
    auto reading = preferences->getString(kBusinessNameKey + uid);
    const auto stored = co_await std::move(reading);
    co_return docs::trim(stored.value_or(""));
}

// Collects everything in locals and stores it in one step at the end, so a read that fails halfway
// leaves the previous company and members in place. Each way out emits stateChanged if the screen
// still exists.
QCoro::Task<void> CompanyUsersScreen::_loadCompanyUsers() {
    QPointer<CompanyUsersScreen> self(this);
    const auto user = currentUser();
    if (!user) {
        m_loading = false;
        emit stateChanged();
        co_return;
    }
    const cloud::Firestore db = *m_backend.db;
    const std::string uid = user->uid();
    std::string failure;
    try {
        auto profileReading = readDocument(docs::userProfile(db, uid));
        const auto profile = co_await std::move(profileReading);
        if (!self)
            co_return;
        if (!profile.exists()) {
            log("COMPANY USERS: USER PROFILE NOT FOUND");
            self->m_companyId.reset();
            self->m_members.clear();
            self->m_role.clear();
            self->m_loading = false;
            emit self->stateChanged();
            co_return;
        }
        const std::string role = docs::lowerText(profile.data(), pf::kRole);
        std::string companyId = docs::text(profile.data(), pf::kCompanyId);
        // An owner's profile may lack the company id although a company exists. It is then looked
        // up by owner and written back to the profile, so the next load finds it directly.
        if (companyId.empty() && role == docs::role::kOwner) {
            auto finding = cu::findOwnedCompany(db, uid);
            const auto owned = co_await std::move(finding);
            if (owned) {
                companyId = *owned;
                docs::checkedId("company", companyId);
                cloud::Map link{{pf::kCompanyId, companyId}, {pf::kRole, docs::role::kOwner}};
                // Without merging, set would replace the whole profile document and drop its other
                // fields.
                auto merge = cloud::SetOptions::Merge();
                auto linking = docs::userProfile(db, uid).set(std::move(link), merge);
                co_await std::move(linking);
            }
        }
        // Covers the waits in the branch above as well as the path that skipped it.
        if (!self)
            co_return;
        if (companyId.empty()) {
            log("COMPANY USERS: COMPANY NOT FOUND");
            self->m_companyId.reset();
            self->m_members.clear();
            // The role is kept here, unlike in the missing profile case, because page() needs it:
            // an owner is offered createCompany, others get unavailable.
            self->m_role = role;
            self->m_loading = false;
            emit self->stateChanged();
            co_return;
        }
        auto membersReading = readQuery(docs::companyMembers(db, companyId));
        const auto memberDocs = co_await std::move(membersReading);
        std::vector<Member> members;
        for (const auto& doc : memberDocs.docs())
            members.push_back(memberOf(doc.id(), doc.data()));

        auto companyReading = readDocument(docs::company(db, companyId));
        const auto company = co_await std::move(companyReading);
        const cloud::Map& c = company.data();
        // An empty but present name still counts as a name, so it leads to the business name below
        // and not to kCompanyName. That second field is read only when the first is absent or
        // null.
        const bool hasName = c.find(cf::kName) && !c.find(cf::kName)->isNull();
        std::string companyName = docs::text(c, hasName ? cf::kName : cf::kCompanyName);
        if (companyName.empty()) {
            auto naming = businessName(uid);
            companyName = co_await std::move(naming);
        }

        auto branchesReading = readQuery(docs::companyBranches(db, companyId));
        const auto branchDocs = co_await std::move(branchesReading);
        std::vector<Branch> branches;
        for (const auto& doc : branchDocs.docs())
            branches.push_back(Branch{doc.id(), docs::branchNameOf(doc.data())});
        // The last wait is over. Nothing suspends between here and the signal, so the view cannot
        // see new members beside an old company or role.
        if (!self)
            co_return;
        self->m_companyId = companyId;
        self->m_companyName = companyName;
        self->m_role = role;
        self->m_members = std::move(members);
        self->m_branches = std::move(branches);
        self->m_loading = false;
        emit self->stateChanged();
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Logged before the test of self, so the failure is recorded even when the screen has been
    // closed.
    logBlock({"ERROR LOADING COMPANY USERS", failure, "STACK: CompanyUsersScreen::_loadCompanyUsers"},
             50);
    if (!self)
        co_return;
    self->m_loading = false;
    emit self->stateChanged();
    self->showMessage(kLoadFailed);
}

void CompanyUsersScreen::refresh() {
    startTask(_loadCompanyUsers());
}

// ---- Create or connect the company ----

void CompanyUsersScreen::createCompany() {
    startTask(_createCompany());
}

// Works in two stages: the owner check on the stored profile, then the flagged part that connects
// or creates the company and reloads.
QCoro::Task<void> CompanyUsersScreen::_createCompany() {
    QPointer<CompanyUsersScreen> self(this);
    if (m_creatingCompany)
        co_return;
    const auto user = currentUser();
    if (!user) {
        showMessage(kNotSignedIn);
        co_return;
    }
    const cloud::Firestore db = *m_backend.db;
    const std::string uid = user->uid();
    std::string failure;
    bool created = false;
    try {
        // The role is read from the store instead of taken from m_role, which is only as recent as
        // the last load.
        auto profileReading = readDocument(docs::userProfile(db, uid));
        const auto profile = co_await std::move(profileReading);
        if (docs::lowerText(profile.data(), pf::kRole) != docs::role::kOwner) {
            if (self)
                self->showMessage(cu::kNotOwnerCreate);
            co_return;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.empty()) {
        log("ERROR CREATING COMPANY: " + failure);
        if (self)
            self->showMessage(qs(kCreateFailed + withoutExceptionPrefix(failure)));
        co_return;
    }
    if (!self)
        co_return;
    // Tested a second time because the flag is raised only after the profile read. Two quick
    // presses both pass the first test, and the one that resumes later must stop here.
    if (self->m_creatingCompany)
        co_return;
    self->m_creatingCompany = true;
    emit self->stateChanged();
    bool noName = false;
    try {
        auto naming = self->businessName(uid);
        const std::string name = co_await std::move(naming);
        if (name.empty()) {
            // Noted instead of returning at once, because m_creatingCompany has to be cleared
            // below before the message is shown.
            noName = true;
        } else {
            cu::NewCompany company{name, docs::trim(user->displayName().value_or("")),
                                   user->email().value_or("")};
            auto connecting = cu::connectOrCreateCompany(db, uid, std::move(company));
            const auto connection = co_await std::move(connecting);
            created = connection.created;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!failure.empty())
        log("ERROR CREATING COMPANY: " + failure);
    if (!self)
        co_return;
    // The one place that lowers the flag. Missing name, failure and success all pass through it,
    // since the try block lets no exception out; a return added above would leave the button state
    // stuck.
    self->m_creatingCompany = false;
    emit self->stateChanged();
    if (noName) {
        self->showMessage(kNoBusinessName);
        co_return;
    }
    if (!failure.empty()) {
        self->showMessage(qs(kCreateFailed + withoutExceptionPrefix(failure)));
        co_return;
    }
    auto loading = self->_loadCompanyUsers();
    co_await std::move(loading);
    // The message waits for the reload, so after a successful load the member page is already in
    // place when it appears.
    if (self)
        self->showMessage(created ? kCreated : kConnected);
}

// ---- Add user ----

void CompanyUsersScreen::_showAddUserDialog() {
    if (!_canManageUsers() || !m_companyId)
        return;
    // The serial is shared by both dialogs and raised at each opening, so every opening has its
    // own number. The workplace starts as the company.
    m_add = AddDialog{true, ++m_serial, 0, workplaceAt(0)};
    emit addDialogChanged();
}

void CompanyUsersScreen::closeAddUserDialog() {
    if (!m_add.open)
        return;
    m_add.open = false;
    emit addDialogChanged();
}

// Stores the resolved id and name beside the index. A reload may reorder the branches while a
// dialog is open, and the save must still use the workplace that was picked.
void CompanyUsersScreen::chooseWorkplace(int index) {
    if (m_add.open) {
        m_add.workplaceIndex = index;
        m_add.workplace = workplaceAt(index);
        emit addDialogChanged();
    }
    if (m_edit.open) {
        m_edit.workplaceIndex = index;
        m_edit.workplace = workplaceAt(index);
        emit editDialogChanged();
    }
}

void CompanyUsersScreen::submitAddUser(const QString& email, const QString& name, int roleIndex) {
    if (!m_add.open)
        return;
    if (m_add.workplace.id.empty() || m_add.workplace.name.empty()) {
        showMessage(cu::kNoWorkplace);
        return;
    }
    // An index outside roleValues, such as -1 for no selection, falls back to staff.
    startTask(_addUser(qs(m_add.workplace.id), qs(m_add.workplace.name), email, name,
                       roleValues().value(roleIndex, docs::role::kStaff)));
}

QCoro::Task<void> CompanyUsersScreen::_addUser(QString workplaceId, QString workplaceName,
                                               QString email, QString name, QString role) {
    QPointer<CompanyUsersScreen> self(this);
    if (!_canManageUsers()) {
        showMessage(cu::kNotOwnerAdd);
        co_return;
    }
    // Nothing suspends between this test and the raising of the flag below, so unlike in
    // _createCompany one test is enough against a second press.
    if (m_addingUser)
        co_return;
    const auto user = currentUser();
    if (!user) {
        showMessage(kNotSignedIn);
        co_return;
    }
    if (!m_companyId || m_companyId->empty()) {
        showMessage(cu::kNoCompany);
        co_return;
    }
    // Both sides of each comparison below go through the same normalisation, so spellings that it
    // makes equal are recognised as one address.
    const std::string normalised = cu::normalisedEmail(email.toStdString());
    const char* refusal = nullptr;
    if (docs::trim(name.toStdString()).empty())
        refusal = cu::kNameRequired;
    else if (normalised.empty() || normalised.find('@') == std::string::npos)
        refusal = cu::kInvalidEmail;
    else if (normalised == cu::normalisedEmail(user->email().value_or("")))
        refusal = cu::kOwnEmail;
    else {
        // Compares with the members held from the last load; someone added elsewhere since then is
        // not seen here.
        for (const auto& m : m_members) {
            if (cu::normalisedEmail(m.email) == normalised) {
                refusal = cu::kDuplicateEmail;
                break;
            }
        }
    }
    if (refusal) {
        showMessage(refusal);
        co_return;
    }

    m_addingUser = true;
    emit stateChanged();
    const cloud::Firestore db = *m_backend.db;
    cu::Invite invite{*m_companyId,          workplaceId.toStdString(), workplaceName.toStdString(),
                      email.toStdString(),   name.toStdString(),        role.toStdString(),
                      user->email().value_or("")};
    // Copied out because invite is moved into the service call, while the log entry after it still
    // needs the id.
    const std::string companyId = invite.companyId;
    // The exception itself is kept, not its text, because isRefusal needs the type to choose the
    // logging and the wording.
    std::exception_ptr failure;
    cu::Invited invited;
    try {
        auto inviting = cu::inviteMember(db, user->uid(), std::move(invite));
        invited = co_await std::move(inviting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A refusal is an expected answer with a text meant for the user: it is not logged and is
        // shown without the "Could not add user" lead.
        if (!isRefusal(failure))
            log("ERROR ADDING COMPANY USER: " + errorText(failure));
        if (!self)
            co_return;
        // The dialog is left open on failure, so the user can correct the entry and send it again.
        self->m_addingUser = false;
        emit self->stateChanged();
        self->showMessage(isRefusal(failure) ? qs(failureText(failure))
                                             : qs(kAddFailed + failureText(failure)));
        co_return;
    }
    logBlock({"INVITATION CREATED SUCCESSFULLY", "Invitation ID: " + invited.invitationId,
              "Company ID: " + companyId, "Member ID: " + invited.memberId,
              "Email: " + normalised, "Role: " + invited.role},
             50);
    if (!self)
        co_return;
    self->closeAddUserDialog();
    self->m_addingUser = false;
    emit self->stateChanged();
    auto loading = self->_loadCompanyUsers();
    co_await std::move(loading);
    // Uses the name and role that the service returned: "Ann" with role "staff" reads "Ann has
    // been invited as STAFF (PENDING)."
    if (self)
        self->showMessage(qs(invited.name) + QStringLiteral(" has been invited as ") +
                          qs(upper(invited.role)) + QStringLiteral(" (PENDING)."));
}

// ---- Details, edit ----

void CompanyUsersScreen::_showUserDetails(const QString& memberId) {
    const Member* member = findMember(memberId);
    if (!member)
        return;
    // A copy, so the open dialog keeps its text when a reload replaces m_members.
    m_details = *member;
    emit detailsDialogChanged();
}

void CompanyUsersScreen::closeUserDetails() {
    m_details.reset();
    emit detailsDialogChanged();
}

// Tries the company, then a known branch, then falls back to the company for a blank or vanished
// branch.
std::pair<std::string, std::string> CompanyUsersScreen::initialWorkplace(
    const Member& member) const {
    const std::string companyId = m_companyId.value_or("");
    const std::string branchId = docs::trim(member.branchId);
    if (branchId == companyId)
        return {companyId, m_companyName};
    const int index = workplaceIndexOf(branchId);
    if (index > 0)
        return {m_branches[index - 1].id, m_branches[index - 1].name};
    // For the fallback the first non-empty name wins. With company "c1" unnamed, branch id "b9"
    // not in the list and stored branch name "North", the result is "c1" with "North".
    std::string name = m_companyName;
    if (name.empty())
        name = docs::trim(member.branchName);
    if (name.empty())
        name = "Company";
    return {companyId, name};
}

void CompanyUsersScreen::_showEditUserDialog(const QString& memberId) {
    const Member* member = findMember(memberId);
    if (!_canManageUsers() || !member)
        return;
    if (member->id.empty()) {
        showMessage(cu::kNoMemberId);
        return;
    }
    if (!m_companyId || m_companyId->empty()) {
        showMessage(cu::kNoCompany);
        return;
    }
    auto [id, name] = initialWorkplace(*member);
    // The dialog works on its own copy of the member, so a reload in the meantime does not change
    // which document is saved. The company id matches no branch and so gives index 0.
    m_edit = EditDialog{true, ++m_serial, *member, initialRole(member->role),
                        workplaceIndexOf(id), Workplace{id, name}};
    emit editDialogChanged();
}

void CompanyUsersScreen::closeEditUserDialog() {
    if (!m_edit.open)
        return;
    m_edit.open = false;
    emit editDialogChanged();
}

void CompanyUsersScreen::saveEditUser(const QString& name, int roleIndex) {
    if (!m_edit.open)
        return;
    startTask(_saveEditedUser(name, roleValues().value(roleIndex, docs::role::kStaff)));
}

QCoro::Task<void> CompanyUsersScreen::_saveEditedUser(QString name, QString role) {
    QPointer<CompanyUsersScreen> self(this);
    if (docs::trim(name.toStdString()).empty()) {
        showMessage(cu::kNameRequired);
        co_return;
    }
    if (m_edit.workplace.id.empty() || m_edit.workplace.name.empty()) {
        showMessage(cu::kNoBranch);
        co_return;
    }
    const auto user = currentUser();
    if (!user) {
        showMessage(kNotSignedIn);
        co_return;
    }
    // Remembers which opening started this save, because the dialog can be closed and reopened
    // during the wait.
    const int serial = m_edit.serial;
    const cloud::Firestore db = *m_backend.db;
    // Everything is copied out of m_edit before the first wait, so a workplace chosen later does
    // not alter the running write.
    cu::MemberEdit edit{m_companyId.value_or(""), m_edit.member.id,    name.toStdString(),
                        role.toStdString(),       m_edit.workplace.id, m_edit.workplace.name};
    std::exception_ptr failure;
    try {
        auto editing = cu::editMember(db, user->uid(), std::move(edit));
        co_await std::move(editing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->showMessage(isRefusal(failure) ? qs(failureText(failure))
                                             : qs(kUpdateFailed + failureText(failure)));
        co_return;
    }
    // Closes only the opening that was saved. If it had serial 4 and the user has since opened
    // another member as 5, that dialog stays open.
    if (self->m_edit.open && self->m_edit.serial == serial)
        self->closeEditUserDialog();
    auto loading = self->_loadCompanyUsers();
    co_await std::move(loading);
    if (self)
        self->showMessage(kUpdated);
}

// ---- Delete ----

void CompanyUsersScreen::_confirmDeleteUser(const QString& memberId) {
    const Member* member = findMember(memberId);
    if (!_canManageUsers() || !member)
        return;
    if (member->id.empty()) {
        showMessage(cu::kNoMemberId);
        return;
    }
    m_deleting = *member;
    emit deleteDialogChanged();
}

void CompanyUsersScreen::cancelDelete() {
    m_deleting.reset();
    emit deleteDialogChanged();
}

void CompanyUsersScreen::confirmDelete() {
    if (!m_deleting)
        return;
    // Copied first because cancelDelete empties m_deleting. Emptying it before the task starts
    // also makes a second press of the button do nothing.
    Member member = *m_deleting;
    cancelDelete();
    startTask(_deleteCompanyUser(std::move(member)));
}

// The member is passed by value and lives in the coroutine frame, so its id and name remain usable
// for the messages after the question is closed.
QCoro::Task<void> CompanyUsersScreen::_deleteCompanyUser(Member member) {
    QPointer<CompanyUsersScreen> self(this);
    const std::string trimmed = docs::trim(member.name);
    const auto user = currentUser();
    if (!user) {
        showMessage(kNotSignedIn);
        co_return;
    }
    const cloud::Firestore db = *m_backend.db;
    std::exception_ptr failure;
    try {
        auto removing = cu::removeMember(db, user->uid(), m_companyId.value_or(""), member.id);
        co_await std::move(removing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Logging does not need the screen, so it happens before self is tested; only the message
        // depends on it.
        if (!isRefusal(failure))
            log("ERROR DELETING COMPANY USER: " + errorText(failure));
        if (self)
            self->showMessage(isRefusal(failure)
                                  ? qs(failureText(failure))
                                  : QStringLiteral("Could not delete ") + qs(member.name) +
                                        QStringLiteral(".\n") + qs(failureText(failure)));
        co_return;
    }
    if (!self)
        co_return;
    auto loading = self->_loadCompanyUsers();
    co_await std::move(loading);
    // A blank name gives "User deleted successfully."
    if (self)
        self->showMessage((trimmed.empty() ? QStringLiteral("User") : qs(trimmed)) +
                          QStringLiteral(" deleted successfully."));
}

}  // namespace ostrel
