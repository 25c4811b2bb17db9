/*
 * Drives the dashboard: it loads the signed-in user's role, the company's figures and its name,
 * and turns them into the menu, tiles and rows the view shows. The constructor starts
 * _initializeDashboard, which waits for the role first, because a platform owner gets no company
 * data. The loads are coroutines that can outlast the screen, so they hold a QPointer to it and
 * check it after an await before using members. They store their results first and signal
 * afterwards, since the getters compute their answers from those members.
 */
#include "dashboard_screen.h"
#include "services/diagnostics.h"
#include "ui/screen_support.h"

#include <QDebug>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <initializer_list>

#include <async/async.h>
#include <cloud/exception.h>
#include <cloud/firestore.h>

#include "dashboard_menu.h"
#include "models/account_documents.h"
#include "models/formatting.h"
#include "services/database/database_service.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

// The cloud handles are cheap copies; a task made from a copy keeps it alive in this frame.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

QCoro::Task<void> signOutWith(cloud::Auth auth) {
    auto signingOut = auth.signOut();
    co_await signingOut;
}

// An account without an email gives an empty string, which _logout replaces with a fixed text.
std::string emailOf(const cloud::User& user) {
    return user.email().value_or("");
}

}  // namespace

// Counts a running load for isLoading while the screen lives.
class DashboardScreen::LoadCount {
public:
    // isLoading is compared before and after the count changes, so the signal goes out only when
    // the visible state flips. A load that starts while another is already running raises the
    // count silently.
    explicit LoadCount(DashboardScreen* screen) : m_screen(screen) {
        const bool was = screen->isLoading();
        ++screen->m_runningLoads;
        if (was != screen->isLoading())
            emit screen->loadingChanged();
    }
    // Runs however the coroutine ends, by an early co_return or an exception, so no load leaves
    // the count raised. The pointer is null once the screen has gone, and then there is nothing to
    // count down.
    ~LoadCount() {
        if (!m_screen)
            return;
        const bool was = m_screen->isLoading();
        --m_screen->m_runningLoads;
        if (was != m_screen->isLoading())
            emit m_screen->loadingChanged();
    }
    // A copy would count down a second time for a load that was counted up once.
    LoadCount(const LoadCount&) = delete;
    LoadCount& operator=(const LoadCount&) = delete;

private:
    QPointer<DashboardScreen> m_screen;
};

DashboardScreen::DashboardScreen(QObject* parent) : QObject(parent) {
    // The service has to be set before the loads start: a QCoro task runs at once up to its first
    // suspension, and _loadUserRole reads this member in that stretch.
    _databaseService = makeScreenDatabaseService("DASHBOARD");
    async::startDetached(_initializeDashboard());
}

DashboardScreen::~DashboardScreen() = default;

// Without a service the answer is the same as for a signed-out user. Callers that got a user can
// therefore use _databaseService without a null check.
std::optional<cloud::User> DashboardScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

QCoro::Task<void> DashboardScreen::_initializeDashboard() {
    QPointer<DashboardScreen> self(this);
    // Every load of the dashboard shares one read of the profile.
    DatabaseService::ProfileScope profileScope;
    if (_databaseService)
        profileScope = _databaseService->profileScope();
    auto roleLoad = _loadUserRole();
    co_await roleLoad;
    if (!self)
        co_return;
    if (_isPlatformOwner) {
        log("INDEPENDENT PLATFORM OWNER INITIALIZED");
        log("SKIPPING COMPANY DATA LOADS");
        co_return;
    }
    // Both tasks are created before either is awaited, so the figures and the name load side by
    // side. Awaiting both here also keeps profileScope alive until the slower one is done.
    auto dataLoad = _loadDashboardData();
    auto nameLoad = _loadBusinessName();
    co_await dataLoad;
    co_await nameLoad;
}

