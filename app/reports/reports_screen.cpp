/*
 * Turns the company's sales, expenses and branches into report figures for the view. _loadReports
 * reads everything in sequence and, if the screen still lives and no later load has been applied,
 * replaces the totals, branch reports and kept lists in one go before signalling. The daily report
 * is computed from those kept lists, so choosing another date reads nothing from the service.
 * Table models hold only keys and fetch a row's content from the current report by position, so a
 * report must be replaced before its model receives new keys. Money is summed by MoneyTotal, which
 * counts whole millionths while it can.
 */
#include "reports_screen.h"
#include "ui/screen_support.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>

#include <async/async.h>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace reports {
namespace {

// Totals are counted in millionths of a naira. A kobo is a hundredth of a naira, hence 10,000 of
// these units.
constexpr int64_t kMicrosPerNaira = 1'000'000;
constexpr int64_t kMicrosPerKobo = 10'000;
// Beyond this an amount in millionths would not fit the conversion; such totals are summed
// as reals (they are far past any till's takings).
constexpr double kExactLimit = 1e12;

// `value` divided by `unit`, rounded half away from zero.
__int128 roundedDiv(__int128 value, int64_t unit) {
    // Works on the magnitude because integer division cuts toward zero. With unit 10,000, -15,000
    // becomes (15,000 + 5,000) / 10,000 = 2 and returns as -2, while -4,000 gives 0 with no sign
    // left.
    const __int128 magnitude = value < 0 ? -value : value;
    const __int128 q = (magnitude + unit / 2) / unit;
    return value < 0 ? -q : q;
}

// Decimal text of a 128-bit number, for which std::to_string has no overload. The argument must
// not be negative: the loop would not run and the text would be empty, so callers strip the sign
// first.
std::string digits(__int128 magnitude) {
    if (magnitude == 0)
        return "0";
    std::string out;
    while (magnitude > 0) {
        // The lowest digit comes off first, so each one goes in front: 105 yields 5, then 0, then
        // 1.
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return out;
}

QVariantMap saleRow(const BusinessTransaction& sale) {
    return {{"date", dateText(sale.date())},
            {"customer", QString::fromStdString(sale.customerName())},
            {"product", QString::fromStdString(sale.productName())},
            {"quantity", QString::number(sale.quantity())},
            {"amount", QString::fromStdString(formatNaira(sale.totalAmount()))}};
}

// A null `untitled` leaves an empty title empty, as the daily table wants; the branch tables pass
// a replacement text.
QVariantMap expenseRow(const BusinessExpense& expense, const char* untitled) {
    QString title = QString::fromStdString(expense.title());
    if (untitled && title.isEmpty())
        title = untitled;
    return {{"date", dateText(expense.date())},
            {"title", title},
            {"category", QString::fromStdString(expense.category())},
            {"amount", QString::fromStdString(formatNaira(expense.amount()))}};
}

// A table row's key: the record's id (its position when it has none) and a stamp of what
// the row shows.
RowListModel::Key rowKey(const std::string& id, size_t position, size_t stamp) {
    // The first record without an id gets "#0". Such a key follows the position, so the same
    // record has another key once records before it come or go.
    return {id.empty() ? "#" + std::to_string(position) : id, stamp};
}

// The stamp has to cover each value that saleRow shows. A column added there but not mixed in here
// could change while its key stays equal, and the row would then count as unchanged.
std::vector<RowListModel::Key> saleKeys(const std::vector<BusinessTransaction>& sales) {
    std::vector<RowListModel::Key> keys;
    keys.reserve(sales.size());
    const std::hash<std::string> text;
    for (size_t i = 0; i < sales.size(); ++i) {
        const auto& sale = sales[i];
        size_t stamp = std::hash<int64_t>{}(sale.date().microsecondsSinceEpoch());
        stamp = RowListModel::mixed(stamp, text(sale.customerName()));
        stamp = RowListModel::mixed(stamp, text(sale.productName()));
        stamp = RowListModel::mixed(stamp, std::hash<int64_t>{}(sale.quantity()));
        stamp = RowListModel::mixed(stamp, std::hash<double>{}(sale.totalAmount()));
        keys.push_back(rowKey(sale.id(), i, stamp));
    }
    return keys;
}

// Covers the values expenseRow shows. The raw title is hashed, not the replacement for an empty
// one, which is constant within a table.
std::vector<RowListModel::Key> expenseKeys(const std::vector<BusinessExpense>& expenses) {
    std::vector<RowListModel::Key> keys;
    keys.reserve(expenses.size());
    const std::hash<std::string> text;
    for (size_t i = 0; i < expenses.size(); ++i) {
        const auto& expense = expenses[i];
        size_t stamp = std::hash<int64_t>{}(expense.date().microsecondsSinceEpoch());
        stamp = RowListModel::mixed(stamp, text(expense.title()));
        stamp = RowListModel::mixed(stamp, text(expense.category()));
        stamp = RowListModel::mixed(stamp, std::hash<double>{}(expense.amount()));
        keys.push_back(rowKey(expense.id(), i, stamp));
    }
    return keys;
}

QString text(const MoneyTotal& total) {
    return QString::fromStdString(total.text());
}

}  // namespace

// Keeps two sums side by side: a count of millionths, used as long as every amount fits it, and a
// compensated real sum to fall back on. Both must be fed from the first amount, since a later one
// may end the exact count.
void MoneyTotal::add(double amount) {
    // Neumaier's compensated sum, kept in case an amount cannot be counted exactly.
    const double t = m_sum + amount;
    // Once the sum is infinite or not a number, the correction would become so too and carry no
    // information. For finite sums it keeps what rounding lost: adding 1e16, 1 and -1e16 leaves
    // m_sum at 0 and the correction at 1, so value() gives 1.
    if (std::isfinite(t)) {
        if (std::fabs(m_sum) >= std::fabs(amount))
            m_compensation += (m_sum - t) + amount;
        else
            m_compensation += (amount - t) + m_sum;
    }
    m_sum = t;
    // Exactness never comes back within a total. After the first uncountable amount m_micros stops
    // growing and the readers below no longer use it.
    if (!m_exact)
        return;
    // Below the limit the scaled amount stays under 1e18, which fits the 64-bit result of llround;
    // an infinite amount or NaN has no such result.
    if (!std::isfinite(amount) || std::fabs(amount) >= kExactLimit) {
        m_exact = false;
        return;
    }
    // Each amount is rounded to a millionth before it is added, so binary fractions do not build
    // up: 0.1 and 0.2 add 100,000 and 200,000, exactly 300,000.
    m_micros += std::llround(amount * static_cast<double>(kMicrosPerNaira));
}

// The difference is exact only if both sides are. The real sums are subtracted with their
// corrections already included, so the result starts with none of its own.
MoneyTotal MoneyTotal::operator-(const MoneyTotal& other) const {
    MoneyTotal out;
    out.m_micros = m_micros - other.m_micros;
    out.m_exact = m_exact && other.m_exact;
    out.m_sum = (m_sum + m_compensation) - (other.m_sum + other.m_compensation);
    return out;
}

// For an exact total the division happens here once, at the end, rather than on each amount.
double MoneyTotal::value() const {
    if (m_exact)
        return static_cast<double>(m_micros) / static_cast<double>(kMicrosPerNaira);
    return std::isfinite(m_sum) ? m_sum + m_compensation : m_sum;
}

// Uses the same rounding as text(), so the sign flag and the shown amount agree: -0.004 rounds to
// 0 kobo and is not negative, while -0.005 rounds to -1 kobo and is.
bool MoneyTotal::isNegative() const {
    // Negative as shown: an amount that shows as ₦0.00 is not.
    if (m_exact)
        return roundedDiv(m_micros, kMicrosPerKobo) < 0;
    return formatAmount(value()).starts_with('-');
}

std::string MoneyTotal::text() const {
    if (!m_exact)
        return formatNaira(value());
    // Rounding to kobo comes before the split into naira and cents, so a carry reaches the naira:
    // 1.999 becomes 200 kobo and shows as 2.00, not 1.100.
    const __int128 kobo = roundedDiv(m_micros, kMicrosPerKobo);
    const __int128 magnitude = kobo < 0 ? -kobo : kobo;
    // The remainder loses its leading zero, so 5 kobo would read as ".5" without the padding
    // below; with it the text ends in "0.05".
    std::string cents = digits(magnitude % 100);
    if (cents.size() < 2)
        cents.insert(cents.begin(), '0');
    return std::string("\u20A6") + (kobo < 0 ? "-" : "") + digits(magnitude / 100) + "." + cents;
}

std::string MoneyTotal::wholeText() const {
    if (m_exact) {
        const __int128 whole = roundedDiv(m_micros, kMicrosPerNaira);
        return (whole < 0 ? "-" : "") + digits(whole < 0 ? -whole : whole);
    }
    const double v = value();
    if (!std::isfinite(v))
        return formatAmount(v);
    // The largest double written with %.0f has 309 digits, so it fits with its sign and
    // terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(v));
    std::string out(buffer);
    // Rounding a small negative value such as -0.3 gives negative zero, which prints as "-0".
    return out == "-0" ? "0" : out;
}

MoneyTotal totalSales(const std::vector<BusinessTransaction>& sales) {
    MoneyTotal total;
    for (const auto& sale : sales)
        total.add(sale.totalAmount());
    return total;
}

MoneyTotal totalExpenses(const std::vector<BusinessExpense>& expenses) {
    MoneyTotal total;
    for (const auto& expense : expenses)
        total.add(expense.amount());
    return total;
}

// Gives one report per branch document, in the order given. Sales and expenses whose branch id
// matches none are left out, so the branch figures can add up to less than the company totals.
std::vector<BranchReport> branchReports(const std::vector<cloud::Map>& branches,
                                        const std::vector<BusinessTransaction>& sales,
                                        const std::vector<BusinessExpense>& expenses) {
    std::vector<BranchReport> out;
    out.reserve(branches.size());
    // Each id maps to a list of positions because ids may repeat: if two branch documents share
    // one, both reports receive the matching records in full.
    std::unordered_map<std::string, std::vector<size_t>> byId;
    for (const auto& branch : branches) {
        BranchReport entry;
        entry.id = fields::textForm(branch.get(docs::branchField::kId));
        const cloud::Value& name = branch.get(docs::branchField::kName);
        entry.name = name.isNull() ? ReportsScreen::kUnnamedBranch : fields::textForm(name);
        // A branch without an id would otherwise collect every record without a branch.
        if (!entry.id.empty())
            byId[entry.id].push_back(out.size());
        out.push_back(std::move(entry));
    }
    // Each branch's list is sized first: copying a long history into growing lists would
    // copy it again at every growth.
    std::vector<const std::vector<size_t>*> saleBranches;
    // The lookup result of each sale is kept for the second pass, so the map is searched once per
    // sale. The pointers stay valid because byId is not changed after this point.
    saleBranches.reserve(sales.size());
    std::vector<size_t> saleCounts(out.size(), 0);
    for (const auto& sale : sales) {
        const auto found = byId.find(sale.branchId());
        saleBranches.push_back(found == byId.end() ? nullptr : &found->second);
        if (found != byId.end())
            for (size_t i : found->second)
                ++saleCounts[i];
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].transactionList.reserve(saleCounts[i]);
    for (size_t s = 0; s < sales.size(); ++s) {
        if (!saleBranches[s])
            continue;
        for (size_t i : *saleBranches[s]) {
            out[i].sales.add(sales[s].totalAmount());
            out[i].transactionList.push_back(sales[s]);
        }
    }
    for (const auto& expense : expenses) {
        const auto found = byId.find(expense.branchId());
        if (found == byId.end())
            continue;
        for (size_t i : found->second) {
            out[i].expenses.add(expense.amount());
            out[i].expenseList.push_back(expense);
        }
    }
    // Profit and count need the finished lists and sums, so they are filled in last.
    for (auto& entry : out) {
        entry.profit = entry.sales - entry.expenses;
        entry.transactions = static_cast<int64_t>(entry.transactionList.size());
    }
    return out;
}

// The last five in list order, the final one first: from seven sales it returns positions 6, 5, 4,
// 3 and 2. The list is not sorted here, so the result is as recent as the order it arrives in.
std::vector<BusinessTransaction> recentSales(const std::vector<BusinessTransaction>& sales) {
    std::vector<BusinessTransaction> out;
    for (auto it = sales.rbegin(); it != sales.rend() && out.size() < 5; ++it)
        out.push_back(*it);
    return out;
}

LocalDay localDayOf(const DateTime& date) {
    // Both bounds come from the calendar rather than from adding 24 hours, since a local day with
    // a clock change can last 23 or 25. Qt gives milliseconds; the factor 1000 turns them into
    // microseconds.
    const QDate day = date.toQDateTime().toLocalTime().date();
    // startOfDay finds the first instant of a day that begins inside a clock change.
    return LocalDay{day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch() * 1000,
                    day.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch() * 1000};
}

DailyReport dailyReport(const std::vector<BusinessTransaction>& sales,
                        const std::vector<BusinessExpense>& expenses, const DateTime& date) {
    // The bounds are worked out once, so each record costs a comparison and not a time zone
    // conversion.
    const LocalDay day = localDayOf(date);
    DailyReport report;
    for (const auto& sale : sales) {
        if (!day.contains(sale.date()))
            continue;
        report.transactions.push_back(sale);
        report.sales.add(sale.totalAmount());
        report.itemsSold += sale.quantity();
    }
    for (const auto& expense : expenses) {
        if (!day.contains(expense.date()))
            continue;
        report.expenses.push_back(expense);
        report.expensesTotal.add(expense.amount());
    }
    report.profit = report.sales - report.expensesTotal;
    report.transactionCount = static_cast<int64_t>(report.transactions.size());
    return report;
}

QString dateText(const DateTime& date) {
    // The local date, as the daily report counts it.
    return QString::fromStdString(formatDateUnpadded(date.toLocal()));
}

}  // namespace reports

