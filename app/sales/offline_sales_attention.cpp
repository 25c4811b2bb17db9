/*
 * Feeds a list view with the offline sales that were set aside and carries out the two choices a
 * person has for each. Loading fills m_entries from the offline sale service, and data turns those
 * raw maps into display text when the view asks. Retry and discard run as coroutines that check
 * the role first and then change the stored sale; once that succeeds they load the list again, so
 * rows are not edited in place.
 */
#include "sales/offline_sales_attention.h"

#include <exception>

#include "models/field_rules.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/offline_sync_service.h"
#include "services/service_error.h"
#include "ui/screen_support.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// Trimming makes a value of spaces alone come out empty, so the isEmpty checks in data leave it
// out of the title.
QString textOf(const cloud::Value& value) {
    return QString::fromStdString(fields::textForm(value)).trimmed();
}

// The result is a reference, so the fallback is a static empty map that outlives the call. An
// entry without a transaction map then reads as a sale with no fields, which data can still list
// as "Unreadable sale".
const cloud::Map& saleOf(const cloud::Map& entry) {
    static const cloud::Map none;
    const cloud::Value& data = entry.get("data");
    if (!data.isMap() || !data.asMap().get("transaction").isMap())
        return none;
    return data.asMap().get("transaction").asMap();
}

QCoro::Task<void> replayNow() {
    co_await OfflineSyncService::instance().sync();
}

}  // namespace

// The list starts empty; nothing is read until reload is called.
OfflineSalesAttention::OfflineSalesAttention(QObject* parent)
    : QAbstractListModel(parent),
      m_database(makeScreenDatabaseService("OFFLINE SALES ATTENTION")),
      m_sales(&OfflineSaleService::instance()),
      m_replay(&replayNow) {}

OfflineSalesAttention::~OfflineSalesAttention() = default;

void OfflineSalesAttention::useForTesting(std::shared_ptr<DatabaseService> database,
                                          OfflineSaleService& sales,
                                          std::function<QCoro::Task<void>()> replay) {
    // The database and the replay are owned here, but the sales service is kept as a plain pointer
    // and must outlive this model.
    m_database = std::move(database);
    m_sales = &sales;
    m_replay = std::move(replay);
}

int OfflineSalesAttention::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant OfflineSalesAttention::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const cloud::Map& entry = m_entries[size_t(index.row())];
    const cloud::Map& sale = saleOf(entry);
    switch (role) {
        case OperationIdRole:
            return textOf(entry.get("operationId"));
        case TitleRole: {
            const QString product = textOf(sale.get("productName"));
            const QString customer = textOf(sale.get("customerName"));
            // The title grows from the parts that are present: Rice, 2 and Ada give "Rice x 2 for
            // Ada", and without a customer it stops at "Rice x 2".
            QString title = product.isEmpty() ? QStringLiteral("Unreadable sale") : product;
            if (!textOf(sale.get("quantity")).isEmpty())
                title += QStringLiteral(" x ") + textOf(sale.get("quantity"));
            if (!customer.isEmpty())
                title += QStringLiteral(" for ") + customer;
            return title;
        }
        case DetailRole:
            // In an ISO timestamp the first 16 characters, yyyy-mm-ddThh:mm, end at the minutes;
            // the T then becomes a space. A shorter text is kept whole.
            return QStringLiteral("Made offline ") +
                   textOf(entry.get("createdAt")).left(16).replace(u'T', u' ');
        case ReasonRole:
            return textOf(entry.get("reason"));
    }
    return {};
}

QHash<int, QByteArray> OfflineSalesAttention::roleNames() const {
    return {{OperationIdRole, "operationId"},
            {TitleRole, "title"},
            {DetailRole, "detail"},
            {ReasonRole, "reason"}};
}

void OfflineSalesAttention::setEntries(std::vector<cloud::Map> entries) {
    // The old count has to be read before the move. Replacing three entries with three others
    // still resets the model but does not emit countChanged.
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (before != count())
        emit countChanged();
}

