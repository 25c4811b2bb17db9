/*
 * Exposes the page to QML as bindable properties and invokable actions, with all state kept in
 * plain members. Changing a property alters only the member; the database is written solely
 * through the two save methods. Four signals divide the state into busy flags, settings fields,
 * maintenance fields and the picker, so a change makes QML reread just its own group. The picker
 * is a small state machine: selecting opens it, and confirming or cancelling closes it.
 */
#pragma once

// The platform owner's configuration page: the platform's identity and contact details
// (platformSettings/general) and the maintenance notice companies see on their home page
// (platformMaintenance/status). PlatformConfigurationScreenView.qml creates it.

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <cloud/auth.h>
#include <qcoro/qcorotask.h>

namespace ostrel {

class DatabaseService;

// Properties declared with MEMBER have no setter here: Qt's generated code writes the member and
// sends the notify signal if the value differs. No validation runs on such a write, so
// platformNameError keeps its last text until the next _saveSettings call.
class PlatformConfigurationScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool settingsLoading READ settingsLoading NOTIFY stateChanged)
    Q_PROPERTY(bool settingsSaving READ settingsSaving NOTIFY stateChanged)
    Q_PROPERTY(bool maintenanceLoading READ maintenanceLoading NOTIFY stateChanged)
    Q_PROPERTY(bool maintenanceSaving READ maintenanceSaving NOTIFY stateChanged)
    Q_PROPERTY(QString platformName MEMBER m_platformName NOTIFY fieldsChanged)
    Q_PROPERTY(QString logoUrl MEMBER m_logoUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString contactEmail MEMBER m_contactEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString contactPhone MEMBER m_contactPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString supportEmail MEMBER m_supportEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString supportPhone MEMBER m_supportPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString whatsappNumber MEMBER m_whatsappNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString platformNameError READ platformNameError NOTIFY fieldsChanged)
    Q_PROPERTY(bool maintenanceEnabled MEMBER m_maintenanceEnabled NOTIFY maintenanceChanged)
    Q_PROPERTY(QString maintenanceMessage MEMBER m_maintenanceMessage NOTIFY maintenanceChanged)
    Q_PROPERTY(bool hasReturnTime READ hasReturnTime NOTIFY maintenanceChanged)
    Q_PROPERTY(QString returnTimeText READ returnTimeText NOTIFY maintenanceChanged)
    // The date and time picker: {open, minimumDate, maximumDate, date, hour, minute}.
    Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY pickerChanged)
    Q_PROPERTY(QDate pickerMinimumDate READ pickerMinimumDate NOTIFY pickerChanged)
    Q_PROPERTY(QDate pickerMaximumDate READ pickerMaximumDate NOTIFY pickerChanged)
    Q_PROPERTY(QDate pickerDate READ pickerDate NOTIFY pickerChanged)
    Q_PROPERTY(int pickerHour READ pickerHour NOTIFY pickerChanged)
    Q_PROPERTY(int pickerMinute READ pickerMinute NOTIFY pickerChanged)

