#pragma once

// The business reports: totals of sales, expenses and profit, one chosen day, counts, each
// branch's performance and the latest sales, all computed on the device from one load of the
// records the account may see. The view (ReportsScreenView.qml) creates it and lays out what
// it offers; the computations are plain functions here so that tests and the bench call them.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/date_time.h"
#include "ui/unreadable_records.h"
#include "ui/row_list_model.h"

namespace ostrel {

class DatabaseService;

namespace reports {

// A sum of amounts that stays exact for amounts of up to six decimals: each is counted in
// whole millionths of a naira, so that whole-kobo amounts add up to exactly what a till would
// (a plain sum of reals drifts, and a total such as 250.5 could show as 250). An amount that
// is not finite or too large for that falls back to a compensated sum of reals.
class MoneyTotal {
public:
    MoneyTotal() = default;
    explicit MoneyTotal(double amount) { add(amount); }

    void add(double amount);
    MoneyTotal operator-(const MoneyTotal& other) const;

    double value() const;
    bool isNegative() const;
    // With two decimals and the naira sign: ₦249.60, ₦-150.00.
    std::string text() const;
    // Rounded to a whole number (halves away from zero), no sign: 250 for 249.6.
    std::string wholeText() const;

private:
    __int128 m_micros = 0;
    bool m_exact = true;
    double m_sum = 0.0;  // every amount, compensated (used once inexact)
    double m_compensation = 0.0;
};

MoneyTotal totalSales(const std::vector<BusinessTransaction>& sales);
MoneyTotal totalExpenses(const std::vector<BusinessExpense>& expenses);

struct BranchReport {
    std::string id;
    std::string name;
    MoneyTotal sales;
    MoneyTotal expenses;
    MoneyTotal profit;
    int64_t transactions = 0;
    std::vector<BusinessTransaction> transactionList;
    std::vector<BusinessExpense> expenseList;
};

// One entry per branch map, in the order given; records match a branch by exact equality of
// their branchId with its id, so the company's own records and those without a branch are in
// no entry.
std::vector<BranchReport> branchReports(const std::vector<cloud::Map>& branches,
                                        const std::vector<BusinessTransaction>& sales,
                                        const std::vector<BusinessExpense>& expenses);

// The last five sales of the list, last first.
std::vector<BusinessTransaction> recentSales(const std::vector<BusinessTransaction>& sales);

struct DailyReport {
    std::vector<BusinessTransaction> transactions;
    std::vector<BusinessExpense> expenses;
    MoneyTotal sales;
    MoneyTotal expensesTotal;
    MoneyTotal profit;
    int64_t transactionCount = 0;
    int64_t itemsSold = 0;
};

// The instants [start, end) of the local calendar day that holds `date`.
struct LocalDay {
    int64_t startMicros = 0;
    int64_t endMicros = 0;
    bool contains(const DateTime& value) const {
        return value.microsecondsSinceEpoch() >= startMicros &&
               value.microsecondsSinceEpoch() < endMicros;
    }
};
LocalDay localDayOf(const DateTime& date);

// The records dated on the local calendar day of `date`, in list order, and their sums.
DailyReport dailyReport(const std::vector<BusinessTransaction>& sales,
                        const std::vector<BusinessExpense>& expenses, const DateTime& date);

// Day/month/year of the local date, without leading zeros: 5/3/2025.
QString dateText(const DateTime& date);

}  // namespace reports

class ReportsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    // True until the first load has finished (it never comes back on).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The first load failed: the view offers "Refresh Reports" in place of the indicator.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(QString loadErrorText READ loadErrorText NOTIFY loadFailedChanged)
    // A load is running (pull-to-refresh shows it; the refresh button waits for it).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // {totalSales, totalExpenses, profit, profitNegative, customers, products, transactions,
    //  expenses}: the report cards and the business statistics, as shown.
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY reportsChanged)
    Q_PROPERTY(QString selectedDateText READ selectedDateText NOTIFY selectedDateChanged)
    // {sales, expenses, profit, profitNegative, transactionCount, itemsSold}.
    Q_PROPERTY(QVariantMap daily READ daily NOTIFY dailyChanged)
    // The chosen day's table rows: sales {date, customer, product, quantity, amount} and
    // expenses {date, title, category, amount}, built as the table shows them.
    Q_PROPERTY(ostrel::RowListModel* dailySaleRows READ dailySaleRows CONSTANT)
    Q_PROPERTY(ostrel::RowListModel* dailyExpenseRows READ dailyExpenseRows CONSTANT)
    // One map per branch: {id, name, sales, expenses, profit, profitNegative, transactions,
    //  expanded}; an open branch's rows come from branchSaleRows / branchExpenseRows.
    Q_PROPERTY(QVariantList branches READ branches NOTIFY branchesChanged)
    // One map per recent sale: {title, subtitle, amount}.
    Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY reportsChanged)
    // The screen's fixed texts, by name (see the k... constants).
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kTitle = "Business Reports";
    static constexpr const char* kSubtitle = "Overview of your business performance";
    static constexpr const char* kTotalSales = "Total Sales";
    static constexpr const char* kTotalExpenses = "Total Expenses";
    static constexpr const char* kProfit = "Profit";
    static constexpr const char* kDailyReport = "Daily Report";
    static constexpr const char* kReportDate = "Report Date: ";
    static constexpr const char* kSelectDate = "Select Date";
    static constexpr const char* kPickerTitle = "Select date";
    static constexpr const char* kSales = "Sales";
    static constexpr const char* kExpenses = "Expenses";
    static constexpr const char* kTransactions = "Transactions";
    static constexpr const char* kItemsSold = "Items Sold";
    static constexpr const char* kDailyTransactions = "Daily Transactions";
    static constexpr const char* kNoDailyTransactions = "No transactions recorded for this date.";
    static constexpr const char* kDailyExpenses = "Daily Expenses";
    static constexpr const char* kNoDailyExpenses = "No expenses recorded for this date.";
    static constexpr const char* kStatistics = "Business Statistics";
    static constexpr const char* kCustomers = "Customers";
    static constexpr const char* kProducts = "Products";
    static constexpr const char* kBranchPerformance = "Branch Performance";
    static constexpr const char* kNoBranches = "No branch performance data available.";
    static constexpr const char* kUnnamedBranch = "Unnamed Branch";
    static constexpr const char* kBranchDetails = "BRANCH DETAILS";
    static constexpr const char* kBranchTransactions = "TRANSACTIONS";
    static constexpr const char* kBranchExpenses = "EXPENSES";
    static constexpr const char* kNoBranchTransactions =
        "No transactions recorded for this branch.";
    static constexpr const char* kNoBranchExpenses = "No expenses recorded for this branch.";
    static constexpr const char* kUntitledExpense = "Expense";
    static constexpr const char* kRecentTransactions = "Recent Transactions";
    static constexpr const char* kNoRecent = "No transactions yet";
    static constexpr const char* kQuantitySeparator = " \u2022 Qty: ";
    static constexpr const char* kRefresh = "Refresh Reports";
    static constexpr const char* kLoadError = "Error loading reports: ";

    // Uses the default app's handles and starts loading at once.
    explicit ReportsScreen(QObject* parent = nullptr);
    // Over a given data service; loads only when `startLoading` (tests and the bench drive it).
    ReportsScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                  QObject* parent = nullptr);
    ~ReportsScreen() override;

    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    QString loadErrorText() const { return m_loadError; }
    bool refreshing() const { return m_running > 0; }
    QVariantMap summary() const;
    QString selectedDateText() const;
    QVariantMap daily() const;
    QVariantList branches() const;
    QVariantList recentRows() const;
    RowListModel* dailySaleRows() const { return m_dailySaleRows; }
    RowListModel* dailyExpenseRows() const { return m_dailyExpenseRows; }
    // The rows of a branch's tables: empty while its card is closed (the screen owns them).
    Q_INVOKABLE ostrel::RowListModel* branchSaleRows(const QString& id);
    Q_INVOKABLE ostrel::RowListModel* branchExpenseRows(const QString& id);
    static QVariantMap texts();

    int customerCount() const { return m_customerCount; }
    int productCount() const { return m_productCount; }
    int saleCount() const { return m_saleCount; }
    const reports::MoneyTotal& totalSales() const { return m_totalSales; }
    const reports::MoneyTotal& totalExpenses() const { return m_totalExpenses; }
    const std::vector<BusinessTransaction>& recentSales() const { return m_recentSales; }
    const std::vector<reports::BranchReport>& branchReports() const { return m_branchReports; }
    const std::vector<BusinessTransaction>& allSales() const { return m_allSales; }
    const std::vector<BusinessExpense>& allExpenses() const { return m_allExpenses; }
    const DateTime& selectedDate() const { return m_selectedDate; }
    const QSet<QString>& expandedBranches() const { return m_expanded; }

    // Loads and computes everything; failures are shown and leave the figures as they were.
    [[nodiscard]] QCoro::Task<void> _loadReports();
    // From the sales and expenses in memory; reads nothing.
    reports::DailyReport _getDailyReport(const DateTime& date) const;

    // The view's actions.
    // "Refresh Reports" and pull-to-refresh.
    Q_INVOKABLE void refresh();
    // The picker's bounds and start, as {first, last, initial}, each {year, month, day}
    // (month 1-12); the last day is today as of this call.
    Q_INVOKABLE QVariantMap datePickerBounds() const;
    // A picked day (month 1-12); a day outside the picker's bounds is ignored.
    Q_INVOKABLE void selectDate(int year, int month, int day);
    void setSelectedDate(const DateTime& date);
    Q_INVOKABLE void toggleBranch(const QString& id);