QCoro::Task<void> DashboardScreen::_loadUserRole() {
    QPointer<DashboardScreen> self(this);
    // Each way out with the screen still alive goes through this, also when nobody is signed in or
    // the read fails; otherwise the role would count as loading for good. Role members must be set
    // before the call, because the menu, tiles and content are recomputed from them on these
    // signals.
    auto finish = [self] {
        if (!self)
            return;
        self->_isRoleLoading = false;
        emit self->roleChanged();
        emit self->cardsChanged();
        emit self->contentChanged();
        emit self->loadingChanged();
    };
    const std::optional<cloud::User> user = currentUser();
    if (!user) {
        finish();
        co_return;
    }
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    try {
        const cloud::Firestore db = service->db();
        // The platform owner record is read before the profile, and a match ends the load, so such
        // an account needs no company profile.
        auto ownerRead = readDocument(docs::platformOwner(db, user->uid()));
        const cloud::DocumentSnapshot owner = co_await ownerRead;
        if (!self)
            co_return;
        // A record that merely exists is not enough; its data must also pass isPlatformOwner. The
        // data is looked at only when the record exists.
        const bool platformOwner = owner.exists() && docs::isPlatformOwner(owner.data());
        log(std::string("PLATFORM OWNER: ") + (platformOwner ? "true" : "false"));
        if (platformOwner) {
            logBlock({"PLATFORM OWNER LOADED", "EMAIL: " + emailOf(*user), "UID: " + user->uid()},
                     42);
            _isPlatformOwner = true;
            _profileRole = docs::role::kPlatformOwner;
            _profileCompanyId.clear();
            finish();
            co_return;
        }
        // The dashboard's later loads reuse this read (see _initializeDashboard).
        auto profileRead = service->_profileSnapshot();
        const cloud::DocumentSnapshot profile = co_await profileRead;
        if (!self)
            co_return;
        // Without a profile the role and company id keep the values they had; only the loading
        // state ends.
        if (!profile.exists()) {
            log("USER ROLE: USER PROFILE NOT FOUND");
            finish();
            co_return;
        }
        const std::string role = docs::roleOf(profile.data());
        const std::string companyId = docs::text(profile.data(), docs::profileField::kCompanyId);
        logBlock({"USER ROLE LOADED", "EMAIL: " + emailOf(*user), "ROLE: " + role,
                  "COMPANY ID: " + companyId},
                 42);
        _isPlatformOwner = false;
        _profileRole = role;
        _profileCompanyId = companyId;
        finish();
        co_return;
    } catch (...) {
        // The exception is carried out of the handler so that the screen can be checked before
        // anything is reported. The role members keep their earlier values after a failure.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    log("USER ROLE ERROR: " + errorText(failure));
    finish();
}

// Everything is read into locals and published together at the end. If any read fails, the screen
// keeps its previous figures as a whole instead of a mix of old and new ones.
QCoro::Task<void> DashboardScreen::_loadDashboardData() {
    QPointer<DashboardScreen> self(this);
    LoadCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    int64_t customers = 0;
    std::vector<Product> products;
    DatabaseService::SalesFigures sales;
    std::vector<BusinessTransaction> recent;
    double expensesTotal = 0;
    // Names the read in progress; the error log prints it to show where the sequence stopped.
    std::string step = "DashboardScreen::_loadDashboardData";
    std::exception_ptr failure;
    // One tally goes to both the product and the transaction read, so unreadableCount covers the
    // two together.
    const DatabaseService::UnreadableTally tally;
    try {
        if (!service)
            throw ServiceError("No backend app has been initialised.");
        // Counts and sums come from the store; only the low-stock list needs the products.
        step = "DatabaseService::countCustomers";
        // The reads run one after another, each starting only when the one before it has finished,
        // and the first failure skips the rest.
        auto customersCount = service->countCustomers();
        customers = co_await customersCount;
        if (!self)
            co_return;
        step = "DatabaseService::getProducts";
        auto productsRead = service->getProducts(tally);
        products = co_await productsRead;
        if (!self)
            co_return;
        step = "DatabaseService::getTransactionFigures";
        auto salesFigures = service->getTransactionFigures();
        sales = co_await salesFigures;
        if (!self)
            co_return;
        step = "DatabaseService::getRecentTransactions";
        auto recentRead = service->getRecentTransactions(kRecentTransactions, tally);
        recent = co_await recentRead;
        if (!self)
            co_return;
        step = "DatabaseService::getExpensesTotal";
        auto expensesSum = service->getExpensesTotal();
        expensesTotal = co_await expensesSum;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logBlock({"DASHBOARD DATA ERROR", "ERROR: " + errorText(failure),
                  "STACK TRACE: at " + step + " (DashboardScreen::_loadDashboardData)"},
                 46);
        _showMessage(kCouldNotLoadData);
        co_return;
    }

    std::vector<Product> lowStock;
    // Stock equal to the limit already counts as low: with a limit of 5, a product with 5 left is
    // listed and one with 6 is not.
    for (const Product& p : products) {
        if (p.stockQuantity() <= p.lowStockLimit())
            lowStock.push_back(p);
    }

    _totalCustomers = static_cast<int>(customers);
    _totalTransactions = static_cast<int>(sales.count);
    _totalSales = sales.total;
    _totalExpenses = expensesTotal;
    _recentTransactions = std::move(recent);
    _lowStockProducts = std::move(lowStock);
    setUnreadableCount(tally.count());
    // Signalled after the last member is set, so a handler that reads several figures sees them
    // all from the same load.
    emit dashboardDataChanged();
    emit cardsChanged();
}

QCoro::Task<void> DashboardScreen::_loadBusinessName() {
    QPointer<DashboardScreen> self(this);
    const std::optional<cloud::User> user = currentUser();
    if (!user)
        co_return;
    // Counted only once a user is known, so a signed-out screen does not flicker into the loading
    // state.
    LoadCount counting(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::string step = "reading the profile";
    std::exception_ptr failure;
    try {
        const cloud::Firestore db = service->db();
        auto profileRead = service->_profileSnapshot();
        const cloud::DocumentSnapshot profile = co_await profileRead;
        if (!self)
            co_return;
        if (!profile.exists()) {
            log("BUSINESS NAME: USER PROFILE NOT FOUND");
            co_return;
        }
        const std::string companyId = docs::text(profile.data(), docs::profileField::kCompanyId);
        // Without a company id there is no company document to read. The name stays as it was, and
        // displayBusinessName covers an empty one.
        if (companyId.empty()) {
            log("BUSINESS NAME: COMPANY ID NOT FOUND");
            co_return;
        }
        logBlock({"LOADING BUSINESS NAME", "USER: " + emailOf(*user), "COMPANY ID: " + companyId},
                 42);
        step = "reading the company";
        auto companyRead = readDocument(docs::company(db, companyId));
        const cloud::DocumentSnapshot company = co_await companyRead;
        if (!self)
            co_return;
        if (!company.exists()) {
            log("BUSINESS NAME: COMPANY NOT FOUND");
            co_return;
        }
        // kName wins and kCompanyName is only the fallback. If both are empty, the empty name is
        // stored and displayBusinessName shows the default.
        std::string name = docs::text(company.data(), docs::companyField::kName);
        if (name.empty())
            name = docs::text(company.data(), docs::companyField::kCompanyName);
        log("BUSINESS NAME FOUND: \"" + name + "\"");
        _businessName = QString::fromStdString(name);
        _logoUrl = QString::fromStdString(docs::text(company.data(), docs::companyField::kLogoUrl));
        emit businessNameChanged();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    logBlock({"BUSINESS NAME ERROR", "ERROR: " + errorText(failure),
              "STACK TRACE: at " + step + " (DashboardScreen::_loadBusinessName)"},
             42);
}

QVariantList DashboardScreen::menu() const {
    QVariantList entries;
    for (const dashboard::MenuEntry& e : dashboard::menuItems(_isPlatformOwner, _profileRole)) {
        // Not redundant with menuItems: for an unknown role that function still lists 0 to 4, and
        // this check leaves the menu empty.
        if (!_canAccessMenu(e.index))
            continue;
        entries.append(QVariantMap{{"index", e.index},
                                   {"title", e.title},
                                   {"icon", e.icon},
                                   {"color", e.color}});
    }
    return entries;
}

bool DashboardScreen::_canAccessMenu(int index) const {
    return dashboard::canAccessMenu(_isPlatformOwner, _profileRole, index);
}

std::vector<int> DashboardScreen::_visibleMenuIndexes() const {
    return dashboard::visibleMenuIndexes(_isPlatformOwner, _profileRole);
}

// A platform owner sees the console entry whatever _selectedIndex says. An index without an entry
// falls back to "home", whereas contentTitle gives an empty title.
QString DashboardScreen::contentScreen() const {
    const dashboard::MenuEntry* entry = dashboard::menuEntry(_isPlatformOwner, _selectedIndex);
    if (_isPlatformOwner)
        entry = dashboard::menuEntry(true, dashboard::kHomeIndex);
    return entry ? entry->screen : QStringLiteral("home");
}

QString DashboardScreen::contentTitle() const {
    const int index = _isPlatformOwner ? dashboard::kHomeIndex : _selectedIndex;
    const dashboard::MenuEntry* entry = dashboard::menuEntry(_isPlatformOwner, index);
    return entry ? entry->title : QString();
}

// Only the shown name is trimmed; a stored name of spaces counts as missing and gives way to the
// default.
QString DashboardScreen::displayBusinessName() const {
    const QString name = _businessName.trimmed();
    return name.isEmpty() ? QString(kDefaultBusinessName) : name;
}

QVariantList DashboardScreen::cards() const {
    QVariantList tiles;
    for (const dashboard::DashboardCard& c :
         dashboard::dashboardCards(_profileRole, _totalSales, _totalTransactions, _totalCustomers,
                                   _totalExpenses)) {
        tiles.append(QVariantMap{{"title", c.title},
                                 {"value", c.value},
                                 {"icon", c.icon},
                                 {"color", dashboard::DashboardCard::_getCardColor(c.title)}});
    }
    return tiles;
}

QVariantList DashboardScreen::recentTransactionRows() const {
    QVariantList rows;
    for (const BusinessTransaction& s : _recentTransactions) {
        // Customer "Ada" with quantity 3 gives the subtitle "Ada • Qty: 3".
        rows.append(QVariantMap{
            {"title", QString::fromStdString(s.productName())},
            {"subtitle", QString::fromStdString(s.customerName()) + QStringLiteral(" \u2022 Qty: ") +
                             QString::number(s.quantity())},
            {"date", QString::fromStdString(formatDateUnpadded(s.date()))},
            {"amount", QString::fromStdString(formatNaira(s.totalAmount()))}});
    }
    return rows;
}

QVariantList DashboardScreen::lowStockRows() const {
    QVariantList rows;
    for (const Product& p : _lowStockProducts) {
        rows.append(QVariantMap{
            {"title", QString::fromStdString(p.name())},
            {"subtitle", QStringLiteral("Stock remaining: ") + QString::number(p.stockQuantity())},
            {"limit", QStringLiteral("Limit: ") + QString::number(p.lowStockLimit())}});
    }
    return rows;
}

bool DashboardScreen::selectMenuItem(int index) {
    // Both checks are needed: an owner passes the access rule for any number, so index 8 is turned
    // away only because it has no entry.
    if (!_canAccessMenu(index) || !dashboard::menuEntry(_isPlatformOwner, index))
        return false;
    if (_selectedIndex != index) {
        _selectedIndex = index;
        emit contentChanged();
    }
    // Choosing the dashboard entry reloads the figures even when it is already selected, so a
    // second press acts as a refresh. In platform owner mode index 0 is the console, which has no
    // company figures.
    if (index == dashboard::kHomeIndex && !_isPlatformOwner)
        async::startDetached(_loadDashboardData());
    return true;
}

// False means the request was not used here because the home entry is already selected. Otherwise
// it returns to home without going through selectMenuItem, so the figures are not reloaded.
bool DashboardScreen::handleBackRequest() {
    if (_selectedIndex == dashboard::kHomeIndex)
        return false;
    _selectedIndex = dashboard::kHomeIndex;
    emit contentChanged();
    return true;
}

QString DashboardScreen::logoutDialogText() const {
    return QStringLiteral("Are you sure you want to log out?\n\nYou are currently signed in as:\n") +
           m_logoutEmail;
}

// Only opens the dialog; confirmLogout does the signing out. The email is fixed now, so the text
// stays the same while the dialog is open.
void DashboardScreen::_logout() {
    const std::optional<cloud::User> user = currentUser();
    if (!user)
        return;
    const std::string email = emailOf(*user);
    m_logoutEmail = email.empty() ? QString(kUnknownAccount) : QString::fromStdString(email);
    m_logoutDialogOpen = true;
    emit logoutDialogChanged();
}

void DashboardScreen::cancelLogout() {
    if (!m_logoutDialogOpen)
        return;
    m_logoutDialogOpen = false;
    emit logoutDialogChanged();
}

void DashboardScreen::confirmLogout() {
    // The open flag also guards against a double press: the first one clears it, and the second
    // starts no further sign-out.
    if (!m_logoutDialogOpen)
        return;
    m_logoutDialogOpen = false;
    emit logoutDialogChanged();
    if (!_databaseService)
        return;
    // Signing out can outlast the screen. The task works on its own auth handle, and the error
    // handler logs in any case but shows the message only if the screen is still there.
    QPointer<DashboardScreen> self(this);
    // The authentication gate replaces the whole chain once the account is signed out.
    async::startDetached(signOutWith(_databaseService->auth()), [self](std::exception_ptr e) {
        const std::string text = errorText(e);
        log("LOGOUT ERROR: " + text);
        if (self)
            self->_showMessage(QStringLiteral("Could not log out: ") + QString::fromStdString(text));
    });
}

void DashboardScreen::_showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

// Gives the view the shared layout rule; the limit itself counts as wide, so 800 is wide and 799
// is not.
bool DashboardScreen::isWideLayout(qreal width) {
    return dashboard::isWideLayout(width);
}

int DashboardScreen::cardColumns(qreal gridWidth) {
    return dashboard::cardColumns(gridWidth);
}

// Follows the column count: a grid 599 wide has one column and ratio 2.5, one 600 wide has two
// columns and ratio 2.2.
qreal DashboardScreen::cardAspectRatio(qreal gridWidth) {
    return dashboard::cardAspectRatio(gridWidth);
}

}  // namespace ostrel
