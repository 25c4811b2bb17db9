/*
 * Records flow one way: _loadLogs hands a finished list to setRecords, which derives a search text
 * and a key per record, and rebuildCards turns the records that pass the search into rows of the
 * card model. m_records, m_haystacks and m_keys share one index, while m_shown maps a row to that
 * index and is rebuilt whenever the records or the search change. A restore takes two steps, a
 * request that copies the customer and a confirmation that starts the coroutine, and a successful
 * one ends in a reload. Both coroutines check a QPointer after each wait before they touch
 * members.
 */
#include "activity_log_screen.h"
#include "ui/screen_support.h"

#include <QDateTime>
#include <QPointer>
#include <QTime>

#include <exception>
#include <utility>

#include <async/async.h>

#include "models/date_time.h"
#include "models/field_rules.h"
#include "models/formatting.h"
#include "services/activity_records.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// The fields a search looks in, in this order.
constexpr const char* kSearchedFields[] = {
    "entityName",      "customerPhone",        "action", "performedByName",
    "performedByEmail", "performedByRole", "performedByBranchName", "reason",
};

QString trimmedField(const cloud::Map& record, const char* key) {
    return ActivityLogScreen::textOf(record.get(key)).trimmed();
}

// Decides the card's canRestore flag and is asked again by requestRestore. The action must match
// exactly, while the id only has to be more than blanks.
bool canRestore(const cloud::Map& record) {
    return ActivityLogScreen::textOf(record.get("action")) == activity::kCustomerDeleted &&
           !trimmedField(record, "entityId").isEmpty();
}

// Between the searched fields in a record's one search text: a control character no one types,
// so that no match runs from one field into the next.
constexpr QChar kFieldBreak(0x1F);

// What a card shows depends on these fields (and the searched ones) only.
constexpr const char* kShownFields[] = {"timestamp", "entityId"};

QString iconFor(const QString& action) {
    if (action == activity::kCustomerDeleted)
        return QStringLiteral("person_remove");
    if (action == activity::kCustomerRestored)
        return QStringLiteral("restore");
    return QStringLiteral("history");
}

}  // namespace

ActivityLogScreen::ActivityLogScreen(QObject* parent) : QObject(parent) {
    // The model has to exist before a load starts: a QCoro task runs at once up to its first
    // suspension, and without a service _loadLogs gets as far as setRecords, which writes to
    // m_cardModel, inside this constructor.
    makeCardModel();
    _databaseService = makeScreenDatabaseService("ACTIVITY LOG");
    startTask(_loadLogs());
}

ActivityLogScreen::ActivityLogScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                                     QObject* parent)
    : QObject(parent), _databaseService(std::move(service)) {
    makeCardModel();
    // Without a load here, loading() keeps its initial true until _loadLogs is run.
    if (startLoading)
        startTask(_loadLogs());
}

ActivityLogScreen::~ActivityLogScreen() = default;

void ActivityLogScreen::makeCardModel() {
    // The row is a position in m_shown, not in m_records: with m_shown = {2, 5}, row 1 builds the
    // card of record 5. at() throws past the end, so rebuildCards fills m_shown before it gives
    // the model its rows.
    m_cardModel = new RowListModel(
        [this](int row) { return _buildLogCard(m_records[m_shown.at(static_cast<size_t>(row))]); },
        this);
}

void ActivityLogScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task));
}

void ActivityLogScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

