/*
 * Loads two Firestore documents into the page's members, lets QML edit them there, and writes each
 * back when its save method is called. The settings half and the maintenance half run
 * independently, each with its own loading and saving flag, so one can fail or be busy without
 * holding up the other. Each coroutine catches the outcome of its database call and touches the
 * object again only after checking that it still exists. A save passes the checks in _saveSettings
 * or _saveMaintenanceSettings before the matching write coroutine starts.
 */
#include "platform_configuration_screen.h"

#include <QPointer>

#include <exception>

#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "services/announcement_store.h"
#include "services/database/database_service.h"
#include "services/service_error.h"
#include "ui/screen_support.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

QString textOf(const cloud::Map& data, const char* field) {
    return QString::fromStdString(docs::text(data, field));
}

QString failureText(const char* prefix, std::exception_ptr error) {
    return QString::fromUtf8(prefix) + QString::fromStdString(errorText(error));
}

// The reference is taken by value so that it lives in the coroutine's frame while the read is
// pending. The callers pass a temporary and await the task in a later statement, when that
// temporary is already gone.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

}  // namespace

PlatformConfigurationScreen::PlatformConfigurationScreen(QObject* parent)
    : PlatformConfigurationScreen(makeScreenDatabaseService("PLATFORM CONFIGURATION"),
                                  [] { return QDateTime::currentDateTime(); }, parent) {}

PlatformConfigurationScreen::PlatformConfigurationScreen(std::shared_ptr<DatabaseService> service,
                                                         std::function<QDateTime()> now,
                                                         QObject* parent)
    : QObject(parent), _databaseService(std::move(service)), m_now(std::move(now)) {
    // QCoro tasks run from the call up to their first suspension, so part of each load happens
    // inside this constructor, after all members are set up. Without a service nothing suspends:
    // both loads report their failure and lower their loading flags before the constructor
    // returns.
    startCountedTask(this, m_running, _loadSettings(), "PLATFORM CONFIGURATION: ");
    startCountedTask(this, m_running, _loadMaintenanceSettings(), "PLATFORM CONFIGURATION: ");
}

PlatformConfigurationScreen::~PlatformConfigurationScreen() = default;

// Empty both when there is no service and when nobody is signed in, so a single check in the save
// methods covers both cases.
std::optional<cloud::User> PlatformConfigurationScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void PlatformConfigurationScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

QString PlatformConfigurationScreen::returnTimeText() const {
    if (!m_returnTime)
        return QStringLiteral("No return date selected.");
    return QStringLiteral("Selected: ") + announcements::paddedDateAtTime(*m_returnTime);
}

QCoro::Task<void> PlatformConfigurationScreen::_loadSettings() {
    // Becomes null if the page is destroyed while the read is pending, so it has to be tested
    // after the co_await before any member is used. The local copy of the service pointer keeps
    // the service alive for the same stretch.
    QPointer<PlatformConfigurationScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    cloud::Map data;
    try {
        if (!service)
            throw std::runtime_error("No backend is available.");
        auto reading = readDocument(docs::platformSettings(service->db()));
        const cloud::DocumentSnapshot doc = co_await reading;
        data = doc.data();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMessage(failureText(kLoadSettingsFailed, failure));
    } else {
        namespace f = docs::platformSettingsField;
        // The default name stands in only for a missing or null field. A value that is present
        // goes through textOf as stored, so an emptied name is not replaced by the default.
        m_platformName = data.contains(f::kPlatformName) && !data.get(f::kPlatformName).isNull()
                             ? textOf(data, f::kPlatformName)
                             : QString(announcements::kDefaultPlatformName);
        m_logoUrl = textOf(data, f::kLogoUrl);
        m_contactEmail = textOf(data, f::kContactEmail);
        m_contactPhone = textOf(data, f::kContactPhone);
        m_supportEmail = textOf(data, f::kSupportEmail);
        m_supportPhone = textOf(data, f::kSupportPhone);
        m_whatsappNumber = textOf(data, f::kWhatsappNumber);
        emit fieldsChanged();
    }
    // Lowered after a failure as well, since _saveSettings refuses to run while it is true.
    m_settingsLoading = false;
    emit stateChanged();
}

QCoro::Task<void> PlatformConfigurationScreen::_loadMaintenanceSettings() {
    QPointer<PlatformConfigurationScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    std::exception_ptr failure;
    cloud::Map data;
    try {
        if (!service)
            throw std::runtime_error("No backend is available.");
        auto reading = readDocument(docs::platformMaintenance(service->db()));
        const cloud::DocumentSnapshot doc = co_await reading;
        data = doc.data();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMessage(failureText(kLoadMaintenanceFailed, failure));
    } else {
        namespace f = docs::maintenanceField;
        const cloud::Value& enabled = data.get(f::kEnabled);
        // Only a stored boolean true switches maintenance on; a missing field, a number or the
        // text "true" counts as off.
        m_maintenanceEnabled = enabled.isBool() && enabled.asBool();
        const cloud::Value& message = data.get(f::kMessage);
        m_maintenanceMessage =
            message.isString() ? QString::fromStdString(message.asString()) : textOf(data, f::kMessage);
        const cloud::Value& back = data.get(f::kExpectedReturnAt);
        // Cleared first, so a document without a timestamp leaves no return time from before the
        // load.
        m_returnTime.reset();
        if (back.isTimestamp())
            m_returnTime = announcements::localTime(back.asTimestamp());
        emit maintenanceChanged();
    }
    m_maintenanceLoading = false;
    emit stateChanged();
}

