#pragma once

// The last screen of the gate chain: decides once whether the account is a platform owner or a
// company member with a role, offers the menu of that mode and role, and holds the company home
// page's counters, recent sales, low-stock products and business name. The view
// (DashboardScreenView.qml) creates it, lays it out and forwards taps.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>

#include "models/business_transaction.h"
#include "models/product.h"
#include "ui/unreadable_records.h"

namespace ostrel {

class DatabaseService;

class DashboardScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored records the last load left out because they could not be converted, and
    // the note that says so ("N records could not be read."; empty for none).
    Q_PROPERTY(int unreadableCount READ unreadableCount NOTIFY unreadableCountChanged)
    Q_PROPERTY(QString unreadableNote READ unreadableNote NOTIFY unreadableCountChanged)
    // Mode and role.
    Q_PROPERTY(bool isRoleLoading READ isRoleLoading NOTIFY roleChanged)
    Q_PROPERTY(bool isPlatformOwner READ isPlatformOwner NOTIFY roleChanged)
    Q_PROPERTY(QString profileRole READ profileRole NOTIFY roleChanged)
    Q_PROPERTY(QString profileCompanyId READ profileCompanyId NOTIFY roleChanged)
    // The visible entries, each {index, title, icon, color}.
    Q_PROPERTY(QVariantList menu READ menu NOTIFY roleChanged)
    // True while the role or any counter load runs.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)

    // Navigation: the selected entry and what the content area shows for it ("home",
    // "settings" or the entry screen's class name) under which title.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY contentChanged)
    Q_PROPERTY(QString contentScreen READ contentScreen NOTIFY contentChanged)
    Q_PROPERTY(QString contentTitle READ contentTitle NOTIFY contentChanged)

    // Home page.
    Q_PROPERTY(QString businessName READ businessName NOTIFY businessNameChanged)
    // The name, or "Your Business Name" when it is blank.
    Q_PROPERTY(QString displayBusinessName READ displayBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY businessNameChanged)
    Q_PROPERTY(double totalSales READ totalSales NOTIFY dashboardDataChanged)
    Q_PROPERTY(double totalExpenses READ totalExpenses NOTIFY dashboardDataChanged)
    Q_PROPERTY(int totalCustomers READ totalCustomers NOTIFY dashboardDataChanged)
    Q_PROPERTY(int totalTransactions READ totalTransactions NOTIFY dashboardDataChanged)
    // Counter tiles, each {title, value, icon, color}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // Rows of the two lists, formatted: {title, subtitle, date, amount} and
    // {title, subtitle, limit}.
    Q_PROPERTY(QVariantList recentTransactionRows READ recentTransactionRows NOTIFY
                   dashboardDataChanged)
    Q_PROPERTY(QVariantList lowStockRows READ lowStockRows NOTIFY dashboardDataChanged)

    // Sign-out confirmation.
    Q_PROPERTY(bool logoutDialogOpen READ logoutDialogOpen NOTIFY logoutDialogChanged)
    Q_PROPERTY(QString logoutDialogText READ logoutDialogText NOTIFY logoutDialogChanged)

public:
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNote() const { return unreadableRecordsNote(m_unreadableCount); }

    static constexpr const char* kCouldNotLoadData = "Could not load dashboard data.";
    static constexpr const char* kDefaultBusinessName = "Your Business Name";
    static constexpr const char* kUnknownAccount = "Unknown account";
    static constexpr long kRecentTransactions = 5;

    // Starts the initialisation at once (initState); nobody awaits it.
    explicit DashboardScreen(QObject* parent = nullptr);
    ~DashboardScreen() override;

    bool isRoleLoading() const { return _isRoleLoading; }
    bool isPlatformOwner() const { return _isPlatformOwner; }
    QString profileRole() const { return QString::fromStdString(_profileRole); }
    QString profileCompanyId() const { return QString::fromStdString(_profileCompanyId); }
    QVariantList menu() const;
    bool isLoading() const { return _isRoleLoading || m_runningLoads > 0; }