signals:
    void unreadableCountChanged();
    void loadingChanged();
    void loadFailedChanged();
    void refreshingChanged();
    void reportsChanged();
    void selectedDateChanged();
    void dailyChanged();
    void branchesChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    struct BranchRows {
        RowListModel* sales = nullptr;
        RowListModel* expenses = nullptr;
    };

    void setRunning(int delta);
    void makeDailyRows();
    void rebuildDaily();
    const reports::BranchReport* branchReport(const QString& id) const;
    BranchRows& branchRows(const QString& id);
    // Brings a branch's tables to its report: its rows when open, none when closed.
    void updateBranchRows(const QString& id, BranchRows& rows);

    std::shared_ptr<DatabaseService> _databaseService;

    bool m_loading = true;
    bool m_loadFailed = false;
    QString m_loadError;
    int m_running = 0;
    uint64_t m_loadSerial = 0;     // loads started
    uint64_t m_appliedSerial = 0;  // the latest load whose figures are shown

    int m_customerCount = 0;
    int m_productCount = 0;
    int m_saleCount = 0;
    reports::MoneyTotal m_totalSales;
    reports::MoneyTotal m_totalExpenses;
    std::vector<BusinessTransaction> m_recentSales;
    std::vector<reports::BranchReport> m_branchReports;
    std::vector<BusinessTransaction> m_allSales;
    std::vector<BusinessExpense> m_allExpenses;
    DateTime m_selectedDate;
    QSet<QString> m_expanded;
    QVariantMap m_daily;  // the daily report of the selected date, as shown
    reports::DailyReport m_dailyReport;
    RowListModel* m_dailySaleRows = nullptr;
    RowListModel* m_dailyExpenseRows = nullptr;
    std::unordered_map<std::string, size_t> m_branchIndex;  // branch id -> m_branchReports
    std::unordered_map<std::string, BranchRows> m_branchRows;
};

}  // namespace ostrel
