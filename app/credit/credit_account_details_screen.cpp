/*
 * Shows one credit account and takes repayments against it. Setting the account starts three
 * independent reads: entries, payments and the customer's address. Each read carries a serial
 * number, and its result is dropped when a later read of the same kind has begun. Accepted records
 * replace the ones held; updateList() then hands the list model keys and stamps, while listRow()
 * builds the texts on demand. A payment goes from _recordPayment() through savePayment() to
 * _submitPayment(), which ends in _refresh() if it was recorded. The coroutines hold the service
 * themselves and test a QPointer after waiting, because the screen can be destroyed while they are
 * suspended.
 */
#include "credit_account_details_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {

namespace {

constexpr const char* kNoBackend = "No backend is available.";

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A decimal number as typed: optional sign, digits with an optional point, optional exponent.
// No group separators, and none of the words for NaN or infinity.
std::optional<double> parseDecimal(const QString& typed) {
    // from_chars would read "inf" and "nan" as numbers, so the shape is checked first. "5.", ".5"
    // and "1e3" pass; "1,000", "." and an empty field do not.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = typed.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    std::string digits = trimmed.toStdString();
    // from_chars takes a leading minus but no plus, so "+5" becomes "5". front() has a character
    // to read because the pattern demands at least one digit.
    if (digits.front() == '+')
        digits.erase(0, 1);
    double value = 0;
    // from_chars, unlike strtod, ignores the process locale's decimal separator.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;  // out of range: an infinity or an underflow to zero
    return value;
}

}  // namespace

// No account is held yet, so nothing is loaded here; setAccount() does that. updateList() still
// runs, which gives the list its one row, the payments heading in its loading state.
CreditAccountDetailsScreen::CreditAccountDetailsScreen(QObject* parent)
    : QObject(parent),
      m_listModel(new RowListModel([this](int row) { return listRow(row); }, this)) {
    _databaseService = makeScreenDatabaseService("CREDIT ACCOUNT");
    updateList();
}

CreditAccountDetailsScreen::CreditAccountDetailsScreen(std::shared_ptr<DatabaseService> service,
                                                       CreditAccount account, bool startLoading,
                                                       QObject* parent)
    : QObject(parent),
      _databaseService(std::move(service)),
      _account(std::move(account)),
      m_accountSet(true),
      m_listModel(new RowListModel([this](int row) { return listRow(row); }, this)) {
    updateList();
    if (startLoading)
        _loadDetails();
}

CreditAccountDetailsScreen::~CreditAccountDetailsScreen() = default;

void CreditAccountDetailsScreen::setAccount(const QVariant& account) {
    // The account is the page's argument: only the first one counts, and only a real one
    // (QML may pass an empty value before the push's properties arrive).
    if (m_accountSet || account.metaType() != QMetaType::fromType<CreditAccount>())
        return;
    m_accountSet = true;
    // The account has to be in place before the loads start, because they take its id and customer
    // id from _account.
    setAccountValue(account.value<CreditAccount>());
    _loadDetails();
}

void CreditAccountDetailsScreen::setAccountValue(CreditAccount account) {
    _account = std::move(account);
    emit accountChanged();
    emit paymentDialogChanged();  // its outstanding line follows the account
}

void CreditAccountDetailsScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task));
}

void CreditAccountDetailsScreen::showMessage(const QString& message) {
    TransientMessages::instance().show(message);
}

// ---- Presentation ----

QString CreditAccountDetailsScreen::statusName(Status status) {
    switch (status) {
    case Status::Loading:
        return QStringLiteral("loading");
    case Status::Failed:
        return QStringLiteral("failed");
    case Status::Loaded:
        break;
    }
    return QStringLiteral("loaded");
}

QString CreditAccountDetailsScreen::_formatDate(const DateTime& date) {
    return text(formatDate(date));
}

QString CreditAccountDetailsScreen::addressLine() const {
    return m_address.isEmpty() ? QString() : QStringLiteral("Address: ") + m_address;
}

// Paid when nothing is left in whole kobo, as the store decides.
bool CreditAccountDetailsScreen::paid() const {
    return _account.isPaid();
}

QString CreditAccountDetailsScreen::totalCreditText() const {
    return creditmoney::moneyText(_account.totalCredit());
}

QString CreditAccountDetailsScreen::totalPaidText() const {
    return creditmoney::moneyText(_account.totalPaid());
}

