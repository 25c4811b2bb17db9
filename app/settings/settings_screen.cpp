/*
 * Holds the state behind the settings page and carries out what its cards and dialogs ask for.
 * activateCard turns a card's key into a signal, a dashboard call or a dialog; a dialog is a flag
 * with some values, announced by its own changed signal. Work on the preferences store mostly runs
 * as a coroutine handed to start, which counts it and detaches it. Such a coroutine can outlive
 * the page, so it holds a QPointer to the page and checks it after an await before touching
 * members. Saving needs an open dialog: the flag is tested first, and a call without it ends
 * silently.
 */
#include "settings_screen.h"

#include <QDebug>

#include <async/async.h>
#include <prefs/preferences.h>

#include "dashboard/dashboard_screen.h"
#include "services/theme_service.h"
#include "shell/theme_settings_scope.h"

namespace ostrel {

namespace {

// One row of the page. The key is the string that activateCard compares, so a changed key must be
// changed there as well.
struct Card {
    const char* section;
    const char* key;
    const char* title;
    const char* subtitle;
    const char* icon;
    QRgb color;
};

// Primary shades of the Material palette.
constexpr QRgb kDeepPurple = 0xFF673AB7;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kIndigo = 0xFF3F51B5;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kTeal = 0xFF009688;
constexpr QRgb kRed = 0xFFF44336;

// cards() hands out the rows in this order, which keeps those of one section together. The empty
// logout subtitle is filled in there with the account's email.
constexpr Card kCards[] = {
    {"PERSONALIZATION", "appearance", "Appearance",
     "Choose light, dark, system theme and accent color", "palette", kDeepPurple},
    {"BUSINESS", "business", "Business Information",
     "Set your business name, phone number and address", "business", kBlue},
    {"BUSINESS", "printer", "Bluetooth Printer",
     "Connect and manage your Bluetooth thermal printer", "print", kIndigo},
    {"BUSINESS", "currency", "Currency", "Nigerian Naira (\u20A6)", "currency_exchange", kGreen},
    {"BUSINESS", "lowStock", "Low Stock Settings", "Configure low-stock warning settings",
     "inventory", kOrange},
    {"BUSINESS", "data", "Data Management", "Backup, restore and manage your business data",
     "storage", kTeal},
    {"ACCOUNT", "support", "Contact Support", "Contact OSTREL DEDIDO DORA support",
     "support_agent", kBlue},
    {"ACCOUNT", "logout", "Logout", "", "logout", kRed},
    {"ACCOUNT", "about", "About OstrelApp", "Information about this application", "info",
     kIndigo},
    {"ACCOUNT", "delete", "Delete Account", "Schedule your account for permanent deletion",
     "delete_forever", kRed},
};

struct Accent {
    const char* label;
    QRgb color;
};
constexpr Accent kAccents[] = {{"Ostrel Blue", kIndigo},
                               {"Purple", kDeepPurple},
                               {"Green", kGreen},
                               {"Orange", kOrange},
                               {"Red", kRed}};

// Shared by the currency and low-stock saves, whose dialogs are already closed when a write fails,
// so the message is the only sign of it.
QString storeFailure(std::exception_ptr error) {
    return QStringLiteral("Could not save the settings: ") +
           QString::fromStdString(shell::errorText(error));
}

}  // namespace

SettingsScreen::SettingsScreen(QObject* parent)
    : SettingsScreen(shell::Services::defaultApp(), parent) {}

// The default accent gives the appearance dialog a valid colour even when no theme scope has been
// found.
SettingsScreen::SettingsScreen(shell::Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_dialogAccent(QColor::fromRgba(ThemeService::kDefaultAccentColor)) {}

// Running tasks are not cancelled or awaited; their QPointers become null and they leave the
// members alone from then on.
SettingsScreen::~SettingsScreen() = default;

// Like the setters below, an unchanged value returns early, so the signal stands for a real
// change.
void SettingsScreen::setDashboard(DashboardScreen* dashboard) {
    if (dashboard == m_dashboard)
        return;
    m_dashboard = dashboard;
    emit dashboardChanged();
}

void SettingsScreen::setRole(const QString& role) {
    if (role == m_role)
        return;
    m_role = role;
    emit roleChanged();
    // cards() depends on the role, so the list has to be read again along with it.
    emit cardsChanged();
}

void SettingsScreen::setCompanyId(const QString& id) {
    if (id == m_companyId)
        return;
    m_companyId = id;
    emit companyChanged();
}

void SettingsScreen::setBusinessName(const QString& name) {
    if (name == m_businessName)
        return;
    m_businessName = name;
    emit companyChanged();
}

void SettingsScreen::setLogoUrl(const QString& url) {
    if (url == m_logoUrl)
        return;
    m_logoUrl = url;
    // The same signal also announces the start and end of an upload in runChangeLogo.
    emit logoChanged();
}

void SettingsScreen::setThemeScope(ThemeSettingsScope* scope) {
    if (scope == m_themeScope)
        return;
    m_themeScope = scope;
    emit themeScopeChanged();
}

// When the search finds nothing, a scope set earlier is kept.
void SettingsScreen::findThemeScope(QQuickItem* item) {
    if (ThemeSettingsScope* scope = ThemeSettingsScope::find(item))
        setThemeScope(scope);
}

// Spaces around the role and its case do not matter: " Owner " passes, while "admin" and an empty
// role do not.
bool SettingsScreen::canOpen() const {
    return m_role.trimmed().toLower() == QLatin1String("owner");
}

bool SettingsScreen::canChangeLogo() const {
    return canOpen();
}

// The list is empty for anyone but an owner.
QVariantList SettingsScreen::cards() const {
    QVariantList rows;
    if (!canOpen())
        return rows;
    for (const Card& card : kCards) {
        // The currency subtitle contains the naira sign, so the text has to be read as UTF-8 and
        // not as Latin-1.
        QString subtitle = QString::fromUtf8(card.subtitle);
        if (QLatin1String(card.key) == QLatin1String("logout")) {
            // A missing user and an empty address both lead to the neutral text.
            const auto email = currentEmail();
            subtitle = email && !email->empty() ? QString::fromStdString(*email)
                                                : QStringLiteral("Current account");
        }
        rows.append(QVariantMap{{"section", card.section},
                                {"key", card.key},
                                {"title", card.title},
                                {"subtitle", subtitle},
                                {"icon", card.icon},
                                {"iconColor", QColor::fromRgba(card.color)}});
    }
    return rows;
}

// The role is tested here again, so a call made without the list being shown follows the same
// rule. An unknown key does nothing.
void SettingsScreen::activateCard(const QString& key) {
    if (!canOpen())
        return;
    if (key == QLatin1String("appearance"))
        _showThemeSettings();
    else if (key == QLatin1String("business"))
        _showBusinessInformation();
    else if (key == QLatin1String("printer"))
        emit bluetoothPrinterRequested();
    else if (key == QLatin1String("currency"))
        _showCurrencySettings();
    else if (key == QLatin1String("lowStock"))
        _showLowStockSettings();
    else if (key == QLatin1String("data"))
        _showDataManagement();
    else if (key == QLatin1String("support"))
        emit companySupportRequested(m_companyId, m_businessName);
    else if (key == QLatin1String("logout")) {
        // The dashboard's logout is called first; the signal follows even when no dashboard is
        // set.
        if (m_dashboard)
            m_dashboard->_logout();
        emit logoutRequested();
    } else if (key == QLatin1String("about"))
        _showAboutOstrelApp();
    else if (key == QLatin1String("delete"))
        emit accountDeletionRequested();
}

// Wraps the task so that m_running goes down again whether the task returns or throws.
void SettingsScreen::start(QCoro::Task<void> task) {
    ++m_running;
    QPointer<SettingsScreen> self(this);
    // The lambda captures nothing and takes its values as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would vanish with the lambda object when start returns.
    auto counted = [](QCoro::Task<void> inner, QPointer<SettingsScreen> guard) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await std::move(inner);
        } catch (...) {
            failure = std::current_exception();
        }
        // The page may have been destroyed while the task ran, and its counter with it.
        if (guard)
            --guard->m_running;
        // Passed on after the count is corrected, so that the detached runner still receives the
        // failure.
        if (failure)
            std::rethrow_exception(failure);
    };
    async::startDetached(counted(std::move(task), self));
}

