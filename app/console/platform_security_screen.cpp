/*
 * Drives a page that verifies the signed-in account against its platform owner record, reports
 * openings and refreshes to a cloud function, and follows recent security events. A verification
 * sets the error, verified and loading fields together, and `page()` turns those plus the current
 * account into one state name. `updateFollowing` then starts or stops the event listener to match
 * that state, so it has to run after the fields are set. The asynchronous steps can outlive the
 * screen or overlap, so they hold a guarded pointer to it and a serial decides which verification
 * counts.
 */
#include "platform_security_screen.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <exception>
#include <stdexcept>
#include <utility>

#include <cloud/app.h>
#include <cloud/auth.h>
#include <cloud/functions.h>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"

namespace ostrel {
namespace {

// Null when there is no default app; `_recordSecurityEvent` then returns without calling anything.
std::shared_ptr<cloud::FunctionsBackend> defaultFunctions() {
    cloud::App* app = cloud::App::defaultApp();
    return app ? app->services().functions : nullptr;
}

// Zero and negative times count as unset, so 0 ends up as "Not available" instead of a date in
// 1970.
std::optional<DateTime> fromMilliseconds(int64_t ms) {
    if (ms <= 0)
        return std::nullopt;
    return DateTime::fromTimestamp(cloud::Timestamp::fromMillisecondsSinceEpoch(ms));
}

}  // namespace

// Delegates with `start` false and starts the verification in its own body, so exactly one runs.
PlatformSecuritySettingsScreen::PlatformSecuritySettingsScreen(QObject* parent)
    : PlatformSecuritySettingsScreen(makeScreenDatabaseService("PLATFORM SECURITY"),
                                     defaultFunctions(), false, parent) {
    startTask(_verifyPlatformOwnerAccess(true));
}

PlatformSecuritySettingsScreen::PlatformSecuritySettingsScreen(
    std::shared_ptr<DatabaseService> service, std::shared_ptr<cloud::FunctionsBackend> functions,
    bool start, QObject* parent)
    : QObject(parent), _databaseService(std::move(service)), m_functions(std::move(functions)) {
    if (start)
        startTask(_verifyPlatformOwnerAccess(true));
}

PlatformSecuritySettingsScreen::~PlatformSecuritySettingsScreen() = default;

void PlatformSecuritySettingsScreen::startTask(QCoro::Task<void> task) {
    startCountedTask(this, m_running, std::move(task), "PLATFORM SECURITY FAILED: ");
}

// Asks the auth service each time instead of keeping a copy, so a sign-out shows up in the next
// read of any account fact. Empty without a service or an account.
std::optional<cloud::User> PlatformSecuritySettingsScreen::_user() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

QVariantMap PlatformSecuritySettingsScreen::texts() {
    return QVariantMap{
        {"title", kTitle},
        {"retry", "Try Again"},
        {"accessDenied", kAccessDenied},
        {"noAccount", kNoAccount},
        {"heading", "OSTREL DEDIDO DORA"},
        {"subheading", "Review your administrator account and security status."},
        {"accessCard", "Platform Owner Access"},
        {"authorizationStatus", "Authorization status"},
        {"verifiedOwner", "Verified Platform Owner"},
        {"accountEmail", "Account email"},
        {"userId", "Firebase user ID"},
        {"loginCard", "Login Security"},
        {"emailVerification", "Email verification"},
        {"accountCreated", "Account created"},
        {"lastSignIn", "Last sign-in"},
        {"informationCard", "Security Information"},
        {"informationChecked",
         "Your Platform Owner access is checked against the existing protected platformOwners "
         "record."},
        {"informationUnchanged",
         "No login settings, account permissions, or existing authentication processes are "
         "changed by this screen."},
        {"activityCard", "Security Activity"},
        {"activityCaption", "Recent requests to open or refresh Platform Owner security status."},
        {"eventsUnavailable", kEventsUnavailable},
        {"noEvents", kNoEvents},
        {"refreshStatus", "Refresh Security Status"},
    };
}

// The order of the tests matters. A failed verification leaves `m_verified` as it was, so the
// error has to be tested first: after a success followed by a failed refresh, `m_verified` is
// still true but the page is "error". "noAccount" is reached only when the account goes away after
// a successful check, because a verification without an account fails and gives "error".
QString PlatformSecuritySettingsScreen::page() const {
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_errorText.isEmpty())
        return QStringLiteral("error");
    if (!m_verified)
        return QStringLiteral("denied");
    if (!_user())
        return QStringLiteral("noAccount");
    return QStringLiteral("verified");
}

