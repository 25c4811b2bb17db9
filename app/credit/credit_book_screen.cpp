/*
 * Lists credit accounts with their totals and a search, and supplies the kobo arithmetic that the
 * account details screen uses too. _loadCreditAccounts() starts load(), which stores the accounts,
 * sums them and has rebuildRows() filter them into m_shown. The list model gets keys and stamps,
 * and rowOf() builds a row's texts from m_shown when asked. Each load has a serial number, and a
 * load overtaken by a newer one changes nothing on the screen. The totals cover all loaded
 * accounts, whatever the search hides.
 */
#include "credit_book_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/service_error.h"

namespace ostrel {

namespace creditmoney {

// Rounds to the nearest kobo, so a product just off 29997 still gives 29997. Beyond 2^53 a double
// no longer holds every whole number, so such amounts, like NaN and the infinities, have no kobo
// value.
std::optional<int64_t> toKobo(double amount) {
    const double kobo = amount * 100;
    if (!std::isfinite(kobo) || std::fabs(kobo) > 0x1p53)
        return std::nullopt;
    return std::llround(kobo);
}

// Works in whole numbers, so no digit is lost: -5 has magnitude 5 and becomes "₦-0.05", and 123456
// becomes "₦1234.56", without group separators.
QString formatKobo(int64_t kobo) {
    const bool negative = kobo < 0;
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const uint64_t magnitude =
        negative ? uint64_t(0) - static_cast<uint64_t>(kobo) : static_cast<uint64_t>(kobo);
    const uint64_t cents = magnitude % 100;
    QString text = QString::number(magnitude / 100) + '.' +
                   (cents < 10 ? QStringLiteral("0") : QString()) + QString::number(cents);
    return QStringLiteral("\u20A6") + (negative ? QStringLiteral("-") : QString()) + text;
}

QString moneyText(double amount) {
    if (const auto kobo = toKobo(amount))
        return formatKobo(*kobo);
    return QString::fromStdString(formatNaira(amount));
}

// Each total is rounded before subtracting: 299.97 less 99.99 is 29997 - 9999 = 19998 kobo. An
// overpaid account gives 0. The limit in toKobo() keeps the difference well inside int64.
std::optional<int64_t> outstandingKobo(const CreditAccount& account) {
    const auto credit = toKobo(account.totalCredit());
    const auto paid = toKobo(account.totalPaid());
    if (!credit || !paid)
        return std::nullopt;
    return std::max<int64_t>(0, *credit - *paid);
}

QString outstandingText(const CreditAccount& account) {
    if (const auto kobo = outstandingKobo(account))
        return formatKobo(*kobo);
    return QString::fromStdString(formatNaira(account.outstandingBalance()));
}

}  // namespace creditmoney

namespace {

// A sum in kobo while every part is usable and the sum fits; otherwise the plain sum of reals,
// so an unusable stored amount shows as such rather than being left out.
class MoneySum {
public:
    // The real sum is kept from the first call on, so text() can fall back to it when an unusable
    // part or an overflow turns up. m_exact does not return to true, so what m_kobo holds after
    // that is not shown.
    void add(std::optional<int64_t> kobo, double real) {
        m_real += real;
        if (!m_exact)
            return;
        if (!kobo || __builtin_add_overflow(m_kobo, *kobo, &m_kobo))
            m_exact = false;
    }
    QString text() const {
        return m_exact ? creditmoney::formatKobo(m_kobo)
                       : QString::fromStdString(formatNaira(m_real));
    }

private:
    bool m_exact = true;
    int64_t m_kobo = 0;
    double m_real = 0;
};

}  // namespace

CreditBookScreen::CreditBookScreen(QObject* parent)
    : QObject(parent),
      m_rows(new RowListModel(
          [this](int row) { return rowOf(m_shown[static_cast<size_t>(row)]); }, this)) {
    _databaseService = makeScreenDatabaseService("CREDIT BOOK");
    m_summary = summarize({});
    _loadCreditAccounts();
}

CreditBookScreen::CreditBookScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                                   QObject* parent)
    : QObject(parent),
      _databaseService(std::move(service)),
      m_rows(new RowListModel(
          [this](int row) { return rowOf(m_shown[static_cast<size_t>(row)]); }, this)) {
    m_summary = summarize({});
    if (startLoading)
        _loadCreditAccounts();
}

CreditBookScreen::~CreditBookScreen() = default;

QString CreditBookScreen::status() const {
    switch (m_status) {
    case Status::Loading:
        return QStringLiteral("loading");
    case Status::Failed:
        return QStringLiteral("failed");
    case Status::Loaded:
        break;
    }
    return QStringLiteral("loaded");
}

// Signals real changes only. A load sets Loading before its result, so a second failure in a row
// is still announced.
void CreditBookScreen::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void CreditBookScreen::setSearchText(const QString& text) {
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    rebuildRows();
}

void CreditBookScreen::clearSearch() {
    setSearchText(QString());
}

