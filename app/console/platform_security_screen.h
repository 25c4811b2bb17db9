#pragma once

// The platform owner's security page: checks on its own that the account's platformOwners
// record says exactly "platform_owner", then shows the account's identity and sign-in facts and
// follows the latest recorded security events. Each opening and refresh is reported to the
// "recordPlatformSecurityEvent" function; that call never fails the page. The view
// (PlatformSecurityScreenView.qml) creates it and only lays out.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include <cloud/backend.h>
#include <cloud/firestore.h>

#include "models/date_time.h"

namespace cloud {
class User;
}

namespace ostrel {

class DatabaseService;

class PlatformSecuritySettingsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool verified READ verified NOTIFY stateChanged)
    // What the page shows: "loading", "error", "denied", "noAccount" or "verified".
    Q_PROPERTY(QString page READ page NOTIFY stateChanged)
    // The account's facts, read anew from the signed-in account on every change of state.
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY stateChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(QString emailVerification READ emailVerification NOTIFY stateChanged)
    Q_PROPERTY(QString accountCreated READ accountCreated NOTIFY stateChanged)
    Q_PROPERTY(QString lastSignIn READ lastSignIn NOTIFY stateChanged)
    // The event list: "waiting", "error", "empty" or "list"; events are {label, time}.
    Q_PROPERTY(QString eventsState READ eventsState NOTIFY eventsChanged)
    Q_PROPERTY(QVariantList events READ events NOTIFY eventsChanged)
    // Every fixed text of the page, by role (title, heading, cards' titles and labels, ...).
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kTitle = "Security Settings";
    static constexpr const char* kVerifyFailed = "Unable to verify Platform Owner access.";
    static constexpr const char* kAccessDenied =
        "Access denied. Platform Owner authorization could not be verified.";
    static constexpr const char* kNoAccount = "No authenticated account found.";
    static constexpr const char* kEventsUnavailable = "Security activity is temporarily unavailable.";
    static constexpr const char* kNoEvents = "No security activity recorded yet.";
    static constexpr const char* kTimeNotAvailable = "Time not available";
    static constexpr const char* kNotAvailable = "Not available";
    static constexpr const char* kFunction = "recordPlatformSecurityEvent";
    static constexpr const char* kOpenRequested = "security_screen_open_requested";
    static constexpr const char* kRefreshRequested = "security_status_refresh_requested";
    static constexpr const char* kEvents = "platformSecurityEvents";
    static constexpr int kEventLimit = 30;

    // Uses the default app's handles and verifies at once, recording the opening.
    explicit PlatformSecuritySettingsScreen(QObject* parent = nullptr);
    // Over given handles (`functions` may be null: no callable functions); verifies only when
    // `start` (tests drive it).
    PlatformSecuritySettingsScreen(std::shared_ptr<DatabaseService> service,
                                   std::shared_ptr<cloud::FunctionsBackend> functions, bool start,
                                   QObject* parent = nullptr);
    ~PlatformSecuritySettingsScreen() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool verified() const { return m_verified; }
    QString page() const;
    QString accountEmail() const;
    QString userId() const;
    QString emailVerification() const;
    QString accountCreated() const;
    QString lastSignIn() const;
    QString eventsState() const { return m_eventsState; }
    QVariantList events() const { return m_events; }
    static QVariantMap texts();
    int runningTasks() const { return m_running; }
    // Whether the event list is being followed.
    bool following() const { return m_listener.active(); }

    [[nodiscard]] QCoro::Task<void> _verifyPlatformOwnerAccess(bool recordScreenOpen = false);
    [[nodiscard]] QCoro::Task<void> _recordSecurityEvent(std::string eventType);
    [[nodiscard]] QCoro::Task<void> _refreshSecurityStatus();
    static QString _formatDate(const std::optional<DateTime>& value);
    static QString eventLabel(const cloud::Value& eventType);
    std::optional<cloud::User> _user() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void refreshSecurityStatus();

signals:
    void stateChanged();
    void eventsChanged();

private:
    void startTask(QCoro::Task<void> task);
    // Follows the events while the verified page is shown, and only then.
    void updateFollowing();
    void setEvents(QString state, QVariantList events);

    std::shared_ptr<DatabaseService> _databaseService;
    std::shared_ptr<cloud::FunctionsBackend> m_functions;
    cloud::ListenerRegistration m_listener;
    QString m_errorText;
    QString m_eventsState = QStringLiteral("waiting");
    QVariantList m_events;
    bool m_loading = true;
    bool m_verified = false;
    int m_serial = 0;
    int m_running = 0;
};

}  // namespace ostrel