    int selectedIndex() const { return _selectedIndex; }
    QString contentScreen() const;
    QString contentTitle() const;

    QString businessName() const { return _businessName; }
    QString displayBusinessName() const;
    QString logoUrl() const { return _logoUrl; }
    double totalSales() const { return _totalSales; }
    double totalExpenses() const { return _totalExpenses; }
    int totalCustomers() const { return _totalCustomers; }
    int totalTransactions() const { return _totalTransactions; }
    const std::vector<BusinessTransaction>& recentTransactions() const {
        return _recentTransactions;
    }
    const std::vector<Product>& lowStockProducts() const { return _lowStockProducts; }
    QVariantList cards() const;
    QVariantList recentTransactionRows() const;
    QVariantList lowStockRows() const;

    bool logoutDialogOpen() const { return m_logoutDialogOpen; }
    QString logoutDialogText() const;

    // The menu of the current mode and role, and its access rule.
    bool _canAccessMenu(int index) const;
    std::vector<int> _visibleMenuIndexes() const;

    // A tap on a menu entry: ignored (false) when the entry may not be opened; otherwise
    // selects it and, for the home page in company mode, reloads the counters. The view
    // closes its drawer when the tap was accepted.
    Q_INVOKABLE bool selectMenuItem(int index);
    // A back request: selects the home page (without reloading) and returns true while another
    // entry is selected; on the home page returns false and changes nothing.
    Q_INVOKABLE bool handleBackRequest();

    // Sign-out: opens the confirmation while an account is signed in.
    Q_INVOKABLE void _logout();
    // "Log Out": closes the confirmation and signs out.
    Q_INVOKABLE void confirmLogout();
    // "Cancel" or a dismissal: closes the confirmation; the account stays signed in.
    Q_INVOKABLE void cancelLogout();

    // Shows `text` as a transient message (the dashboard is shown while this object lives).
    void _showMessage(const QString& text);

    // Layout rules for the view.
    Q_INVOKABLE static bool isWideLayout(qreal width);
    Q_INVOKABLE static int cardColumns(qreal gridWidth);
    Q_INVOKABLE static qreal cardAspectRatio(qreal gridWidth);

    // The loads. Each catches its own failures and applies results only while this object
    // lives; they are public so that the owner's settings pages and the tests can await them.
    [[nodiscard]] QCoro::Task<void> _initializeDashboard();
    [[nodiscard]] QCoro::Task<void> _loadUserRole();
    [[nodiscard]] QCoro::Task<void> _loadDashboardData();
    [[nodiscard]] QCoro::Task<void> _loadBusinessName();

signals:
    void unreadableCountChanged();
    void roleChanged();
    void loadingChanged();
    void contentChanged();
    void businessNameChanged();
    void dashboardDataChanged();
    void cardsChanged();
    void logoutDialogChanged();

private:
    int m_unreadableCount = 0;
    void setUnreadableCount(int count) {
        if (std::exchange(m_unreadableCount, count) != count)
            emit unreadableCountChanged();
    }
    class LoadCount;
    std::optional<cloud::User> currentUser() const;

    int _selectedIndex = 0;
    // Shared with the running loads, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;
    std::string _profileRole = "staff";
    bool _isPlatformOwner = false;
    std::string _profileCompanyId;
    bool _isRoleLoading = true;
    QString _businessName;
    QString _logoUrl;
    double _totalSales = 0;
    double _totalExpenses = 0;
    int _totalCustomers = 0;
    int _totalTransactions = 0;
    std::vector<BusinessTransaction> _recentTransactions;
    std::vector<Product> _lowStockProducts;

    int m_runningLoads = 0;
    bool m_logoutDialogOpen = false;
    QString m_logoutEmail;
};

}  // namespace ostrel