void OfflineSalesAttention::run(QCoro::Task<void> task) {
    startCountedTask(this, m_steps, std::move(task), "OFFLINE SALES ATTENTION");
}

void OfflineSalesAttention::reload() {
    run(reloadTask());
}

void OfflineSalesAttention::retry(const QString& operationId) {
    run(retryTask(operationId));
}

void OfflineSalesAttention::discard(const QString& operationId) {
    run(discardTask(operationId));
}

// Refuses when in doubt: with no database, or when reading the role throws, the role stays empty
// and the answer is false. Retry and discard ask here again instead of relying on m_canManage,
// which is only as fresh as the last reload.
QCoro::Task<bool> OfflineSalesAttention::allowed() {
    if (!m_database)
        co_return false;
    std::string role;
    try {
        auto reading = m_database->_userRole();
        role = co_await std::move(reading);
    } catch (const std::exception& e) {
        log(std::string("OFFLINE SALES ATTENTION: NO ROLE: ") + e.what());
    }
    co_return role == "owner" || role == "admin";
}

QCoro::Task<void> OfflineSalesAttention::reloadTask() {
    auto* self = this;
    auto reading = self->m_sales->getSalesNeedingAttention();
    auto entries = co_await std::move(reading);
    self->setEntries(std::move(entries));
    // The entries are already in the model at this point, so the list does not wait for the role.
    auto checking = self->allowed();
    const bool may = co_await std::move(checking);
    if (may != self->m_canManage) {
        self->m_canManage = may;
        emit self->canManageChanged();
    }
}

QCoro::Task<void> OfflineSalesAttention::retryTask(QString operationId) {
    auto* self = this;
    auto checking = self->allowed();
    if (!co_await std::move(checking)) {
        TransientMessages::instance().show(QString::fromLatin1(kNotAllowed));
        co_return;
    }
    try {
        // The sale must be pending again before the replay starts. If this step fails, neither the
        // replay nor the reload runs.
        auto moving = self->m_sales->returnToPending(operationId.toStdString());
        co_await std::move(moving);
    } catch (const std::exception& e) {
        TransientMessages::instance().show(QString::fromLatin1(kFailed) + e.what());
        co_return;
    }
    TransientMessages::instance().show(QString::fromLatin1(kRetried));
    // The replay sets the sale aside again, with its new reason, if it is still refused.
    try {
        auto replaying = self->m_replay();
        co_await std::move(replaying);
    } catch (const std::exception& e) {
        // A failed replay is only logged, because the sale has already gone back to pending; the
        // list is still reloaded below.
        log(std::string("OFFLINE SALES ATTENTION: REPLAY FAILED: ") + e.what());
    }
    auto reloading = self->reloadTask();
    co_await std::move(reloading);
}

QCoro::Task<void> OfflineSalesAttention::discardTask(QString operationId) {
    auto* self = this;
    auto checking = self->allowed();
    if (!co_await std::move(checking)) {
        TransientMessages::instance().show(QString::fromLatin1(kNotAllowed));
        co_return;
    }
    const std::string id = operationId.toStdString();
    // A copy, not a pointer into m_entries: a reload that finishes during the waits below may
    // replace that vector.
    cloud::Map entry;
    for (const auto& candidate : self->m_entries) {
        if (fields::textForm(candidate.get("operationId")) == id)
            entry = candidate;
    }
    try {
        // The record first: a sale is never gone without a trace of who discarded it.
        auto logging = self->m_database->logOfflineSaleDiscarded(
            id, saleOf(entry), fields::textForm(entry.get("reason")));
        co_await std::move(logging);
        auto removing = self->m_sales->discardSaleNeedingAttention(id);
        co_await std::move(removing);
    } catch (...) {
        TransientMessages::instance().show(
            QString::fromLatin1(kFailed) +
            QString::fromStdString(errorText(std::current_exception())));
        co_return;
    }
    TransientMessages::instance().show(QString::fromLatin1(kDiscarded));
    auto reloading = self->reloadTask();
    co_await std::move(reloading);
}

}  // namespace ostrel