// ---- The screen ----

ReportsScreen::ReportsScreen(QObject* parent) : QObject(parent), m_selectedDate(DateTime::now()) {
    // The models must exist before rebuildDaily, which sets their rows, and before the load, which
    // ends in rebuildDaily too. This first rebuild runs on empty lists, so the page has zero
    // figures to show until data arrives.
    _databaseService = makeScreenDatabaseService("REPORTS");
    makeDailyRows();
    rebuildDaily();
    async::startDetached(_loadReports());
}

// Takes the service from the caller. With startLoading false the lists stay empty until refresh()
// or _loadReports() is called.
ReportsScreen::ReportsScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                             QObject* parent)
    : QObject(parent), _databaseService(std::move(service)), m_selectedDate(DateTime::now()) {
    makeDailyRows();
    rebuildDaily();
    if (startLoading)
        async::startDetached(_loadReports());
}

ReportsScreen::~ReportsScreen() = default;

// The callbacks read m_dailyReport when a row is asked for, and at() throws for a position past
// its end. The keys given to a model must therefore match the report's list in length and order.
void ReportsScreen::makeDailyRows() {
    m_dailySaleRows = new RowListModel(
        [this](int row) {
            return reports::saleRow(m_dailyReport.transactions.at(static_cast<size_t>(row)));
        },
        this);
    m_dailyExpenseRows = new RowListModel(
        [this](int row) {
            return reports::expenseRow(m_dailyReport.expenses.at(static_cast<size_t>(row)),
                                       nullptr);
        },
        this);
}