void ActivityLogScreen::setLoading(bool loading) {
    // The first load finds the flag already true, so it signals only when it ends.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

// ---- Reading a record ----

QString ActivityLogScreen::textOf(const cloud::Value& value) {
    if (value.isString())
        return QString::fromStdString(value.asString());
    if (value.isSentinel())
        return {};  // never stored; a read map cannot hold one
    // A value that has no text form reads as empty, so one odd field cannot stop setRecords
    // halfway through its parallel vectors.
    try {
        return QString::fromStdString(fields::textForm(value));
    } catch (const std::exception&) {
        return {};
    }
}

QString ActivityLogScreen::_displayAction(const cloud::Value& action) {
    // Only a missing action gets this fallback. An empty string passes through the steps below and
    // gives an empty label.
    if (action.isNull())
        return QStringLiteral("Activity");
    const QString text = textOf(action);
    if (text == activity::kCustomerDeleted)
        return QStringLiteral("Customer Deleted");
    if (text == activity::kCustomerRestored)
        return QStringLiteral("Customer Restored");
    // Cut at every blank, so a double underscore keeps its double blank.
    QStringList pieces = QString(text).replace('_', ' ').trimmed().split(' ');
    // Only the first letter of a piece changes: "SMS_sent" becomes "SMS Sent". A leading
    // underscore has already gone with the trim, so "_login" becomes "Login".
    for (QString& piece : pieces) {
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(' ');
}

QString ActivityLogScreen::_formatDate(const cloud::Value& timestamp) {
    if (timestamp.isNull())
        return kDateNotAvailable;
    std::optional<DateTime> time;
    QString text;
    if (timestamp.isTimestamp()) {
        time = DateTime::fromTimestamp(timestamp.asTimestamp());
    } else {
        // The text is kept because a value that does not parse as a date is shown as it was
        // stored.
        text = textOf(timestamp);
        time = DateTime::tryParse(text.toStdString());
    }
    if (!time)
        return text;
    // Day and clock both come from the local time, so they agree: 23:30 UTC on the 4th reads 01:30
    // on the 5th where local time is two hours ahead.
    const DateTime local = time->toLocal();
    return QString::fromStdString(formatDateUnpadded(local)) + ' ' +
           local.toQDateTime().time().toString(QStringLiteral("HH:mm"));
}

std::optional<QVariantMap> ActivityLogScreen::_detailRow(const QString& label,
                                                         const QString& value,
                                                         const QString& icon) {
    const QString shown = value.trimmed();
    if (shown.isEmpty())
        return std::nullopt;
    return QVariantMap{{"label", label}, {"value", shown}, {"icon", icon}};
}

QVariantMap ActivityLogScreen::_buildLogCard(const cloud::Map& record) {
    const QString action = textOf(record.get("action"));
    // Every other action, unknown ones included, labels the entity as a customer.
    const bool aboutProduct = action == activity::kProductAdded || action == activity::kProductRestocked;
    const struct {
        const char* label;
        const char* field;
        const char* icon;
    } details[] = {
        {aboutProduct ? "Product" : "Customer", "entityName", "person"},
        {"Customer Phone", "customerPhone", "phone"},
        {"Performed By", "performedByName", "badge"},
        {"Email", "performedByEmail", "email"},
        {"Role", "performedByRole", "security"},
        {"Branch", "performedByBranchName", "store"},
        {"Reason", "reason", "notes"},
    };
    QVariantList rows;
    for (const auto& detail : details) {
        if (auto row = _detailRow(detail.label, trimmedField(record, detail.field), detail.icon))
            rows.append(*row);
    }
    QVariantMap card;
    card["action"] = action;
    // Passes the stored value instead of `action`, whose text form can no longer tell a missing
    // action from an empty one.
    card["label"] = _displayAction(record.get("action"));
    card["icon"] = iconFor(action);
    card["date"] = _formatDate(record.get("timestamp"));
    card["rows"] = rows;
    card["canRestore"] = canRestore(record);
    return card;
}

// ---- Search ----

void ActivityLogScreen::setSearchField(const QString& text) {
    if (m_searchField == text)
        return;
    m_searchField = text;
    // setRecords lower-cases the record texts too, so " Ann " finds "ann" and "ANN". Both members
    // are set before the signal because it announces both properties.
    m_searchText = text.trimmed().toLower();
    emit searchChanged();
    rebuildCards();
}

void ActivityLogScreen::clearSearch() {
    setSearchField(QString());
}

// `index` counts records, not rows, and must lie within m_haystacks. The match is a plain
// substring anywhere in the record's search text.
bool ActivityLogScreen::shown(size_t index) const {
    return m_searchText.isEmpty() || m_haystacks[index].contains(m_searchText);
}

std::vector<cloud::Map> ActivityLogScreen::_filteredLogs() const {
    std::vector<cloud::Map> result;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (shown(i))
            result.push_back(m_records[i]);
    }
    return result;
}

void ActivityLogScreen::setRecords(std::vector<cloud::Map> records) {
    // From here until rebuildCards runs, m_shown still holds indexes into the old list, so no card
    // may be built in between.
    m_records = std::move(records);
    m_haystacks.clear();
    m_keys.clear();
    m_haystacks.reserve(m_records.size());
    m_keys.reserve(m_records.size());
    // Only the texts the search needs are made here; a card is built when the list shows it.
    for (size_t i = 0; i < m_records.size(); ++i) {
        const auto& record = m_records[i];
        QString fields;
        size_t stamp = 0;
        for (const char* key : kSearchedFields) {
            const QString value = textOf(record.get(key));
            // Hashed as stored, before lower-casing: a change from "ann" to "Ann" leaves the
            // search text alike but must still renew the card. Each hash seeds the next, so the
            // order of the fields counts as well.
            stamp = qHashMulti(stamp, value);
            // Name "Ann" and phone "555" give "ann", a break, "555", a break, so a search for
            // "ann555" does not match across them.
            fields += value.toLower();
            fields += kFieldBreak;
        }
        for (const char* key : kShownFields)
            stamp = qHashMulti(stamp, textOf(record.get(key)));
        m_haystacks.push_back(std::move(fields));
        const QString id = textOf(record.get("id"));
        // A record without an id is keyed by its position, "#3" for the fourth, so its key changes
        // if a reload moves it.
        m_keys.push_back({id.isEmpty() ? "#" + std::to_string(i) : id.toStdString(), stamp});
    }
    rebuildCards();
}

void ActivityLogScreen::rebuildCards() {
    m_shown.clear();
    std::vector<RowListModel::Key> keys;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (shown(i)) {
            m_shown.push_back(i);
            keys.push_back(m_keys[i]);
        }
    }
    m_cardModel->setRows(std::move(keys));
    // Sent even when the rows stay the same, because emptyText follows the search as well:
    // clearing a search over an empty log swaps one text for the other.
    emit cardsChanged();
}