// The message callback is optional; without one the text is dropped.
void SettingsScreen::showMessage(const QString& text) const {
    if (m_services.showMessage)
        m_services.showMessage(text);
}

// No auth service, no user and an empty uid all count as signed out, so a caller holding a value
// can build account keys from it.
std::optional<std::string> SettingsScreen::currentUid() const {
    if (!m_services.auth)
        return std::nullopt;
    auto user = m_services.auth->currentUser();
    if (!user || user->uid().empty())
        return std::nullopt;
    return user->uid();
}

// Unlike the uid, the address is not tested for being empty; cards() does that.
std::optional<std::string> SettingsScreen::currentEmail() const {
    if (!m_services.auth)
        return std::nullopt;
    auto user = m_services.auth->currentUser();
    if (!user)
        return std::nullopt;
    return user->email();
}

// Called after a business save, a new logo and a restore, since each can change what the dashboard
// shows. Without a dashboard it ends at once.
QCoro::Task<void> SettingsScreen::reloadBusinessName() {
    QPointer<DashboardScreen> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    auto loading = dashboard->_loadBusinessName();
    co_await std::move(loading);
}

// Appearance.

QVariantMap SettingsScreen::appearanceDialog() const {
    return {{"open", m_appearanceOpen}, {"mode", m_dialogMode}, {"accent", m_dialogAccent}};
}