QString CreditAccountDetailsScreen::outstandingText() const {
    return creditmoney::outstandingText(_account);
}

// False both for a settled account and for totals that do not convert to kobo, the two cases in
// which _recordPayment() shows a message instead of opening the dialog.
bool CreditAccountDetailsScreen::canRecordPayment() const {
    const auto outstanding = creditmoney::outstandingKobo(_account);
    return outstanding && *outstanding > 0;
}

QString CreditAccountDetailsScreen::dialogOutstandingText() const {
    return QStringLiteral("Outstanding: ") + outstandingText();
}

QString CreditAccountDetailsScreen::entriesMessage() const {
    if (m_entries.status == Status::Failed)
        return kEntriesFailed;
    // The status is tested along with the records, since an empty vector may only mean that no
    // answer has arrived yet.
    if (m_entries.status == Status::Loaded && m_entryRecords.empty())
        return kNoEntries;
    return {};
}

QString CreditAccountDetailsScreen::paymentsMessage() const {
    if (m_payments.status == Status::Failed)
        return kPaymentsFailed;
    if (m_payments.status == Status::Loaded && m_paymentRecords.empty())
        return kNoPayments;
    return {};
}

void CreditAccountDetailsScreen::setAddress(const QString& address) {
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
}

// Each value read here is also mixed into the entry's stamp in updateList(). A new field needs
// adding in both places, or a change in it alone leaves the stamp as it was.
QVariantMap CreditAccountDetailsScreen::entryRow(const CreditEntry& entry) const {
    QVariantMap row;
    row["kind"] = QStringLiteral("entry");
    row["title"] =
        entry.productName().empty() ? QStringLiteral("Credit Sale") : text(entry.productName());
    row["quantityLine"] = QString::number(entry.quantity()) + QStringLiteral(" \u00D7 \u20A6") +
                          text(formatAmount(entry.unitPrice()));
    row["invoiceLine"] =
        QStringLiteral("Invoice: ") +
        (entry.invoiceNumber().empty() ? QStringLiteral("N/A") : text(entry.invoiceNumber()));
    row["creditDateLine"] = QStringLiteral("Credit Date: ") + _formatDate(entry.date());
    row["dueDateLine"] =
        QStringLiteral("Due Date: ") +
        (entry.dueDate() ? _formatDate(*entry.dueDate()) : QStringLiteral("Not set"));
    row["totalText"] = creditmoney::moneyText(entry.totalAmount());
    return row;
}

QVariantMap CreditAccountDetailsScreen::paymentRow(const CreditPayment& payment) const {
    return {{"kind", QStringLiteral("payment")},
            {"amountText", creditmoney::moneyText(payment.amount())},
            {"note", text(payment.note())},
            {"dateText", _formatDate(payment.date())}};
}

QVariantMap CreditAccountDetailsScreen::paymentsHeadingRow() const {
    return {{"kind", QStringLiteral("paymentsHeading")},
            {"status", paymentsStatus()},
            {"message", paymentsMessage()}};
}

// Maps a list row to its record by offset. With 3 entries and 2 payments, rows 0 to 2 are entries,
// row 3 is the heading, and rows 4 and 5 are payments 0 and 1. This order has to match the one in
// which updateList() pushes the keys.
QVariantMap CreditAccountDetailsScreen::listRow(int row) const {
    const auto entries = m_entryRecords.size();
    const auto at = static_cast<size_t>(row);
    if (at < entries)
        return entryRow(m_entryRecords[at]);
    if (at == entries)
        return paymentsHeadingRow();
    // The row is past the heading here, so the unsigned subtraction cannot wrap. A row beyond the
    // last payment gets an empty map.
    if (at - entries - 1 < m_paymentRecords.size())
        return paymentRow(m_paymentRecords[at - entries - 1]);
    return {};
}

QVariantList CreditAccountDetailsScreen::entryRows() const {
    QVariantList rows;
    for (const auto& entry : m_entryRecords)
        rows.append(entryRow(entry));
    return rows;
}

QVariantList CreditAccountDetailsScreen::paymentRows() const {
    QVariantList rows;
    for (const auto& payment : m_paymentRecords)
        rows.append(paymentRow(payment));
    return rows;
}