QString PlatformSecuritySettingsScreen::accountEmail() const {
    const auto user = _user();
    if (!user || !user->email() || user->email()->empty())
        return kNotAvailable;
    return QString::fromStdString(*user->email());
}

QString PlatformSecuritySettingsScreen::userId() const {
    const auto user = _user();
    return user ? QString::fromStdString(user->uid()) : QString();
}

// Without an account this reads "Not verified", the same as for an unverified address.
QString PlatformSecuritySettingsScreen::emailVerification() const {
    const auto user = _user();
    return user && user->emailVerified() ? QStringLiteral("Verified")
                                         : QStringLiteral("Not verified");
}

QString PlatformSecuritySettingsScreen::accountCreated() const {
    const auto user = _user();
    return _formatDate(user ? fromMilliseconds(user->creationTimeMs()) : std::nullopt);
}

QString PlatformSecuritySettingsScreen::lastSignIn() const {
    const auto user = _user();
    return _formatDate(user ? fromMilliseconds(user->lastSignInTimeMs()) : std::nullopt);
}

QString PlatformSecuritySettingsScreen::_formatDate(const std::optional<DateTime>& value) {
    if (!value)
        return kNotAvailable;
    return value->toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A value that is not a string becomes an empty type and so gets the general label, as does an
// unknown type.
QString PlatformSecuritySettingsScreen::eventLabel(const cloud::Value& eventType) {
    const std::string type = eventType.isString() ? eventType.asString() : std::string();
    if (type == kOpenRequested)
        return QStringLiteral("Opened Security Settings");
    if (type == kRefreshRequested)
        return QStringLiteral("Refreshed Security Status");
    return QStringLiteral("Other security event");
}

// Takes the type by value because the coroutine may still need it after the caller has gone on. A
// failed call is swallowed here, so callers can await this without handling errors.
QCoro::Task<void> PlatformSecuritySettingsScreen::_recordSecurityEvent(std::string eventType) {
    std::shared_ptr<cloud::FunctionsBackend> functions = m_functions;
    if (!functions)
        co_return;  // no callable functions here: the page relies on nothing from the call
    try {
        const cloud::HttpsCallable callable(functions, kFunction);
        auto call = callable.call(cloud::Map{{"eventType", std::move(eventType)}});
        co_await std::move(call);
    } catch (...) {
        // The request is informational only.
    }
}

QCoro::Task<void> PlatformSecuritySettingsScreen::_verifyPlatformOwnerAccess(bool recordScreenOpen) {
    QPointer<PlatformSecuritySettingsScreen> self(this);
    // Each verification takes the next number. If number 1 is still reading when number 2 starts,
    // `m_serial` is 2, and number 1 drops its result whenever it arrives.
    const int serial = ++m_serial;
    // A copy of the handle keeps the service alive across the wait, even if the screen is
    // destroyed meanwhile.
    std::shared_ptr<DatabaseService> service = _databaseService;
    bool failed = false;
    bool verified = false;
    try {
        if (!service)
            throw std::runtime_error("The document database is not available.");
        const std::optional<cloud::User> user = service->auth().currentUser();
        if (!user)
            throw std::runtime_error("No signed-in account.");
        auto read = docs::platformOwner(service->db(), user->uid()).get();
        const cloud::DocumentSnapshot owner = co_await std::move(read);
        // A missing or non-matching record is a completed check with the answer no, which leads to
        // "denied". Only an exception leads to "error".
        verified = owner.exists() && docs::isPlatformOwnerExact(owner.data());
    } catch (...) {
        // The namespace is spelled out because the class has its own `errorText()`, which would
        // hide the free function.
        log("PLATFORM SECURITY VERIFY ERROR: " + ostrel::errorText(std::current_exception()));
        failed = true;
    }
    // Of overlapping verifications the one started last decides.
    if (!self || serial != m_serial)
        co_return;
    if (failed) {
        m_errorText = kVerifyFailed;
    } else {
        m_errorText.clear();
        m_verified = verified;
    }
    // Only the first verification shows "loading": nothing sets this back to true, so a retry or
    // refresh leaves the present page up until its result arrives.
    m_loading = false;
    emit stateChanged();
    updateFollowing();
    // An opening is reported only after access is confirmed, and after the page state is already
    // published, so a slow call does not delay the page.
    if (!failed && verified && recordScreenOpen) {
        auto record = _recordSecurityEvent(kOpenRequested);
        co_await std::move(record);
    }
}

// The report is awaited before the verification begins, whether it succeeds or not. The
// verification takes its serial only then, so it overtakes a retry started while the report was
// pending.
QCoro::Task<void> PlatformSecuritySettingsScreen::_refreshSecurityStatus() {
    QPointer<PlatformSecuritySettingsScreen> self(this);
    auto record = _recordSecurityEvent(kRefreshRequested);
    co_await std::move(record);
    if (!self)
        co_return;
    auto verify = _verifyPlatformOwnerAccess();
    co_await std::move(verify);
}

// Verifies with the default argument, so no opening is recorded for a retry.
void PlatformSecuritySettingsScreen::retry() {
    startTask(_verifyPlatformOwnerAccess());
}

void PlatformSecuritySettingsScreen::refreshSecurityStatus() {
    startTask(_refreshSecurityStatus());
}

// State and list are replaced together before the one signal, so a reader never sees "list" with
// the previous events.
void PlatformSecuritySettingsScreen::setEvents(QString state, QVariantList events) {
    m_eventsState = std::move(state);
    m_events = std::move(events);
    emit eventsChanged();
}

void PlatformSecuritySettingsScreen::updateFollowing() {
    const bool shown = page() == QLatin1String("verified");
    // Leaving the verified page, for instance after a failed refresh, ends the listener and
    // empties the list, so no events stay behind.
    if (!shown) {
        if (m_listener.active()) {
            m_listener.remove();
            setEvents(QStringLiteral("waiting"), {});
        }
        return;
    }
    // A repeated successful verification keeps the running listener and its list.
    if (m_listener.active())
        return;
    // Set before the listener is added, so that it cannot overwrite a result the listener
    // delivers.
    setEvents(QStringLiteral("waiting"), {});
    QPointer<PlatformSecuritySettingsScreen> self(this);
    try {
        // Limited to 30 events ordered by `createdAt`; Firestore leaves out documents that lack
        // the ordered field.
        const cloud::Query query = _databaseService->db()
                                       .collection(kEvents)
                                       .orderBy(cloud::FieldPath("createdAt"), true)
                                       .limit(kEventLimit);
        // The callbacks hold the guarded pointer and test it first, since one may arrive after the
        // screen is gone.
        m_listener = query.addSnapshotListener(
            [self](const cloud::QuerySnapshot& snapshot) {
                if (!self)
                    return;
                // Each snapshot carries the full result, so the list is built anew instead of
                // being patched.
                QVariantList events;
                for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
                    const cloud::Value& created = doc.data().get("createdAt");
                    events.append(QVariantMap{
                        {"label", eventLabel(doc.data().get("eventType"))},
                        {"time", created.isTimestamp()
                                     ? _formatDate(DateTime::fromTimestamp(created.asTimestamp()))
                                     : QString(kTimeNotAvailable)},
                    });
                }
                // Worked out before the call because `events` is moved from there.
                const QString state =
                    events.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
                self->setEvents(state, std::move(events));
            },
            [self](const cloud::Exception& error) {
                if (!self)
                    return;
                log(std::string("PLATFORM SECURITY EVENTS ERROR: ") + error.what());
                self->setEvents(QStringLiteral("error"), {});
            });
    } catch (const std::exception& error) {
        // Covers a failure while setting up the query or listener; later failures come through the
        // error callback. Both leave the page verified and mark only the event list as failed.
        log(std::string("PLATFORM SECURITY EVENTS ERROR: ") + error.what());
        setEvents(QStringLiteral("error"), {});
    }
}

}  // namespace ostrel
