#pragma once

// The owner's settings page: the cards of the business and account settings and the dialogs
// behind them (business information with the company logo, appearance, currency, low stock,
// data management, about). Entries that lead to other screens are requests the page's host
// answers (the signals below). The view (SettingsScreenView.qml) creates it and lays it out.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "dashboard/dashboard_screen.h"
#include "settings_backup.h"
#include "shell/theme_settings_scope.h"
#include "ui/shell_support.h"

namespace ostrel {

class SettingsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs from the dashboard that shows the page (QML binds them).
    Q_PROPERTY(ostrel::DashboardScreen* dashboard READ dashboard WRITE setDashboard NOTIFY
                   dashboardChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId NOTIFY companyChanged)
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY companyChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl WRITE setLogoUrl NOTIFY logoChanged)
    Q_PROPERTY(ostrel::ThemeSettingsScope* themeScope READ themeScope WRITE setThemeScope NOTIFY
                   themeScopeChanged)

    Q_PROPERTY(bool canOpen READ canOpen NOTIFY roleChanged)
    Q_PROPERTY(bool canChangeLogo READ canChangeLogo NOTIFY roleChanged)
    // The cards in page order: {section, key, title, subtitle, icon, iconColor}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

    // Business Information: {open, loading, values: [six texts]}.
    Q_PROPERTY(QVariantMap businessDialog READ businessDialog NOTIFY businessDialogChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY logoChanged)
    Q_PROPERTY(QString logoButtonText READ logoButtonText NOTIFY logoChanged)
    // Appearance: {open, mode (ThemeSettingsScope.Mode), accent (colour)}.
    Q_PROPERTY(QVariantMap appearanceDialog READ appearanceDialog NOTIFY appearanceDialogChanged)
    // [{label, color}] in the order offered.
    Q_PROPERTY(QVariantList accentOptions READ accentOptions CONSTANT)
    // Currency: {open, index, codes}; low stock: {open, text}; data and about: {open}.
    Q_PROPERTY(QVariantMap currencyDialog READ currencyDialog NOTIFY currencyDialogChanged)
    Q_PROPERTY(QVariantMap lowStockDialog READ lowStockDialog NOTIFY lowStockDialogChanged)
    Q_PROPERTY(bool dataDialogOpen READ dataDialogOpen NOTIFY dataDialogChanged)
    Q_PROPERTY(bool aboutDialogOpen READ aboutDialogOpen NOTIFY aboutDialogChanged)