namespace {

size_t micros(const DateTime& date) {
    return std::hash<int64_t>{}(date.microsecondsSinceEpoch());
}

// The prefix keeps an entry and a payment with the same id apart in the one list. A record without
// an id is named by its position, so the third entry becomes "e:#2". The heading's key,
// "payments", has no colon after its first letter and cannot match either form.
std::string keyOf(const char* prefix, const std::string& id, size_t position) {
    return prefix + (id.empty() ? "#" + std::to_string(position) : id);
}

}  // namespace

void CreditAccountDetailsScreen::updateList() {
    // Stamps from the stored values, so that no row's texts are built before it is shown.
    const std::hash<std::string> textHash;
    std::vector<RowListModel::Key> keys;
    keys.reserve(m_entryRecords.size() + 1 + m_paymentRecords.size());
    for (size_t i = 0; i < m_entryRecords.size(); ++i) {
        const auto& e = m_entryRecords[i];
        size_t stamp =
            RowListModel::mixed(textHash(e.productName()), std::hash<int64_t>{}(e.quantity()));
        stamp = RowListModel::mixed(stamp, std::hash<double>{}(e.unitPrice()));
        stamp = RowListModel::mixed(stamp, std::hash<double>{}(e.totalAmount()));
        stamp = RowListModel::mixed(stamp, textHash(e.invoiceNumber()));
        stamp = RowListModel::mixed(stamp, micros(e.date()));
        stamp = RowListModel::mixed(stamp, e.dueDate() ? micros(*e.dueDate()) : 0);
        keys.push_back({keyOf("e:", e.id(), i), stamp});
    }
    const QString status = paymentsStatus();
    // The heading shows the payments' status and message, so both make up its stamp. That is how a
    // reload can switch the heading to loading while the records stay the same.
    keys.push_back({"payments", RowListModel::mixed(qHash(status), qHash(paymentsMessage()))});
    for (size_t i = 0; i < m_paymentRecords.size(); ++i) {
        const auto& p = m_paymentRecords[i];
        size_t stamp = RowListModel::mixed(std::hash<double>{}(p.amount()), textHash(p.note()));
        stamp = RowListModel::mixed(stamp, micros(p.date()));
        keys.push_back({keyOf("p:", p.id(), i), stamp});
    }
    m_listModel->setRows(std::move(keys));
}

// A null optional means the read failed, which differs from an empty vector: the first leads to
// kEntriesFailed, the second to kNoEntries. A failure also drops the rows held from an earlier
// load.
void CreditAccountDetailsScreen::setEntries(int serial,
                                            std::optional<std::vector<CreditEntry>> entries) {
    if (serial != m_entries.serial)
        return;
    m_entries.status = entries ? Status::Loaded : Status::Failed;
    m_entryRecords = entries ? std::move(*entries) : std::vector<CreditEntry>{};
    updateList();
    emit entriesChanged();
}

void CreditAccountDetailsScreen::setPayments(int serial,
                                             std::optional<std::vector<CreditPayment>> payments) {
    if (serial != m_payments.serial)
        return;
    m_payments.status = payments ? Status::Loaded : Status::Failed;
    m_paymentRecords = payments ? std::move(*payments) : std::vector<CreditPayment>{};
    updateList();
    emit paymentsChanged();
}

// The two counts are kept apart so that a reload of one list replaces only its own share: 2
// entries and 1 payment left out give 3, and a payments reload that leaves out none brings this to
// 2.
void CreditAccountDetailsScreen::setListUnreadable(ListState& list, int serial, int count) {
    if (serial != list.serial)
        return;
    list.unreadable = count;
    setUnreadableCount(m_entries.unreadable + m_payments.unreadable);
}

// ---- Loads ----

void CreditAccountDetailsScreen::_loadDetails() {
    const QPointer<CreditAccountDetailsScreen> self(this);
    for (ListState* list : {&m_entries, &m_payments}) {
        // Raising the serial makes results still on their way stale. The fresh signal belongs to
        // this load alone; an older load settles the copy it was given, so whoever waits for that
        // one is still released.
        ++list->serial;
        list->done = async::Signal();
        list->status = Status::Loading;
    }
    // The rows shown stay until the new lists arrive, which then change only what differs.
    updateList();
    emit entriesChanged();
    emit paymentsChanged();
    async::startDetached(
        loadEntries(self, _databaseService, _account.id(), m_entries.serial, m_entries.done));
    async::startDetached(
        loadPayments(self, _databaseService, _account.id(), m_payments.serial, m_payments.done));
    // The address has no signal of its own, so _refresh() ends without waiting for it.
    async::startDetached(_loadCustomerAddress());
}