public:
    static constexpr const char* kSignInAgain = "Please sign in again.";
    // The texts ending in a colon and a space are prefixes: failureText appends the error's own
    // text to them. Keep the trailing space when changing one.
    static constexpr const char* kLoadSettingsFailed = "Could not load platform settings: ";
    static constexpr const char* kLoadMaintenanceFailed = "Could not load maintenance settings: ";
    static constexpr const char* kSettingsSaved = "Platform settings saved successfully.";
    static constexpr const char* kSaveSettingsFailed = "Could not save settings: ";
    static constexpr const char* kMaintenanceSaved = "Maintenance settings saved successfully.";
    static constexpr const char* kSaveMaintenanceFailed = "Could not save maintenance settings: ";

    // Loads both documents at once, side by side.
    explicit PlatformConfigurationScreen(QObject* parent = nullptr);
    // Over a given service and clock (tests).
    PlatformConfigurationScreen(std::shared_ptr<DatabaseService> service,
                                std::function<QDateTime()> now, QObject* parent = nullptr);
    // Coroutines may still be waiting when this runs; they notice through their QPointer and end
    // without using the object.
    ~PlatformConfigurationScreen() override;

    bool settingsLoading() const { return m_settingsLoading; }
    bool settingsSaving() const { return m_settingsSaving; }
    bool maintenanceLoading() const { return m_maintenanceLoading; }
    bool maintenanceSaving() const { return m_maintenanceSaving; }
    QString platformNameError() const { return m_platformNameError; }
    bool hasReturnTime() const { return m_returnTime.has_value(); }
    // Empty when no time is chosen, which is a valid state to save.
    std::optional<QDateTime> returnTime() const { return m_returnTime; }
    QString returnTimeText() const;
    bool pickerOpen() const { return m_pickerOpen; }
    QDate pickerMinimumDate() const { return m_pickerMinimum; }
    QDate pickerMaximumDate() const { return m_pickerMaximum; }
    QDate pickerDate() const { return m_pickerDate; }
    int pickerHour() const { return m_pickerHour; }
    int pickerMinute() const { return m_pickerMinute; }
    // Reads the counter that is handed to startCountedTask for loads and writes alike.
    int runningTasks() const { return m_running; }

    // The loading flags start out true and are only lowered by the loads. A later call does not
    // raise them again, and on success it replaces whatever has been typed into the fields.
    [[nodiscard]] QCoro::Task<void> _loadSettings();
    [[nodiscard]] QCoro::Task<void> _loadMaintenanceSettings();

    // "Save Configuration" and "Save Maintenance Settings".
    Q_INVOKABLE void _saveSettings();
    // Ignored while the maintenance load or an earlier maintenance write is pending; the settings
    // half has no influence on it.
    Q_INVOKABLE void _saveMaintenanceSettings();
    // "Select Date and Time": opens the picker on the chosen time, or now.
    Q_INVOKABLE void _selectMaintenanceReturnTime();
    // The picker's "OK": false (picker stays open) for a date outside the offered range.
    Q_INVOKABLE bool confirmReturnTime(const QDate& date, int hour, int minute);
    // Leaves the return time as it was before the picker opened.
    Q_INVOKABLE void cancelReturnTimePicker();
    // "Clear Date".
    Q_INVOKABLE void clearReturnTime();

signals:
    // Shared by all four busy flags, so a change to one makes bindings to the other three reread
    // as well.
    void stateChanged();
    void fieldsChanged();
    // Sent for the switch, the message and the return time; the picker's own values have
    // pickerChanged.
    void maintenanceChanged();
    void pickerChanged();

private:
    std::optional<cloud::User> currentUser() const;
    void showMessage(const QString& text);
    // Both write coroutines use currentUser() and the service without testing them, so they may be
    // started only after the checks in the save methods.
    [[nodiscard]] QCoro::Task<void> _writeSettings();
    [[nodiscard]] QCoro::Task<void> _writeMaintenance();

    // Shared ownership lets each coroutine hold its own copy and finish its database call even if
    // the page has been destroyed.
    std::shared_ptr<DatabaseService> _databaseService;
    // Has to hold a callable: opening the picker calls it without a test, and an empty
    // std::function throws.
    std::function<QDateTime()> m_now;
    QString m_platformName, m_logoUrl, m_contactEmail, m_contactPhone, m_supportEmail,
        m_supportPhone, m_whatsappNumber;
    // Empty means that the last check passed or that none has run yet.
    QString m_platformNameError;
    QString m_maintenanceMessage;
    bool m_maintenanceEnabled = false;
    std::optional<QDateTime> m_returnTime;
    // Starts true so that a save is refused until the first load has ended; otherwise the still
    // empty fields could be written over the stored ones.
    bool m_settingsLoading = true;
    bool m_settingsSaving = false;
    bool m_maintenanceLoading = true;
    bool m_maintenanceSaving = false;
    bool m_pickerOpen = false;
    // Invalid dates until the picker is first opened. Closing it does not reset them; each opening
    // computes them afresh.
    QDate m_pickerMinimum, m_pickerMaximum, m_pickerDate;
    int m_pickerHour = 0;
    int m_pickerMinute = 0;
    int m_running = 0;
};

}  // namespace ostrel