public:
    static constexpr qint64 kMaxLogoBytes = 5'242'880;  // refused from this size on
    static constexpr int kLogoQuality = 90;

    static constexpr const char* kNoUser = "No user is currently signed in.";
    static constexpr const char* kBusinessSaved = "Business information saved.";
    static constexpr const char* kLogoTooLarge = "Logo must be smaller than 5 MB.";
    static constexpr const char* kLogoUpdated = "Business logo updated successfully.";
    static constexpr const char* kLogoFailed = "Logo upload failed: ";
    static constexpr const char* kBackedUp = "OstrelApp data backed up successfully.";
    static constexpr const char* kNoBackup = "No backup data was found.";
    static constexpr const char* kRestored = "OstrelApp data restored successfully.";

    // The default app's handles, the host's picker and the app-wide messages.
    explicit SettingsScreen(QObject* parent = nullptr);
    explicit SettingsScreen(shell::Services services, QObject* parent = nullptr);
    ~SettingsScreen() override;

    DashboardScreen* dashboard() const { return m_dashboard; }
    void setDashboard(DashboardScreen* dashboard);
    QString role() const { return m_role; }
    void setRole(const QString& role);
    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& id);
    QString businessName() const { return m_businessName; }
    void setBusinessName(const QString& name);
    QString logoUrl() const { return m_logoUrl; }
    void setLogoUrl(const QString& url);
    ThemeSettingsScope* themeScope() const { return m_themeScope; }
    void setThemeScope(ThemeSettingsScope* scope);
    // Takes the theme scope above `item`, when there is one.
    Q_INVOKABLE void findThemeScope(QQuickItem* item);

    bool canOpen() const;
    bool canChangeLogo() const;
    QVariantList cards() const;
    QVariantMap businessDialog() const;
    bool uploading() const { return m_uploading; }
    QString logoButtonText() const;
    QVariantMap appearanceDialog() const;
    QVariantList accentOptions() const;
    QVariantMap currencyDialog() const;
    QVariantMap lowStockDialog() const;
    bool dataDialogOpen() const { return m_dataOpen; }
    bool aboutDialogOpen() const { return m_aboutOpen; }

    // A tap on the card `key` (see cards).
    Q_INVOKABLE void activateCard(const QString& key);

    // Business Information.
    Q_INVOKABLE void _showBusinessInformation();
    Q_INVOKABLE void saveBusinessInformation(const QStringList& values);
    Q_INVOKABLE void closeBusinessInformation();
    Q_INVOKABLE void changeLogo();
    // Appearance.
    Q_INVOKABLE void _showThemeSettings();
    Q_INVOKABLE void chooseThemeMode(int mode);
    Q_INVOKABLE void chooseAccentColor(const QColor& color);
    Q_INVOKABLE void closeThemeSettings();
    // Currency and low stock; saveLowStockLimit returns whether the text was accepted.
    Q_INVOKABLE void _showCurrencySettings();
    Q_INVOKABLE void saveCurrency(const QString& code);
    Q_INVOKABLE void closeCurrencySettings();
    Q_INVOKABLE void _showLowStockSettings();
    Q_INVOKABLE bool saveLowStockLimit(const QString& text);
    Q_INVOKABLE void closeLowStockSettings();
    // Data management and about.
    Q_INVOKABLE void _showDataManagement();
    Q_INVOKABLE void backupData();
    Q_INVOKABLE void restoreData();
    Q_INVOKABLE void closeDataManagement();
    Q_INVOKABLE void _showAboutOstrelApp();
    Q_INVOKABLE void closeAbout();

    // The operations behind the invokables, to be awaited by tests; they never throw.
    [[nodiscard]] QCoro::Task<void> runShowBusinessInformation();
    [[nodiscard]] QCoro::Task<void> runSaveBusinessInformation(settings::BusinessInformation values);
    [[nodiscard]] QCoro::Task<void> runChangeLogo();
    [[nodiscard]] QCoro::Task<void> runShowCurrencySettings();
    [[nodiscard]] QCoro::Task<void> runSaveCurrency(QString code);
    [[nodiscard]] QCoro::Task<void> runShowLowStockSettings();
    [[nodiscard]] QCoro::Task<bool> runSaveLowStockLimit(QString text);
    [[nodiscard]] QCoro::Task<void> runShowDataManagement();
    [[nodiscard]] QCoro::Task<void> runBackupData();
    [[nodiscard]] QCoro::Task<void> runRestoreData();

    // Tasks started by the invokables and not yet finished.
    int runningTasks() const { return m_running; }

signals:
    // Requests for screens this page does not own; the host opens them.
    void bluetoothPrinterRequested();
    void companySupportRequested(const QString& companyId, const QString& businessName);
    void logoutRequested();
    void accountDeletionRequested();

    void dashboardChanged();
    void roleChanged();
    void companyChanged();
    void logoChanged();
    void themeScopeChanged();
    void cardsChanged();
    void businessDialogChanged();
    void appearanceDialogChanged();
    void currencyDialogChanged();
    void lowStockDialogChanged();
    void dataDialogChanged();
    void aboutDialogChanged();

private:
    void start(QCoro::Task<void> task);
    void showMessage(const QString& text) const;
    std::optional<std::string> currentUid() const;
    std::optional<std::string> currentEmail() const;
    // Reloads the dashboard's business name and logo, when a dashboard shows the page.
    [[nodiscard]] QCoro::Task<void> reloadBusinessName();

    shell::Services m_services;
    QPointer<DashboardScreen> m_dashboard;
    QPointer<ThemeSettingsScope> m_themeScope;
    QString m_role;
    QString m_companyId;
    QString m_businessName;
    QString m_logoUrl;
    int m_running = 0;

    bool m_businessOpen = false;
    bool m_businessLoading = false;
    settings::BusinessInformation m_business;
    bool m_uploading = false;

    bool m_appearanceOpen = false;
    int m_dialogMode = 0;
    QColor m_dialogAccent;

    bool m_currencyOpen = false;
    QString m_currency;
    bool m_lowStockOpen = false;
    QString m_lowStockText;
    bool m_dataOpen = false;
    bool m_aboutOpen = false;
};

}  // namespace ostrel