QVariantList SettingsScreen::accentOptions() const {
    QVariantList options;
    for (const Accent& accent : kAccents)
        options.append(
            QVariantMap{{"label", accent.label}, {"color", QColor::fromRgba(accent.color)}});
    return options;
}

void SettingsScreen::_showThemeSettings() {
    // Takes over the theme in use. Without a scope the dialog shows the values it last held.
    if (m_themeScope) {
        m_dialogMode = static_cast<int>(m_themeScope->themeMode());
        m_dialogAccent = m_themeScope->accentColor();
    }
    m_appearanceOpen = true;
    emit appearanceDialogChanged();
}

void SettingsScreen::chooseThemeMode(int mode) {
    // The test relies on System being the lowest and Dark the highest mode. The number is then
    // cast to ThemeSettingsScope::Mode or to ThemeMode, so both must number the modes alike.
    if (!m_appearanceOpen || mode < ThemeSettingsScope::System || mode > ThemeSettingsScope::Dark)
        return;
    m_dialogMode = mode;
    emit appearanceDialogChanged();
    if (m_themeScope) {
        m_themeScope->onThemeModeChanged(static_cast<ThemeSettingsScope::Mode>(mode));
        return;
    }
    // Outside the root (a preview) the choice is only stored.
    async::startDetached(ThemeService::saveThemeMode(static_cast<ThemeMode>(mode)));
}

// Takes effect at once, like the mode: the scope is told, or without one the colour is stored
// directly.
void SettingsScreen::chooseAccentColor(const QColor& color) {
    if (!m_appearanceOpen || !color.isValid())
        return;
    m_dialogAccent = color;
    emit appearanceDialogChanged();
    if (m_themeScope) {
        m_themeScope->onAccentColorChanged(color);
        return;
    }
    async::startDetached(ThemeService::saveAccentColor(color.rgba()));
}

// The choices were applied as they were made, so closing does not undo them.
void SettingsScreen::closeThemeSettings() {
    m_appearanceOpen = false;
    emit appearanceDialogChanged();
}

// Currency.

QVariantMap SettingsScreen::currencyDialog() const {
    QStringList codes;
    for (const char* code : settings::kCurrencies)
        codes << QString::fromLatin1(code);
    // indexOf gives -1 for a code that is not listed, and the maximum turns that into 0, the first
    // code. "GBP" gives 2.
    return {{"open", m_currencyOpen},
            {"index", std::max<qsizetype>(0, codes.indexOf(m_currency))},
            {"codes", codes}};
}