void ReportsScreen::setRunning(int delta) {
    // Overlapping loads are counted, and the signal is sent only when the answer of refreshing()
    // really changes.
    const bool before = refreshing();
    m_running += delta;
    if (before != refreshing())
        emit refreshingChanged();
}

QCoro::Task<void> ReportsScreen::_loadReports() {
    // The screen may be destroyed while a read is pending. The guarded pointer reveals that
    // afterwards, and the local copy of the service pointer keeps the service alive until the
    // reads are done.
    QPointer<ReportsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const uint64_t serial = ++m_loadSerial;
    setRunning(+1);

    // Results are gathered in locals, so a failure halfway leaves the shown figures as they were
    // instead of mixing old and new.
    std::vector<Customer> customers;
    std::vector<Product> products;
    std::vector<BusinessTransaction> sales;
    std::vector<BusinessExpense> expenses;
    std::vector<cloud::Map> branches;
    std::exception_ptr failure;
    const DatabaseService::UnreadableTally tally;
    try {
        // A missing service takes the same path as a failed read, so it is reported in the same
        // way.
        if (!service)
            throw ServiceError(messages::kNotLoggedIn);
        auto customersRead = service->getCustomers(tally);
        customers = co_await std::move(customersRead);
        auto productsRead = service->getProducts(tally);
        products = co_await std::move(productsRead);
        auto salesRead = service->getCompanyTransactions(tally);
        sales = co_await std::move(salesRead);
        auto expensesRead = service->getExpenses(tally);
        expenses = co_await std::move(expensesRead);
        auto branchesRead = service->getCompanyBranches();
        branches = co_await std::move(branchesRead);
    } catch (...) {
        failure = std::current_exception();
    }
    // No member may be touched before this check, on success or failure, because the screen may be
    // gone.
    if (!self)
        co_return;
    // Must come before the early returns below, or a load that was overtaken or failed would leave
    // the running count too high.
    setRunning(-1);

    // Loads may overlap: one that a later load has already overtaken changes nothing.
    if (serial < m_appliedSerial)
        co_return;
    if (failure) {
        const QString reason = QString::fromStdString(errorText(failure));
        log("REPORTS LOAD FAILED: " + reason.toStdString());
        // m_loading stays true until a load succeeds. A failure before then is also kept as state,
        // since there are no figures to show; a later failed refresh leaves the figures in place
        // and shows just the message.
        if (m_loading) {
            m_loadFailed = true;
            m_loadError = kLoadError + reason;
            emit loadFailedChanged();
        }
        TransientMessages::instance().show(kLoadError + reason);
        co_return;
    }

    m_appliedSerial = serial;
    setUnreadableCount(tally.count());
    m_customerCount = static_cast<int>(customers.size());
    m_productCount = static_cast<int>(products.size());
    m_saleCount = static_cast<int>(sales.size());
    // The calculations down to the branch reports read `sales` and `expenses`, so they have to run
    // before the lists are moved into members.
    m_totalSales = reports::totalSales(sales);
    m_totalExpenses = reports::totalExpenses(expenses);
    m_recentSales = reports::recentSales(sales);
    m_branchReports = reports::branchReports(branches, sales, expenses);
    // The index must match the new reports before the open tables are updated, because
    // updateBranchRows finds its branch through it. Of several reports with one id, the first is
    // kept.
    m_branchIndex.clear();
    for (size_t i = 0; i < m_branchReports.size(); ++i)
        m_branchIndex.try_emplace(m_branchReports[i].id, i);
    for (auto& [id, rows] : m_branchRows)
        updateBranchRows(QString::fromStdString(id), rows);
    m_allSales = std::move(sales);
    m_allExpenses = std::move(expenses);
    // Needs m_allSales and m_allExpenses in place, as the daily report is computed from them.
    rebuildDaily();
    emit reportsChanged();
    emit branchesChanged();
    if (m_loadFailed) {
        m_loadFailed = false;
        m_loadError.clear();
        emit loadFailedChanged();
    }
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

reports::DailyReport ReportsScreen::_getDailyReport(const DateTime& date) const {
    return reports::dailyReport(m_allSales, m_allExpenses, date);
}

// Recomputes the day's report and the map the view reads. Needed whenever the selected date or the
// kept lists change.
void ReportsScreen::rebuildDaily() {
    m_dailyReport = _getDailyReport(m_selectedDate);
    const auto& report = m_dailyReport;
    m_daily = QVariantMap{
        {"sales", reports::text(report.sales)},
        {"expenses", reports::text(report.expensesTotal)},
        {"profit", reports::text(report.profit)},
        {"profitNegative", report.profit.isNegative()},
        {"transactionCount", QString::number(report.transactionCount)},
        {"itemsSold", QString::number(report.itemsSold)},
    };
    // The tables get only the rows that differ from the day shown before.
    m_dailySaleRows->setRows(reports::saleKeys(report.transactions));
    m_dailyExpenseRows->setRows(reports::expenseKeys(report.expenses));
    emit dailyChanged();
}

// Profit is derived on each call from the two company totals. "totalExpenses" and "expenses" are
// the same total, once with kobo and once in whole naira: ₦1234.50 and 1235.
QVariantMap ReportsScreen::summary() const {
    const auto profit = m_totalSales - m_totalExpenses;
    return {{"totalSales", reports::text(m_totalSales)},
            {"totalExpenses", reports::text(m_totalExpenses)},
            {"profit", reports::text(profit)},
            {"profitNegative", profit.isNegative()},
            {"customers", QString::number(m_customerCount)},
            {"products", QString::number(m_productCount)},
            {"transactions", QString::number(m_saleCount)},
            {"expenses", QString::fromStdString(m_totalExpenses.wholeText())}};
}

QString ReportsScreen::selectedDateText() const {
    return kReportDate + reports::dateText(m_selectedDate);
}

QVariantMap ReportsScreen::daily() const {
    return m_daily;
}

QVariantList ReportsScreen::branches() const {
    QVariantList out;
    for (const auto& entry : m_branchReports) {
        const QString id = QString::fromStdString(entry.id);
        // Expansion is remembered by id, apart from the reports, so an open card stays open when a
        // load replaces them.
        const bool expanded = m_expanded.contains(id);
        QVariantMap map{{"id", id},
                        {"name", QString::fromStdString(entry.name)},
                        {"sales", reports::text(entry.sales)},
                        {"expenses", reports::text(entry.expenses)},
                        {"profit", reports::text(entry.profit)},
                        {"profitNegative", entry.profit.isNegative()},
                        {"transactions", QString::number(entry.transactions)},
                        {"expanded", expanded}};
        out.append(map);
    }
    return out;
}

QVariantList ReportsScreen::recentRows() const {
    QVariantList out;
    for (const auto& sale : m_recentSales) {
        out.append(
            QVariantMap{{"title", QString::fromStdString(sale.productName())},
                        {"subtitle", QString::fromStdString(sale.customerName()) +
                                         kQuantitySeparator + QString::number(sale.quantity())},
                        {"amount", QString::fromStdString(formatNaira(sale.totalAmount()))}});
    }
    return out;
}

QVariantMap ReportsScreen::texts() {
    const char* const names[][2] = {
        {"title", kTitle},
        {"subtitle", kSubtitle},
        {"totalSales", kTotalSales},
        {"totalExpenses", kTotalExpenses},
        {"profit", kProfit},
        {"dailyReport", kDailyReport},
        {"selectDate", kSelectDate},
        {"pickerTitle", kPickerTitle},
        {"sales", kSales},
        {"expenses", kExpenses},
        {"transactions", kTransactions},
        {"itemsSold", kItemsSold},
        {"dailyTransactions", kDailyTransactions},
        {"noDailyTransactions", kNoDailyTransactions},
        {"dailyExpenses", kDailyExpenses},
        {"noDailyExpenses", kNoDailyExpenses},
        {"statistics", kStatistics},
        {"customers", kCustomers},
        {"products", kProducts},
        {"branchPerformance", kBranchPerformance},
        {"noBranches", kNoBranches},
        {"branchDetails", kBranchDetails},
        {"branchTransactions", kBranchTransactions},
        {"branchExpenses", kBranchExpenses},
        {"noBranchTransactions", kNoBranchTransactions},
        {"noBranchExpenses", kNoBranchExpenses},
        {"recentTransactions", kRecentTransactions},
        {"noRecent", kNoRecent},
        {"refresh", kRefresh},
    };
    QVariantMap out;
    // The texts are decoded as UTF-8 because they may hold characters outside ASCII; the names are
    // plain ASCII keys.
    for (const auto& [name, text] : names)
        out.insert(QString::fromLatin1(name), QString::fromUtf8(text));
    return out;
}

// ---- Actions ----

void ReportsScreen::refresh() {
    async::startDetached(_loadReports());
}

namespace {

QVariantMap dayMap(const QDate& day) {
    return {{"year", day.year()}, {"month", day.month()}, {"day", day.day()}};
}
// The earliest day the picker offers, also enforced by selectDate.
const QDate kFirstPickable(2000, 1, 1);
QDate today() {
    return DateTime::now().toQDateTime().toLocalTime().date();
}

}  // namespace

QVariantMap ReportsScreen::datePickerBounds() const {
    const QDate last = today();
    QDate initial = m_selectedDate.toQDateTime().toLocalTime().date();
    // The picker opens on a day it offers, even if the clock has been set back meanwhile.
    if (initial > last)
        initial = last;
    if (initial < kFirstPickable)
        initial = kFirstPickable;
    return {
        {"first", dayMap(kFirstPickable)}, {"last", dayMap(last)}, {"initial", dayMap(initial)}};
}

// Repeats the picker's limits for whatever arrives: a date that does not exist, such as 30
// February, one before the first day or one in the future is ignored and the selection stays.
void ReportsScreen::selectDate(int year, int month, int day) {
    const QDate picked(year, month, day);
    if (!picked.isValid() || picked < kFirstPickable || picked > today())
        return;
    // The first instant of the local day, which is not 00:00 where a clock change skips midnight.
    const QDateTime midnight = picked.startOfDay(Qt::LocalTime);
    setSelectedDate(DateTime::fromMicrosecondsSinceEpoch(midnight.toMSecsSinceEpoch() * 1000));
}

void ReportsScreen::setSelectedDate(const DateTime& date) {
    if (m_selectedDate == date)
        return;
    m_selectedDate = date;
    // Listeners to this signal still get the previous day's figures from daily(); the new ones
    // follow with dailyChanged.
    emit selectedDateChanged();
    rebuildDaily();
}

void ReportsScreen::toggleBranch(const QString& id) {
    if (m_expanded.contains(id))
        m_expanded.remove(id);
    else
        m_expanded.insert(id);
    // Tables exist only for branches whose rows were requested before. They are filled or emptied
    // before the signal, so a card that opens finds its rows ready; other tables are filled when
    // branchRows creates them.
    if (auto found = m_branchRows.find(id.toStdString()); found != m_branchRows.end())
        updateBranchRows(id, found->second);
    emit branchesChanged();
}

// Null for an unknown id, for example a branch that the latest load no longer returned. The
// pointer leads into m_branchReports and must not be kept across a load, which replaces that list.
const reports::BranchReport* ReportsScreen::branchReport(const QString& id) const {
    const auto found = m_branchIndex.find(id.toStdString());
    return found == m_branchIndex.end() ? nullptr : &m_branchReports[found->second];
}

ReportsScreen::BranchRows& ReportsScreen::branchRows(const QString& id) {
    // The two models of a branch are made on the first request and reused afterwards, so the view
    // keeps the same objects across loads and toggles.
    auto [found, made] = m_branchRows.try_emplace(id.toStdString());
    BranchRows& rows = found->second;
    if (made) {
        rows.sales = new RowListModel(
            [this, id](int row) {
                const auto* branch = branchReport(id);
                return branch
                           ? reports::saleRow(branch->transactionList.at(static_cast<size_t>(row)))
                           : QVariantMap{};
            },
            this);
        rows.expenses = new RowListModel(
            [this, id](int row) {
                const auto* branch = branchReport(id);
                return branch
                           ? reports::expenseRow(branch->expenseList.at(static_cast<size_t>(row)),
                                                 kUntitledExpense)
                           : QVariantMap{};
            },
            this);
        // Keeps the QML engine from garbage collecting the models, which m_branchRows still points
        // to; they go with the screen, their parent.
        QQmlEngine::setObjectOwnership(rows.sales, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(rows.expenses, QQmlEngine::CppOwnership);
        updateBranchRows(id, rows);
    }
    return rows;
}

void ReportsScreen::updateBranchRows(const QString& id, BranchRows& rows) {
    // Only an open card shows its rows; a large branch's list is not keyed for nothing.
    const auto* branch = m_expanded.contains(id) ? branchReport(id) : nullptr;
    rows.sales->setRows(branch ? reports::saleKeys(branch->transactionList)
                               : std::vector<RowListModel::Key>{});
    rows.expenses->setRows(branch ? reports::expenseKeys(branch->expenseList)
                                  : std::vector<RowListModel::Key>{});
}

RowListModel* ReportsScreen::branchSaleRows(const QString& id) {
    return branchRows(id).sales;
}

RowListModel* ReportsScreen::branchExpenseRows(const QString& id) {
    return branchRows(id).expenses;
}

}  // namespace ostrel
