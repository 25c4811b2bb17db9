/*
 * Runs the platform owner's home page and its list pages for companies, users and activity. A list
 * load checks that the signed-in user is a platform owner, reads whole collections, sorts the
 * result in memory and stores it, then passes one key per row to a shared RowListModel. The model
 * holds no card data itself: it asks cardAt for a row, which builds the card from the stored rows.
 * Loads may overlap, so each gets a serial number from beginLoad, and a load that is no longer
 * current drops its result. Rows must therefore be stored before finishLoad announces them.
 */
#include "platform_console_screen.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "models/date_time.h"
#include "models/field_rules.h"
#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"

namespace ostrel {
namespace platform {

// Reads the owner document afresh on each call; nothing is cached. No signed-in user, a missing
// document or one that docs::isPlatformOwner rejects gives false. A missing service or a failed
// read throws instead, and the exception surfaces at the caller's co_await, so the pages can tell
// denied access from an error.
QCoro::Task<bool> isSignedInPlatformOwner(std::shared_ptr<DatabaseService> service) {
    if (!service)
        throw std::runtime_error("The document database is not available.");
    const std::optional<cloud::User> user = service->auth().currentUser();
    if (!user)
        co_return false;
    auto read = docs::platformOwner(service->db(), user->uid()).get();
    const cloud::DocumentSnapshot owner = co_await std::move(read);
    co_return owner.exists() && docs::isPlatformOwner(owner.data());
}

// Null values and sentinels give an empty text, as does a value whose text form cannot be made.
// Catching that here means one odd field blanks its own line instead of failing the whole list.
QString textOf(const cloud::Value& value) {
    if (value.isNull() || value.isSentinel())
        return {};
    if (value.isString())
        return QString::fromStdString(value.asString());
    try {
        return QString::fromStdString(fields::textForm(value));
    } catch (const std::exception&) {
        return {};
    }
}

// Blanks count as no name, but a real name is returned untrimmed: "  " becomes the placeholder,
// while " Acme " keeps its spaces. Unlike PlatformOwnerCompaniesScreen::companyName, it does not
// try the second name field.
QString companyLabel(const cloud::Map& company) {
    const QString name = textOf(company.get(docs::companyField::kName));
    return name.trimmed().isEmpty() ? QString(kUnnamedCompany) : name;
}

}  // namespace platform

namespace {

// Replaces only a truly empty text; callers that want blanks treated alike trim first.
QString orNotAvailable(const QString& value) {
    return value.isEmpty() ? QString(platform::kNotAvailable) : value;
}

// Every document of `collection`, in store order.
QCoro::Task<cloud::QuerySnapshot> readAll(cloud::CollectionReference collection) {
    auto read = collection.get();
    cloud::QuerySnapshot snapshot = co_await std::move(read);
    co_return snapshot;
}

}  // namespace

// ---- Home ----

PlatformOwnerScreen::PlatformOwnerScreen(QObject* parent) : QObject(parent) {}

// A card's place in this array is the position that open() expects, so reordering entries changes
// what a given position opens. The target texts are also compared in isOwnPage.
QVariantList PlatformOwnerScreen::cards() const {
    const struct {
        const char* icon;
        const char* title;
        const char* subtitle;
        const char* target;
    } entries[] = {
        {"store", "Companies", "Companies using OSTREL BUSINESS", "PlatformOwnerCompaniesScreen"},
        {"people", "Platform Users", "Platform-level user administration",
         "PlatformOwnerUsersScreen"},
        {"history", "Platform Activity", "Platform-level activity records",
         "PlatformOwnerActivityScreen"},
        {"manage_accounts", "Support", "Platform support management",
         "PlatformOwnerSupportScreen"},
        {"trending_up", "Global Announcements", "Publish messages to company dashboards",
         "PlatformOwnerAnnouncementsScreen"},
        {"settings", "Platform Configuration", "OSTREL DEDIDO DORA configuration",
         "PlatformConfigurationScreen"},
        {"admin_panel_settings", "Security Settings", "Platform Owner account security",
         "PlatformSecuritySettingsScreen"},
    };
    QVariantList out;
    for (const auto& e : entries)
        out.append(QVariantMap{{"icon", e.icon}, {"title", e.title}, {"subtitle", e.subtitle},
                               {"target", e.target}});
    return out;
}

// True for four of the seven targets in cards(); support, announcements and configuration give
// false. The names are plain text in both places, so renaming a target there needs the same change
// here.
bool PlatformOwnerScreen::isOwnPage(const QString& target) {
    return target == QLatin1String("PlatformOwnerCompaniesScreen") ||
           target == QLatin1String("PlatformOwnerUsersScreen") ||
           target == QLatin1String("PlatformOwnerActivityScreen") ||
           target == QLatin1String("PlatformSecuritySettingsScreen");
}

// Uses the same threshold as cardRatioFor, so the column count and the card shape switch together.
// A width of exactly kWideWidth already counts as wide.
int PlatformOwnerScreen::columnsFor(qreal width) {
    return width >= platform::kWideWidth ? 3 : 1;
}

qreal PlatformOwnerScreen::cardRatioFor(qreal width) {
    return width >= platform::kWideWidth ? 1.8 : 2.5;
}

// With seven cards, positions 0 to 6 send openRequested; -1 or 7 returns false and sends nothing.
bool PlatformOwnerScreen::open(int position) {
    const QVariantList all = cards();
    if (position < 0 || position >= all.size())
        return false;
    emit openRequested(all[position].toMap().value("target").toString());
    return true;
}

// ---- Shared list page ----

PlatformConsoleListScreen::PlatformConsoleListScreen(std::shared_ptr<DatabaseService> service,
                                                     QObject* parent)
    : QObject(parent),
      _databaseService(std::move(service)),
      m_cardModel(new RowListModel([this](int row) { return cardAt(static_cast<size_t>(row)); },
                                   this)) {}

PlatformConsoleListScreen::~PlatformConsoleListScreen() = default;

void PlatformConsoleListScreen::startLoad() {
    startCountedTask(this, m_running, load(), "PLATFORM CONSOLE LOAD FAILED: ");
}

// May be called while a load is still running. The new load takes over and the older one's result
// is dropped when it arrives.
void PlatformConsoleListScreen::refresh() {
    startLoad();
}

// The load coroutines call this before their first co_await, so serials follow the order in which
// loads start. If load 1 is waiting when a refresh begins load 2, serial 1 is out of date and its
// result is ignored, even if it arrives last. Cards from the previous load stay in place
// meanwhile; only the old error is removed.
int PlatformConsoleListScreen::beginLoad() {
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    if (!m_errorText.isEmpty()) {
        m_errorText.clear();
        emit errorTextChanged();
    }
    return ++m_loadSerial;
}

// Pairs a row's identity with a hash of its content, so an edited record keeps its id while its
// stamp normally changes. A record without an id is identified by its place: an empty id at
// position 3 becomes "#3".
RowListModel::Key PlatformConsoleListScreen::keyOf(const std::string& id, size_t position,
                                                  const cloud::Map& record) {
    const size_t stamp = qHash(platform::textOf(cloud::Value(record)));
    return {id.empty() ? "#" + std::to_string(position) : id, stamp};
}

// The keys must be in the same order as the stored rows, and those must already be in place,
// because the model fetches cards by row number through cardAt. Loading is lowered last, when the
// cards are ready.
void PlatformConsoleListScreen::finishLoad(std::vector<RowListModel::Key> keys) {
    m_cardModel->setRows(std::move(keys));
    emit cardsChanged();
    m_loading = false;
    emit loadingChanged();
}

void PlatformConsoleListScreen::failLoad(const QString& text) {
    // Nothing of an earlier or partial result stays beside the error.
    m_cardModel->setRows({});
    emit cardsChanged();
    // An empty m_errorText means no error, so a failure without a text of its own gets a general
    // one and remains visible as a failure.
    m_errorText = text.isEmpty() ? QStringLiteral("Unknown error.") : text;
    emit errorTextChanged();
    m_loading = false;
    emit loadingChanged();
}

// ---- Companies ----

PlatformOwnerCompaniesScreen::PlatformOwnerCompaniesScreen(QObject* parent)
    : PlatformOwnerCompaniesScreen(makeScreenDatabaseService("PLATFORM OWNER COMPANIES"), true,
                                   parent) {}

PlatformOwnerCompaniesScreen::PlatformOwnerCompaniesScreen(
    std::shared_ptr<DatabaseService> service, bool startLoading, QObject* parent)
    : PlatformConsoleListScreen(std::move(service), parent) {
    // Started from this constructor's body because m_companies exists by then; the base
    // constructor runs before that member is built.
    if (startLoading)
        startLoad();
}

// Takes the first name that is not blank, trimmed: with kName " " and kCompanyName " Acme " the
// result is "Acme". The placeholder appears only if both are blank or missing.
QString PlatformOwnerCompaniesScreen::companyName(const cloud::Map& company) {
    const QString name = platform::textOf(company.get(docs::companyField::kName)).trimmed();
    if (!name.isEmpty())
        return name;
    const QString other =
        platform::textOf(company.get(docs::companyField::kCompanyName)).trimmed();
    return other.isEmpty() ? QString(platform::kUnnamedCompany) : other;
}

// Converted to local time before formatting, since the day can differ: 23:30 UTC on 4 May is
// already 5 May at UTC+2. Anything but a timestamp, including a missing field, gives
// kNotAvailable.
QString PlatformOwnerCompaniesScreen::createdDate(const cloud::Value& createdAt) {
    if (!createdAt.isTimestamp())
        return platform::kNotAvailable;
    const DateTime local = DateTime::fromTimestamp(createdAt.asTimestamp()).toLocal();
    return QString::fromStdString(formatDate(local));
}

QCoro::Task<void> PlatformOwnerCompaniesScreen::_loadCompanies() {
    QPointer<PlatformOwnerCompaniesScreen> self(this);
    // Along with the QPointer, the serial decides after the reads whether this load may still
    // publish its result.
    const int serial = beginLoad();
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    bool denied = false;
    std::vector<std::pair<std::string, cloud::Map>> companies;
    try {
        // Awaited before the companies are requested, so a user who fails the check causes no read
        // of the collection.
        auto check = platform::isSignedInPlatformOwner(service);
        denied = !(co_await std::move(check));
        if (!denied) {
            auto read = readAll(docs::companies(service->db()));
            const cloud::QuerySnapshot snapshot = co_await std::move(read);
            companies.reserve(snapshot.size());
            for (const cloud::DocumentSnapshot& doc : snapshot.docs())
                companies.emplace_back(doc.id(), doc.data());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged ahead of the check below, so a failure is recorded even if the page was closed or a
    // newer load has begun. Nothing here uses a member.
    if (failure)
        log("PLATFORM OWNER COMPANIES ERROR: " + ostrel::errorText(failure));
    if (!self || !self->current(serial))
        co_return;
    if (denied) {
        m_companies.clear();
        failLoad(platform::kAccessDenied);
        co_return;
    }
    // The page shows the fixed text kError and the details go to the log alone, whereas the user
    // and activity pages show the error's own text.
    if (failure) {
        m_companies.clear();
        failLoad(kError);
        co_return;
    }
    // By the stored name alone, so companies without one come first.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(companies.size());
    for (size_t i = 0; i < companies.size(); ++i)
        keys.emplace_back(platform::textOf(companies[i].second.get(docs::companyField::kName))
                              .toLower(),
                          i);
    // Sorts pairs of name and index, leaving the documents where they are. Names "beta", "" and
    // "Acme" become the keys "beta", "" and "acme", giving the index order 1, 2, 0. Equal names
    // keep the order in which they were read.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, cloud::Map>> sorted;
    sorted.reserve(companies.size());
    std::vector<RowListModel::Key> rowKeys;
    rowKeys.reserve(companies.size());
    for (const auto& [key, index] : keys) {
        // The key is made before the record is moved out on the next line, because it hashes the
        // record's content. At this point sorted.size() is the row the company will occupy.
        rowKeys.push_back(keyOf(companies[index].first, sorted.size(), companies[index].second));
        sorted.push_back(std::move(companies[index]));
    }
    m_companies = std::move(sorted);
    finishLoad(std::move(rowKeys));
}

// The title may come from the second name field although the sort looked only at the first, so
// such a company stands at the top among those without a name. A row outside the stored range
// throws.
QVariantMap PlatformOwnerCompaniesScreen::cardAt(size_t row) const {
    const auto& [id, data] = m_companies.at(row);
    const QString owner = platform::textOf(data.get(docs::companyField::kOwnerId)).trimmed();
    return QVariantMap{
        {"id", QString::fromStdString(id)},
        {"title", companyName(data)},
        {"lines", QStringList{"Company ID: " + QString::fromStdString(id),
                              "Owner ID: " + orNotAvailable(owner),
                              "Created: " + createdDate(data.get(docs::companyField::kCreatedAt))}},
    };
}

// ---- Users ----

PlatformOwnerUsersScreen::PlatformOwnerUsersScreen(QObject* parent)
    : PlatformOwnerUsersScreen(makeScreenDatabaseService("PLATFORM OWNER USERS"), true, parent) {}

PlatformOwnerUsersScreen::PlatformOwnerUsersScreen(std::shared_ptr<DatabaseService> service,
                                                   bool startLoading, QObject* parent)
    : PlatformConsoleListScreen(std::move(service), parent) {
    if (startLoading)
        startLoad();
}

// Turns a member into a flat row of texts, which the load later sorts and hashes. The placeholder
// covers only a missing or null name here; an empty stored name stays empty until cardAt replaces
// it.
QVariantMap PlatformOwnerUsersScreen::memberRow(const QString& companyName,
                                                const QString& companyId,
                                                const cloud::Map& member) {
    using namespace docs::memberField;
    const cloud::Value& name = member.get(kName);
    return QVariantMap{
        {"companyName", companyName},
        {"companyId", companyId},
        {"userId", platform::textOf(member.get(kUserId))},
        {"name", name.isNull() ? QString(platform::kUnnamedUser) : platform::textOf(name)},
        {"email", platform::textOf(member.get(kEmail))},
        {"role", platform::textOf(member.get(kRole))},
        {"status", platform::textOf(member.get(kStatus))},
        {"branchName", platform::textOf(member.get(kBranchName))},
    };
}

QCoro::Task<void> PlatformOwnerUsersScreen::_loadUsers() {
    QPointer<PlatformOwnerUsersScreen> self(this);
    const int serial = beginLoad();
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    bool denied = false;
    std::vector<QVariantMap> rows;
    try {
        auto check = platform::isSignedInPlatformOwner(service);
        denied = !(co_await std::move(check));
        if (!denied) {
            const cloud::Firestore db = service->db();
            auto read = readAll(docs::companies(db));
            const cloud::QuerySnapshot companies = co_await std::move(read);
            // Members are read one company after another: ten companies mean ten further reads
            // after the company list, each waiting for the one before.
            for (const cloud::DocumentSnapshot& company : companies.docs()) {
                auto membersRead = readAll(docs::companyMembers(db, company.id()));
                const cloud::QuerySnapshot members = co_await std::move(membersRead);
                if (!self || !self->current(serial))
                    co_return;  // closed or overtaken: the rest is not read
                const QString label = platform::companyLabel(company.data());
                const QString id = QString::fromStdString(company.id());
                for (const cloud::DocumentSnapshot& member : members.docs())
                    rows.push_back(memberRow(label, id, member.data()));
            }
        }
    } catch (...) {
        // A failure in any one company's read lands here and the rows gathered so far are given
        // up, so the page does not show a partial list as if it were complete.
        failure = std::current_exception();
    }
    if (!self || !self->current(serial))
        co_return;
    // The two do not occur together: denied access ends the reading at once, and an exception from
    // the check leaves denied false.
    if (denied || failure) {
        m_rows.clear();
        failLoad(denied ? QString(platform::kAccessDenied)
                        : QString::fromStdString(ostrel::errorText(failure)));
        co_return;
    }
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(rows[i].value("companyName").toString().toLower(), i);
    // Ties keep their reading order. As rows were collected company by company, two companies with
    // the same name do not get their members mixed.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QVariantMap> sorted;
    sorted.reserve(rows.size());
    std::vector<RowListModel::Key> rowKeys;
    rowKeys.reserve(rows.size());
    for (const auto& [key, index] : keys) {
        const QVariantMap& row = rows[index];
        // Chains each field's name and text into one hash. QVariantMap iterates in key order, so
        // equal rows produce the same stamp within a run.
        size_t stamp = 0;
        for (auto field = row.cbegin(); field != row.cend(); ++field)
            stamp = qHashMulti(stamp, field.key(), field.value().toString());
        // The company is part of the id because one user can belong to several: "c1/u7" and
        // "c2/u7" are separate rows.
        const QString id = row.value("companyId").toString() + '/' + row.value("userId").toString();
        rowKeys.push_back({id.toStdString(), stamp});
        sorted.push_back(row);
    }
    m_rows = std::move(sorted);
    finishLoad(std::move(rowKeys));
}

// Expects a position below the number of stored rows; m_rows.at() throws otherwise. Lines whose
// field is empty show kNotAvailable.
QVariantMap PlatformOwnerUsersScreen::cardAt(size_t position) const {
    const QVariantMap& row = m_rows.at(position);
    const QString name = row.value("name").toString();
    const auto line = [&row](const char* label, const char* field) {
        return QString::fromUtf8(label) + orNotAvailable(row.value(field).toString());
    };
    return QVariantMap{
        {"title", name.isEmpty() ? QString(platform::kUnnamedUser) : name},
        {"lines", QStringList{line("Email: ", "email"), line("Company: ", "companyName"),
                              line("Role: ", "role"), line("Status: ", "status"),
                              line("Branch: ", "branchName")}},
    };
}

// ---- Activity ----

PlatformOwnerActivityScreen::PlatformOwnerActivityScreen(QObject* parent)
    : PlatformOwnerActivityScreen(makeScreenDatabaseService("PLATFORM OWNER ACTIVITY"), true,
                                  parent) {}

PlatformOwnerActivityScreen::PlatformOwnerActivityScreen(std::shared_ptr<DatabaseService> service,
                                                         bool startLoading, QObject* parent)
    : PlatformConsoleListScreen(std::move(service), parent) {
    if (startLoading)
        startLoad();
}

cloud::Map PlatformOwnerActivityScreen::activityRow(const QString& companyName,
                                                    const std::string& companyId,
                                                    const std::string& activityId,
                                                    const cloud::Map& record) {
    cloud::Map row{{"companyName", companyName.toStdString()},
                   {"companyId", companyId},
                   {"activityId", activityId}};
    // Copied in last, so a record's own field replaces the one set above when the names are equal.
    // A record that carries its own companyName is shown under that name, not under the label
    // passed in.
    for (const auto& [key, value] : record)
        row.set(key, value);
    return row;
}

// Shows the same eight lines for each record, with kNotAvailable where a field is blank or
// missing.
QVariantMap PlatformOwnerActivityScreen::activityCard(const cloud::Map& row) {
    const auto value = [&row](const char* field) {
        return orNotAvailable(platform::textOf(row.get(field)).trimmed());
    };
    const struct {
        const char* label;
        const char* field;
    } lines[] = {
        {"Company: ", "companyName"},
        {"Entity Type: ", "entityType"},
        {"Entity: ", "entityName"},
        {"Performed By: ", "performedByName"},
        {"Email: ", "performedByEmail"},
        {"Role: ", "performedByRole"},
        {"Branch: ", "performedByBranchName"},
        {"Timestamp: ", "timestamp"},
    };
    QStringList texts;
    for (const auto& l : lines)
        texts.append(QString::fromUtf8(l.label) + value(l.field));
    // The reason is optional, so its line is left out when the field is blank. The test compares
    // with the placeholder, which means a stored reason with exactly that text is left out too.
    const QString reason = value("reason");
    if (reason != QLatin1String(platform::kNotAvailable))
        texts.append("Reason: " + reason);
    return QVariantMap{{"title", value("action")}, {"lines", texts}};
}

QCoro::Task<void> PlatformOwnerActivityScreen::_loadActivities() {
    QPointer<PlatformOwnerActivityScreen> self(this);
    const int serial = beginLoad();
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    bool denied = false;
    std::vector<cloud::Map> rows;
    try {
        auto check = platform::isSignedInPlatformOwner(service);
        denied = !(co_await std::move(check));
        if (!denied) {
            const cloud::Firestore db = service->db();
            auto read = readAll(docs::companies(db));
            const cloud::QuerySnapshot companies = co_await std::move(read);
            for (const cloud::DocumentSnapshot& company : companies.docs()) {
                auto logsRead =
                    readAll(docs::companyCollection(db, company.id(), docs::kActivityLogs));
                const cloud::QuerySnapshot logs = co_await std::move(logsRead);
                // Tested after each company's logs so that a closed page or a newer load ends the
                // remaining reads early.
                if (!self || !self->current(serial))
                    co_return;
                const QString label = platform::companyLabel(company.data());
                for (const cloud::DocumentSnapshot& record : logs.docs())
                    rows.push_back(activityRow(label, company.id(), record.id(), record.data()));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->current(serial))
        co_return;
    if (denied || failure) {
        m_rows.clear();
        failLoad(denied ? QString(platform::kAccessDenied)
                        : QString::fromStdString(ostrel::errorText(failure)));
        co_return;
    }
    // Newest first: local ISO-8601 texts compare as times.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(platform::textOf(rows[i].get("timestamp")), i);
    // Records without a timestamp have an empty key and end up last, since an empty text is
    // smaller than any other. Equal times keep their reading order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<cloud::Map> sorted;
    sorted.reserve(rows.size());
    std::vector<RowListModel::Key> rowKeys;
    rowKeys.reserve(rows.size());
    for (const auto& [key, index] : keys) {
        const cloud::Map& row = rows[index];
        // Contains at least the slash, so it is not empty and keyOf does not fall back to the row
        // position here.
        const std::string id = platform::textOf(row.get("companyId")).toStdString() + "/" +
                               platform::textOf(row.get("activityId")).toStdString();
        rowKeys.push_back(keyOf(id, sorted.size(), row));
        // Has to stay after the key is built: row refers to this same element, which is emptied by
        // the move. Each index occurs once in keys, so no element is moved twice.
        sorted.push_back(std::move(rows[index]));
    }
    m_rows = std::move(sorted);
    finishLoad(std::move(rowKeys));
}

}  // namespace ostrel