QString ActivityLogScreen::emptyText() const {
    return m_searchText.isEmpty() ? kNoActivity : kNoMatch;
}

// ---- Loading ----

void ActivityLogScreen::refresh() {
    startTask(_loadLogs());
}

QCoro::Task<void> ActivityLogScreen::_loadLogs() {
    QPointer<ActivityLogScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    // Taken before the first wait. If a refresh starts while load 1 is waiting, m_loadSerial
    // becomes 2; load 1 then finds 1 != 2 and leaves the records and the loading flag to load 2.
    const int serial = ++m_loadSerial;
    setLoading(true);
    std::vector<cloud::Map> records;
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto reading = service->getActivityLogs();
        records = co_await std::move(reading);
    } catch (...) {
        // Held back until the checks below have settled whether this load may still report
        // anything.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A refresh started meanwhile reads later: its list, not this older one, is shown.
    if (serial != m_loadSerial) {
        if (failure)
            log("ACTIVITY LOG: SUPERSEDED LOAD FAILED: " + errorText(failure));
        co_return;
    }
    if (failure) {
        log("ACTIVITY LOG: LOAD FAILED: " + errorText(failure));
        // A failed load empties the list instead of leaving the earlier records on show.
        setRecords({});
        setLoading(false);
        showMessage(QString::fromStdString(withoutExceptionPrefix(errorText(failure))));
        co_return;
    }
    // The cards are in place before loading turns false, so a view that waits for the flag finds
    // them ready.
    setRecords(std::move(records));
    setLoading(false);
}

// ---- Restore ----

QVariantMap ActivityLogScreen::restoreDialog() const {
    QVariantMap map{{"open", m_pendingRestore.has_value()},
                    {"title", QString(kRestoreTitle)},
                    {"cancelLabel", QString(kCancel)},
                    {"confirmLabel", QString(kRestore)}};
    // "text" is set in both states, so the map has the same keys whether the question is open or
    // closed.
    if (m_pendingRestore)
        map["text"] = "Restore \"" + m_pendingRestore->entityName +
                      "\" back to the active customer list?";
    else
        map["text"] = QString();
    return map;
}

void ActivityLogScreen::requestRestore(int position) {
    if (position < 0 || static_cast<size_t>(position) >= m_shown.size() || restoring())
        return;
    const size_t index = m_shown[static_cast<size_t>(position)];
    const auto& record = m_records[index];
    // The position comes from outside and may name a record whose card offers no restore, so the
    // record itself is asked.
    if (!canRestore(record))
        return;
    // Kept by value: a reload before the answer does not change whom it restores.
    m_pendingRestore = PendingRestore{trimmedField(record, "entityId").toStdString(),
                                      trimmedField(record, "entityName")};
    emit restoreDialogChanged();
}

void ActivityLogScreen::cancelRestore() {
    if (!m_pendingRestore)
        return;
    m_pendingRestore.reset();
    emit restoreDialogChanged();
}

void ActivityLogScreen::confirmRestore() {
    if (!m_pendingRestore || restoring())
        return;
    // The id has to be moved out before reset() destroys it. With the question cleared before the
    // task starts, a second press finds nothing pending and starts no second restore.
    std::string entityId = std::move(m_pendingRestore->entityId);
    m_pendingRestore.reset();
    emit restoreDialogChanged();
    startTask(_restoreCustomer(std::move(entityId)));
}

QCoro::Task<void> ActivityLogScreen::_restoreCustomer(std::string entityId) {
    QPointer<ActivityLogScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    // Raised before the first wait, so requestRestore and confirmRestore turn away further presses
    // for as long as the restore and its reload run.
    ++m_restoring;
    emit restoringChanged();
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        // Within this block the local name hides the restoring() method.
        auto restoring = service->restoreCustomer(std::move(entityId));
        co_await std::move(restoring);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The reload reports its own failure and does not throw it here, so a stored restore is still
    // announced as a success. The screen can go away during this second wait too, hence the second
    // check.
    if (!failure) {
        auto reloading = _loadLogs();
        co_await std::move(reloading);
        if (!self)
            co_return;
    }
    // Lowered before the outcomes part, so both success and failure release the buttons. The early
    // returns above need no such step, as the counter went with the screen.
    --m_restoring;
    emit restoringChanged();
    if (failure) {
        log("ACTIVITY LOG: RESTORE FAILED: " + errorText(failure));
        showMessage(kRestoreFailed + QString::fromStdString(errorText(failure)));
        co_return;
    }
    showMessage(kRestored);
}

}  // namespace ostrel