void SettingsScreen::_showCurrencySettings() {
    start(runShowCurrencySettings());
}

// Reads the store at every opening. runSaveCurrency does not update m_currency, so this is where a
// saved code reaches the dialog.
QCoro::Task<void> SettingsScreen::runShowCurrencySettings() {
    QPointer<SettingsScreen> self(this);
    auto opening = prefs::Preferences::getInstance();
    const auto store = co_await std::move(opening);
    if (!self)
        co_return;
    m_currency = QString::fromStdString(settings::storedCurrency(*store));
    m_currencyOpen = true;
    emit currencyDialogChanged();
}

void SettingsScreen::saveCurrency(const QString& code) {
    start(runSaveCurrency(code));
}

QCoro::Task<void> SettingsScreen::runSaveCurrency(QString code) {
    // The comparison is exact: "usd" is refused, and nothing is stored or reported.
    if (!m_currencyOpen || !settings::isCurrency(code.toStdString()))
        co_return;
    // Closed before the first await, so a second save from the same opening fails the test above.
    // A failed write does not open the dialog again.
    m_currencyOpen = false;
    emit currencyDialogChanged();
    QPointer<SettingsScreen> self(this);
    std::exception_ptr failure;
    try {
        auto opening = prefs::Preferences::getInstance();
        const auto store = co_await std::move(opening);
        auto writing = store->setString(settings::kCurrencyKey, code.toStdString());
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The write has run its course by now; only the message needs the page.
    if (!self)
        co_return;
    showMessage(failure ? storeFailure(failure)
                        : QStringLiteral("Currency saved as ") + code + QStringLiteral("."));
}

void SettingsScreen::closeCurrencySettings() {
    m_currencyOpen = false;
    emit currencyDialogChanged();
}

// Low stock.

QVariantMap SettingsScreen::lowStockDialog() const {
    return {{"open", m_lowStockOpen}, {"text", m_lowStockText}};
}

void SettingsScreen::_showLowStockSettings() {
    start(runShowLowStockSettings());
}

QCoro::Task<void> SettingsScreen::runShowLowStockSettings() {
    QPointer<SettingsScreen> self(this);
    auto opening = prefs::Preferences::getInstance();
    const auto store = co_await std::move(opening);
    if (!self)
        co_return;
    // With nothing stored the field shows the default of 5.
    m_lowStockText = QString::number(
        store->getInt(settings::kLowStockKey).value_or(settings::kDefaultLowStockLimit));
    m_lowStockOpen = true;
    emit lowStockDialogChanged();
}

// True means that the text was accepted and the write has begun, not that it has ended; its
// outcome comes later as a message. False leaves the dialog open, as for "-1" or "2.5".
bool SettingsScreen::saveLowStockLimit(const QString& text) {
    if (!m_lowStockOpen || !settings::parseLowStockLimit(text))
        return false;
    // start takes a task without a result, so this wrapper drops the bool. Nothing is lost, as
    // runSaveLowStockLimit reports the outcome itself. The pointer is used before the first await,
    // while the page still exists.
    start([](QPointer<SettingsScreen> self, QString value) -> QCoro::Task<void> {
        auto saving = self->runSaveLowStockLimit(value);
        co_await std::move(saving);
    }(QPointer<SettingsScreen>(this), text));
    return true;
}

QCoro::Task<bool> SettingsScreen::runSaveLowStockLimit(QString text) {
    // The text is parsed again to get its number, so the message shows the stored form: " +12 " is
    // reported as 12.
    const auto limit = settings::parseLowStockLimit(text);
    if (!m_lowStockOpen || !limit)
        co_return false;
    m_lowStockOpen = false;
    emit lowStockDialogChanged();
    QPointer<SettingsScreen> self(this);
    std::exception_ptr failure;
    try {
        auto opening = prefs::Preferences::getInstance();
        const auto store = co_await std::move(opening);
        auto writing = store->setInt(settings::kLowStockKey, *limit);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showMessage(failure ? storeFailure(failure)
                            : QStringLiteral("Default low stock limit saved as ") +
                                  QString::number(*limit) + QStringLiteral("."));
    // The result tells whether the write succeeded, even when the page has gone and no message was
    // shown.
    co_return !failure;
}

void SettingsScreen::closeLowStockSettings() {
    m_lowStockOpen = false;
    emit lowStockDialogChanged();
}

// Data management.

void SettingsScreen::_showDataManagement() {
    start(runShowDataManagement());
}

QCoro::Task<void> SettingsScreen::runShowDataManagement() {
    QPointer<SettingsScreen> self(this);
    auto opening = prefs::Preferences::getInstance();
    // The store is awaited but not used here. If it cannot be opened, the exception ends the task
    // before the dialog is shown.
    co_await std::move(opening);
    if (!self)
        co_return;
    if (!currentUid()) {
        showMessage(kNoUser);
        co_return;
    }
    m_dataOpen = true;
    emit dataDialogChanged();
}

void SettingsScreen::backupData() {
    start(runBackupData());
}

// Each account has one backup key, so a new backup replaces the previous one.
QCoro::Task<void> SettingsScreen::runBackupData() {
    const auto uid = currentUid();
    if (!m_dataOpen || !uid)
        co_return;
    QPointer<SettingsScreen> self(this);
    std::exception_ptr failure;
    try {
        auto opening = prefs::Preferences::getInstance();
        const auto store = co_await std::move(opening);
        // The record is built completely before setString is called, so a failure while building
        // leaves the earlier backup in place.
        auto writing = store->setString(settings::backupKey(*uid), settings::buildBackup(*store, *uid));
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The dialog stays open after a failure, so the backup can be started again from it.
    if (failure) {
        showMessage(QStringLiteral("Backup failed: ") +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    closeDataManagement();
    showMessage(kBackedUp);
}

void SettingsScreen::restoreData() {
    start(runRestoreData());
}

// Reads the account's backup, checks it and stores its values. There are three ways to end: a
// failure, no backup found, or a restore followed by a reload of the dashboard's name.
QCoro::Task<void> SettingsScreen::runRestoreData() {
    const auto uid = currentUid();
    if (!m_dataOpen || !uid)
        co_return;
    QPointer<SettingsScreen> self(this);
    std::exception_ptr failure;
    // Tells a missing backup from a failure. It is cleared only when the read itself worked and
    // gave no text.
    bool found = true;
    try {
        auto opening = prefs::Preferences::getInstance();
        const auto store = co_await std::move(opening);
        const std::string text = store->getString(settings::backupKey(*uid)).value_or("");
        if (text.empty()) {
            found = false;
        } else {
            // The whole record is checked before the first value is stored.
            settings::BackupRecord record = settings::parseBackup(text);
            // The coroutine gets its own uid and a shared hold on the store, so the write does not
            // depend on the page.
            auto applying = settings::applyBackup(store, *uid, std::move(record));
            co_await std::move(applying);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The dialog stays open.
        showMessage(QStringLiteral("Restore failed: ") +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    closeDataManagement();
    // Nothing was changed in this case, so the dashboard is not asked to reload.
    if (!found) {
        showMessage(kNoBackup);
        co_return;
    }
    // The restored values can include another business name, which the dashboard has to read
    // again.
    auto reloading = reloadBusinessName();
    co_await std::move(reloading);
    if (self)
        showMessage(kRestored);
}

// Also called when a backup or restore ends. Closing by hand does not stop one that is already
// running.
void SettingsScreen::closeDataManagement() {
    m_dataOpen = false;
    emit dataDialogChanged();
}

// About.

void SettingsScreen::_showAboutOstrelApp() {
    m_aboutOpen = true;
    emit aboutDialogChanged();
}

// This dialog has no values of its own, so its flag is all there is to reset.
void SettingsScreen::closeAbout() {
    m_aboutOpen = false;
    emit aboutDialogChanged();
}

}  // namespace ostrel