// Static, with what it needs passed by value, because the coroutine can outlive the screen. A
// failure is kept in an exception_ptr, since the screen and the signal have to be updated on both
// paths.
QCoro::Task<void> CreditAccountDetailsScreen::loadEntries(QPointer<CreditAccountDetailsScreen> self,
                                                          std::shared_ptr<DatabaseService> service,
                                                          std::string accountId, int serial,
                                                          async::Signal done) {
    std::optional<std::vector<CreditEntry>> entries;
    std::exception_ptr failure;
    const DatabaseService::UnreadableTally tally;
    try {
        if (!service)
            throw ServiceError(kNoBackend);
        auto reading = service->getCreditEntries(accountId, tally);
        entries = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // This call may emit unreadableCountChanged, whose handlers could destroy the screen, so self
    // is tested again before the next one.
    if (self)
        self->setListUnreadable(self->m_entries, serial, tally.count());
    if (self)
        self->setEntries(serial, std::move(entries));
    // Settled last, so _refresh() finds the records in place when it resumes; a rejection makes
    // its co_await throw. A stale serial or a vanished screen does not prevent this, or the waiter
    // would hang.
    if (failure)
        done.reject(failure);
    else
        done.resolve(async::Done{});
}

// Takes the same course as loadEntries() with its own serial and signal, so one list can fail
// while the other loads.
QCoro::Task<void> CreditAccountDetailsScreen::loadPayments(
    QPointer<CreditAccountDetailsScreen> self, std::shared_ptr<DatabaseService> service,
    std::string accountId, int serial, async::Signal done) {
    std::optional<std::vector<CreditPayment>> payments;
    std::exception_ptr failure;
    const DatabaseService::UnreadableTally tally;
    try {
        if (!service)
            throw ServiceError(kNoBackend);
        auto reading = service->getCreditPayments(accountId, tally);
        payments = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->setListUnreadable(self->m_payments, serial, tally.count());
    if (self)
        self->setPayments(serial, std::move(payments));
    if (failure)
        done.reject(failure);
    else
        done.resolve(async::Done{});
}

QCoro::Task<void> CreditAccountDetailsScreen::_loadCustomerAddress() {
    const QPointer<CreditAccountDetailsScreen> self(this);
    const auto service = _databaseService;
    // A refresh can start a second address read before the first has answered; only the read
    // holding the newest serial may set the address.
    const int serial = ++m_addressSerial;
    const std::string customerId = _account.customerId();
    QString address;
    try {
        if (!service)
            throw ServiceError(kNoBackend);
        auto reading = service->getCustomerById(customerId);
        const auto customer = co_await std::move(reading);
        if (customer)
            address = text(customer->address()).trimmed();
    } catch (...) {
        // A failed read only leaves the address line out.
        address.clear();
    }
    if (self && self->m_addressSerial == serial)
        self->setAddress(address);
}

QCoro::Task<void> CreditAccountDetailsScreen::_refresh() {
    const QPointer<CreditAccountDetailsScreen> self(this);
    const auto service = _databaseService;
    // A count rather than a flag: a pull during the refresh that follows a payment makes it 2, and
    // refreshing() stays true until both have ended.
    ++m_refreshing;
    emit refreshingChanged();
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(kNoBackend);
        auto reading = service->getCreditAccounts();
        const auto accounts = co_await std::move(reading);
        if (!self)
            co_return;
        const CreditAccount& current = self->_account;
        for (const auto& account : accounts) {
            if (account.id() == current.id() || account.customerId() == current.customerId()) {
                self->setAccountValue(account);
                break;
            }
        }
        // Runs even when no account matched, using the one already held. If the accounts read
        // throws, this is skipped and the present lists stay.
        self->_loadDetails();
        // Local copies, because another refresh replaces the signals in m_entries and m_payments.
        // If a list read fails, the co_await throws and the failure is reported like one of the
        // accounts read.
        const async::Signal entriesDone = self->m_entries.done;
        const async::Signal paymentsDone = self->m_payments.done;
        co_await entriesDone;
        co_await paymentsDone;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    --self->m_refreshing;
    emit self->refreshingChanged();
    if (failure)
        self->showMessage(kRefreshFailed + text(errorText(failure)));
}

void CreditAccountDetailsScreen::refresh() {
    startTask(_refresh());
}

// ---- Payment ----

CreditPaymentCheck CreditAccountDetailsScreen::_checkPayment(const QString& amountText,
                                                             int64_t outstandingKobo) {
    const auto amount = parseDecimal(amountText);
    if (!amount || !std::isfinite(*amount) || !(*amount > 0))
        return {kInvalidAmount, 0};
    // In whole kobo, as the store compares: 299.97 settles three sales of 99.99, and an
    // amount that rounds to no kobo at all is no payment.
    const auto kobo = creditmoney::toKobo(*amount);
    // 0.004 gives 0.4 kobo, which rounds to 0 and is refused here although the typed number is
    // positive.
    if (kobo && *kobo <= 0)
        return {kInvalidAmount, 0};
    // No kobo value means that the finite amount is too large to convert, so it is reported as
    // above the balance. With 19998 kobo outstanding, 199.98 is accepted and 199.99 is refused.
    if (!kobo || *kobo > outstandingKobo)
        return {kAboveOutstanding, 0};
    return {{}, *amount};
}

CreditPayment CreditAccountDetailsScreen::paymentFor(const CreditAccount& account, double amount,
                                                     const QString& note) {
    const std::string id = std::to_string(DateTime::now().microsecondsSinceEpoch());
    return CreditPayment(CreditPayment::Fields{
        .id = id,
        .creditAccountId = account.id(),
        .customerId = account.customerId(),
        .customerName = account.customerName(),
        .branchId = account.branchId(),
        .amount = amount,
        .date = DateTime::now(),
        .note = note.trimmed().toStdString(),
    });
}

void CreditAccountDetailsScreen::_recordPayment() {
    const auto outstanding = creditmoney::outstandingKobo(_account);
    if (!outstanding) {
        showMessage(kInvalidBalance);
        return;
    }
    if (*outstanding <= 0) {
        showMessage(kAlreadyPaid);
        return;
    }
    m_dialogOpen = true;
    // Goes up on each opening only, whereas paymentDialogChanged also fires for errors, closing
    // and account changes; the serial tells a new opening from those.
    ++m_dialogSerial;
    m_dialogError.clear();
    emit paymentDialogChanged();
}

void CreditAccountDetailsScreen::savePayment(const QString& amountText, const QString& note) {
    if (!m_dialogOpen)
        return;  // a second press after the dialog has closed
    // Worked out again at the press, because a refresh may have replaced the account while the
    // dialog was open.
    const auto outstanding = creditmoney::outstandingKobo(_account);
    const CreditPaymentCheck check =
        outstanding ? _checkPayment(amountText, *outstanding) : CreditPaymentCheck{kInvalidBalance};
    if (!check.error.isEmpty()) {
        m_dialogError = check.error;
        emit paymentDialogChanged();
        showMessage(check.error);
        return;
    }
    // Closed before the task starts, so a second press is turned away at the top and the payment
    // is not submitted twice.
    m_dialogOpen = false;
    m_dialogError.clear();
    emit paymentDialogChanged();
    startTask(_submitPayment(check.amount, note));
}

void CreditAccountDetailsScreen::cancelPayment() {
    if (!m_dialogOpen)
        return;
    m_dialogOpen = false;
    m_dialogError.clear();
    emit paymentDialogChanged();
}

QCoro::Task<void> CreditAccountDetailsScreen::_submitPayment(double amount, QString note) {
    const QPointer<CreditAccountDetailsScreen> self(this);
    const auto service = _databaseService;
    // Built from _account before the first suspension, so a refresh that replaces the account
    // meanwhile does not alter this payment.
    const CreditPayment payment = paymentFor(_account, amount, note);
    std::exception_ptr failure;
    // The payment and the refresh after it read the profile once.
    DatabaseService::ProfileScope profileScope;
    try {
        if (!service)
            throw ServiceError(kNoBackend);
        // Assigned to a variable outside the try block, so that the scope lasts to the end of the
        // coroutine and spans the refresh below.
        profileScope = service->profileScope();
        auto recording = service->recordCreditPayment(payment);
        co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->showMessage(kPaymentFailed + text(errorText(failure)));
        co_return;
    }
    // _refresh() catches its own failures and shows them, so kRecorded still follows: the payment
    // went through whether or not the new totals could be read.
    auto refreshing = self->_refresh();
    co_await std::move(refreshing);
    if (self)
        self->showMessage(kRecorded);
}

}  // namespace ostrel