void PlatformConfigurationScreen::_saveSettings() {
    if (m_settingsLoading || m_settingsSaving)
        return;
    // Trimming is for the check only: "   " is refused, while " Name " passes and is handed on
    // with its spaces.
    const QString error = m_platformName.trimmed().isEmpty()
                              ? QString(announcements::kPlatformNameRequired)
                              : QString();
    // Also reached with an empty error, which is how an earlier message disappears once the name
    // is valid. The signal is sent only when the text changes.
    if (error != m_platformNameError) {
        m_platformNameError = error;
        emit fieldsChanged();
    }
    if (!error.isEmpty())
        return;
    if (!currentUser()) {
        showMessage(kSignInAgain);
        return;
    }
    startCountedTask(this, m_running, _writeSettings(), "PLATFORM CONFIGURATION: ");
}

QCoro::Task<void> PlatformConfigurationScreen::_writeSettings() {
    QPointer<PlatformConfigurationScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::string uid = currentUser()->uid();
    // A copy of the fields taken before the write starts, so edits made in QML while it is pending
    // do not reach it; they wait for the next save.
    const announcements::PlatformSettingsValues values{m_platformName, m_logoUrl,
                                                       m_contactEmail, m_contactPhone,
                                                       m_supportEmail, m_supportPhone,
                                                       m_whatsappNumber};
    // Raised before the first suspension, so it is already set when _saveSettings returns and a
    // second press during the write is ignored.
    m_settingsSaving = true;
    emit stateChanged();
    std::exception_ptr failure;
    try {
        auto writing = announcements::savePlatformSettings(service->db(), uid, values);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    showMessage(failure ? failureText(kSaveSettingsFailed, failure) : QString(kSettingsSaved));
    m_settingsSaving = false;
    emit stateChanged();
}

void PlatformConfigurationScreen::_saveMaintenanceSettings() {
    if (m_maintenanceLoading || m_maintenanceSaving)
        return;
    // An empty text means the values are acceptable. Unlike the platform name error, a refusal
    // here is shown as a passing message and is not kept in a member.
    const QString error = announcements::maintenanceError(m_maintenanceEnabled, m_maintenanceMessage);
    if (!error.isEmpty()) {
        showMessage(error);
        return;
    }
    if (!currentUser()) {
        showMessage(kSignInAgain);
        return;
    }
    startCountedTask(this, m_running, _writeMaintenance(), "PLATFORM CONFIGURATION: ");
}

QCoro::Task<void> PlatformConfigurationScreen::_writeMaintenance() {
    QPointer<PlatformConfigurationScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::string uid = currentUser()->uid();
    const announcements::MaintenanceValues values{m_maintenanceEnabled, m_maintenanceMessage,
                                                  m_returnTime};
    m_maintenanceSaving = true;
    emit stateChanged();
    std::exception_ptr failure;
    try {
        auto writing = announcements::saveMaintenance(service->db(), uid, values);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    showMessage(failure ? failureText(kSaveMaintenanceFailed, failure)
                        : QString(kMaintenanceSaved));
    m_maintenanceSaving = false;
    emit stateChanged();
}

void PlatformConfigurationScreen::_selectMaintenanceReturnTime() {
    if (m_maintenanceLoading || m_maintenanceSaving || m_pickerOpen)
        return;
    // The clock is read once, so the minimum, the maximum and the preselected day all come from
    // the same moment even around midnight.
    const QDateTime now = m_now();
    const QDateTime base = m_returnTime.value_or(now);
    m_pickerMinimum = now.date();
    m_pickerMaximum = QDate(now.date().year() + 5, 1, 1);
    // A chosen time that has passed moves to today but keeps its hour and minute. With now at 10
    // March 2025 14:30 and a choice of 1 March 09:00, the picker opens on 10 March at 09:00, and
    // the last day offered is 1 January 2030.
    m_pickerDate = base < now ? now.date() : base.date();
    m_pickerHour = base.time().hour();
    m_pickerMinute = base.time().minute();
    m_pickerOpen = true;
    emit pickerChanged();
}

bool PlatformConfigurationScreen::confirmReturnTime(const QDate& date, int hour, int minute) {
    if (!m_pickerOpen)
        return false;
    // Both end days are allowed. Only the day is compared with the range; hour and minute just
    // have to form a valid time of day.
    if (!date.isValid() || date < m_pickerMinimum || date > m_pickerMaximum || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59)
        return false;
    // Built in local time with zero seconds. It changes only the member; the database gets it with
    // the next maintenance save.
    m_returnTime = QDateTime(date, QTime(hour, minute, 0));
    m_pickerOpen = false;
    emit pickerChanged();
    emit maintenanceChanged();
    return true;
}

void PlatformConfigurationScreen::cancelReturnTimePicker() {
    if (!m_pickerOpen)
        return;
    m_pickerOpen = false;
    emit pickerChanged();
}

// Does nothing without a chosen time or while a maintenance write is running. The stored document
// keeps its return time until the next save.
void PlatformConfigurationScreen::clearReturnTime() {
    if (!m_returnTime || m_maintenanceSaving)
        return;
    m_returnTime.reset();
    emit maintenanceChanged();
}

}  // namespace ostrel