CreditBookSummary CreditBookScreen::summarize(const std::vector<CreditAccount>& accounts) {
    MoneySum outstanding, credit, paid;
    for (const auto& account : accounts) {
        outstanding.add(creditmoney::outstandingKobo(account), account.outstandingBalance());
        credit.add(creditmoney::toKobo(account.totalCredit()), account.totalCredit());
        paid.add(creditmoney::toKobo(account.totalPaid()), account.totalPaid());
    }
    return CreditBookSummary{
        .totalOutstanding = outstanding.text(),
        .accountCount = static_cast<int>(accounts.size()),
        .creditTotal = credit.text(),
        .paidTotal = paid.text(),
    };
}

std::vector<CreditAccount> CreditBookScreen::filter(const std::vector<CreditAccount>& accounts,
                                                    const QString& query) {
    // A search of spaces alone counts as empty and shows every account. Otherwise a match in
    // either the name or the phone is enough.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return accounts;
    std::vector<CreditAccount> shown;
    for (const auto& account : accounts) {
        if (QString::fromStdString(account.customerName()).toLower().contains(needle) ||
            QString::fromStdString(account.customerPhone()).toLower().contains(needle))
            shown.push_back(account);
    }
    return shown;
}

QVariantMap CreditBookScreen::rowOf(const CreditAccount& account) const {
    QVariantMap row;
    row["name"] = QString::fromStdString(account.customerName());
    row["phone"] = QString::fromStdString(account.customerPhone());
    row["paid"] = account.isPaid();
    row["status"] = QString(account.isPaid() ? kPaid : kActive);
    row["totalCreditText"] = creditmoney::moneyText(account.totalCredit());
    row["totalPaidText"] = creditmoney::moneyText(account.totalPaid());
    row["outstandingText"] = creditmoney::outstandingText(account);
    return row;
}

void CreditBookScreen::rebuildRows() {
    // m_shown has to change before the keys do: the model's callback indexes it by row without a
    // range check, so the two need the same length and order.
    m_shown = filter(m_accounts, m_searchText);
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_shown.size());
    for (const auto& account : m_shown) {
        // The stamp covers what rowOf() shows. The outstanding text is included because it comes
        // from outstandingBalance() when the totals have no kobo value.
        keys.push_back({account.id(),
                        qHashMulti(0, QByteArrayView(account.customerName()),
                                   QByteArrayView(account.customerPhone()), account.isPaid(),
                                   account.totalCredit(), account.totalPaid(),
                                   creditmoney::outstandingText(account))});
    }
    m_rows->setRows(std::move(keys));
    emit rowsChanged();
}

void CreditBookScreen::_loadCreditAccounts() {
    const int serial = ++m_requestSerial;
    m_requestDone = async::Signal();
    setStatus(Status::Loading);
    async::startDetached(
        load(QPointer<CreditBookScreen>(this), _databaseService, serial, m_requestDone));
}

QCoro::Task<void> CreditBookScreen::load(QPointer<CreditBookScreen> self,
                                         std::shared_ptr<DatabaseService> service, int serial,
                                         async::Signal done) {
    std::optional<std::vector<CreditAccount>> accounts;
    std::exception_ptr failure;
    int unreadable = 0;
    try {
        if (!service)
            throw ServiceError("No backend is available.");
        const DatabaseService::UnreadableTally tally;
        auto reading = service->getCreditAccounts(tally);
        accounts = co_await std::move(reading);
        unreadable = tally.count();
    } catch (...) {
        failure = std::current_exception();
    }
    // Resolved after success and failure alike, and before the checks below, so a _refresh()
    // waiting on an overtaken load is released too. Errors reach the view through m_errorText and
    // the status instead.
    done.resolve(async::Done{});
    if (!self || self->m_requestSerial != serial)
        co_return;
    if (failure) {
        const std::string text = ostrel::errorText(failure);
        logBlock({"CREDIT BOOK LOAD ERROR", "ERROR: " + text}, 46);
        // Set before the status, so a handler of statusChanged reads the new text. Accounts from
        // an earlier load are kept.
        self->m_errorText = QString(kErrorPrefix) + QString::fromStdString(text);
        self->setStatus(Status::Failed);
        co_return;
    }
    self->m_accounts = std::move(*accounts);
    self->m_summary = summarize(self->m_accounts);
    self->setUnreadableCount(unreadable);
    self->m_errorText.clear();
    emit self->accountsChanged();
    self->rebuildRows();
    // Comes last, so whoever reacts to the loaded state finds the accounts, totals and rows in
    // place.
    self->setStatus(Status::Loaded);
}

QCoro::Task<void> CreditBookScreen::_refresh() {
    _loadCreditAccounts();
    // A copy, because a later load replaces m_requestDone while this one waits.
    const async::Signal done = m_requestDone;
    co_await done;
}

void CreditBookScreen::refresh() {
    async::startDetached(_refresh());
}

void CreditBookScreen::tryAgain() {
    _loadCreditAccounts();
}

void CreditBookScreen::openAccount(int row) {
    // The row counts within the filtered list, hence m_shown and not m_accounts. A row outside it
    // is ignored.
    if (row < 0 || row >= static_cast<int>(m_shown.size()))
        return;
    emit detailsRequested(QVariant::fromValue(m_shown[static_cast<size_t>(row)]));
}

}  // namespace ostrel
