#pragma once

// The second gate: reads the account's profile once and, while a deletion of the account is
// pending, blocks it with a recovery page that offers to cancel the deletion or to sign out.
// Otherwise the view shows the invitation gate.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

#include <async/async.h>
#include <qcoro/qcorotask.h>

#include "models/date_time.h"
#include "ui/gate_support.h"

namespace ostrel {

class AccountDeletionGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool deletionPending READ deletionPending NOTIFY stateChanged)
    // The remaining-time sentence, taken when read (the page reads it when it is built).
    Q_PROPERTY(QString remainingTimeText READ _remainingTimeText NOTIFY stateChanged)
    Q_PROPERTY(QString scheduledDateText READ scheduledDateText NOTIFY stateChanged)
    // The fixed texts of the recovery page and its confirmation.
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString explanationText READ explanationText CONSTANT)
    Q_PROPERTY(QString recoveryText READ recoveryText CONSTANT)
    Q_PROPERTY(QString cancelButtonText READ cancelButtonText CONSTANT)
    Q_PROPERTY(QString signOutButtonText READ signOutButtonText CONSTANT)

public:
    // Messages and texts.
    static constexpr const char* kTitle = "Account Deletion Pending";
    static constexpr const char* kExplanation =
        "This account has been scheduled for permanent deletion.";
    static constexpr const char* kRecovery =
        "You can cancel the deletion during the 14-day recovery period. Cancelling will restore "
        "normal access to your account.";
    static constexpr const char* kDatePrefix = "Scheduled deletion date: ";
    static constexpr const char* kNoDate = "Not available";
    static constexpr const char* kCancelButton = "Cancel Account Deletion";
    static constexpr const char* kSignOutButton = "Sign Out";
    static constexpr const char* kConfirmTitle = "Cancel Account Deletion";
    static constexpr const char* kConfirmText =
        "Are you sure you want to cancel the scheduled account deletion?\n\nYour account will "
        "remain active and you will be able to continue using Ostrel Business normally.";
    static constexpr const char* kConfirmNo = "Keep Deletion";
    static constexpr const char* kConfirmYes = "Cancel Deletion";
    static constexpr const char* kCancelled = "Account deletion has been cancelled successfully.";
    static constexpr const char* kCancelFailed = "Could not cancel account deletion: ";

    // Starts the check at once, on the default app (or on the given handles).
    explicit AccountDeletionGate(QObject* parent = nullptr);
    AccountDeletionGate(gates::Backend backend, QObject* parent = nullptr);
    ~AccountDeletionGate() override;

    bool loading() const { return m_loading; }
    bool deletionPending() const { return m_deletionPending; }
    std::optional<DateTime> scheduledDeletionTime() const { return m_scheduledAt; }
    QString scheduledDateText() const;

    QString titleText() const { return kTitle; }
    QString explanationText() const { return kExplanation; }
    QString recoveryText() const { return kRecovery; }
    QString cancelButtonText() const { return kCancelButton; }
    QString signOutButtonText() const { return kSignOutButton; }

    // The sentence for `scheduled` seen at `now` (both local).
    static QString remainingTimeText(const std::optional<DateTime>& scheduled, DateTime now);
    Q_INVOKABLE QString _remainingTimeText() const;

    // Run once by the constructor; nobody else needs to call it.
    [[nodiscard]] QCoro::Task<void> _checkAccountDeletionStatus();
    // Asks for confirmation (confirmationRequested), then removes the deletion request.
    [[nodiscard]] QCoro::Task<void> _cancelAccountDeletion();

    // For the view: the button's action and the sign-out link.
    Q_INVOKABLE void cancelAccountDeletion();
    Q_INVOKABLE void signOut();
    // The answer to confirmationRequested(id, ...); closing the dialog answers false.
    Q_INVOKABLE void answerConfirmation(int id, bool yes);

signals:
    void stateChanged();
    // The view opens a dialog and answers through answerConfirmation(id, yes).
    void confirmationRequested(int id, const QString& title, const QString& text,
                               const QString& noLabel, const QString& yesLabel);

private:
    void finishCheck(bool pending, std::optional<DateTime> scheduledAt);

    gates::Backend m_backend;
    bool m_loading = true;
    bool m_deletionPending = false;
    std::optional<DateTime> m_scheduledAt;
    int m_nextConfirmation = 1;
    std::map<int, async::OneShot<bool>> m_confirmations;
};

}  // namespace ostrel
