#pragma once

// The owner's account deletion request, opened from the settings card "Delete Account": a
// warning, the password checked again, then keep the account, hand the company to an active
// admin or close the business. The outcome is the deletion request on the profile that the
// account deletion gate reads at the next start or sign-in. One dialog at a time; the view
// (AccountDeletionRequestView.qml) shows the dialog named by `dialog` and forwards its answers.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <async/async.h>
#include <cloud/auth.h>
#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

#include "services/account_deletion_request_service.h"

namespace ostrel {

class AccountDeletionRequestScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "", "warning", "verify", "choice", "noAdmin", "transfer", "closure" or "scheduled".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    // The heirs are being read or the request is being written.
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // The re-verification: the account's address (shown, not used) and the busy state.
    Q_PROPERTY(QString verifyEmail READ verifyEmail NOTIFY dialogChanged)
    Q_PROPERTY(bool verifyBusy READ verifyBusy NOTIFY verifyBusyChanged)
    // The open dialog's last refusal, repeated inside it (the bottom message lies under the
    // dialog's scrim); empty when the dialog opens.
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogMessageChanged)
    // The heirs offered, each {memberId, title, subtitle}.
    Q_PROPERTY(QVariantList heirs READ heirs NOTIFY dialogChanged)
    Q_PROPERTY(QStringList closureReasons READ closureReasons CONSTANT)
    // "noAdmin" and "scheduled": {title, text}.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY dialogChanged)
    // The fixed texts of the dialogs, by name.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kPasswordRequired = "Please enter your password.";
    static constexpr const char* kWrongPassword = "The password you entered is incorrect.";
    static constexpr const char* kTooManyAttempts = "Too many attempts. Please try again later.";
    static constexpr const char* kVerificationFailed = "Password verification failed.";
    static constexpr const char* kUnableToVerify = "Unable to verify your account.";
    static constexpr const char* kTypeDeleteBusiness = "Please type DELETE BUSINESS exactly.";
    static constexpr const char* kDeleteBusiness = "DELETE BUSINESS";
    static constexpr const char* kHeirsFailed = "Could not load eligible Admins: ";
    static constexpr const char* kScheduleFailed = "Could not schedule this request: ";

    enum Choice { Keep = 0, Transfer = 1, Close = 2 };
    Q_ENUM(Choice)

    // On the default app's handles (none outside the program: nobody is signed in).
    explicit AccountDeletionRequestScreen(QObject* parent = nullptr);
    AccountDeletionRequestScreen(cloud::Firestore db, cloud::Auth auth, QObject* parent = nullptr);
    ~AccountDeletionRequestScreen() override;

    QString dialog() const { return m_dialog; }
    bool working() const { return m_working > 0; }
    QString verifyEmail() const { return m_verifyEmail; }
    bool verifyBusy() const { return m_verifyBusy; }
    QString dialogMessage() const { return m_dialogMessage; }
    QVariantList heirs() const;
    QStringList closureReasons() const;
    QVariantMap notice() const { return m_notice; }
    QVariantMap texts() const;
    bool sequenceRunning() const { return m_sequenceRunning; }
    const std::vector<DeletionHeir>& heirList() const { return m_heirs; }

    // The message for a failed re-authentication.
    static QString _verificationMessage(std::exception_ptr error);

    // The sequence; each step runs only when the one before it was confirmed.
    [[nodiscard]] QCoro::Task<void> _showDeleteAccountWarning();
    [[nodiscard]] QCoro::Task<bool> _verifyDeleteAccountCredentials();
    [[nodiscard]] QCoro::Task<int> _showFinalDeleteAccountConfirmation();
    [[nodiscard]] QCoro::Task<void> _showTransferOwnershipDialog();
    [[nodiscard]] QCoro::Task<void> _showBusinessClosureDialog();
    [[nodiscard]] QCoro::Task<void> _scheduleAccountDeletion(AccountDeletionRequest request);

    // The settings card's action: starts the sequence unless it is already running.
    Q_INVOKABLE void requestAccountDeletion();

    // The dialogs' answers; an answer for a dialog that is not open is ignored.
    Q_INVOKABLE void answerWarning(bool proceed);
    // "Verify": the password is used once and kept nowhere.
    Q_INVOKABLE void verifyPassword(const QString& password);
    Q_INVOKABLE void cancelVerification();
    Q_INVOKABLE void chooseAction(int choice);
    // "CONTINUE" with the heir at `index` of `heirs`, or "CANCEL" (-1).
    Q_INVOKABLE void chooseHeir(int index);
    // "SCHEDULE CLOSURE": refused, with the dialog left open, unless `confirmation` reads
    // DELETE BUSINESS.
    Q_INVOKABLE void scheduleClosure(int reasonIndex, const QString& details,
                                     const QString& confirmation);
    Q_INVOKABLE void cancelClosure();
    // "OK" of the "noAdmin" and "scheduled" dialogs.
    Q_INVOKABLE void closeNotice();

signals:
    void dialogChanged();
    void workingChanged();
    void verifyBusyChanged();
    void dialogMessageChanged();

private:
    struct Answer {
        Answer() = default;
        explicit Answer(bool yes, int at = -1, std::string typed = {})
            : positive(yes), index(at), text(std::move(typed)) {}
        bool positive = false;
        int index = -1;
        std::string text;
    };

    std::optional<cloud::User> currentUser() const;
    async::OneShot<Answer> ask(const QString& dialog);
    void answer(const QString& dialog, Answer value);
    void setWorking(bool on);
    void setVerifyBusy(bool busy);
    void showMessage(const QString& text);
    // A refusal of the open dialog: a transient message, and the same text inside the dialog.
    void showDialogMessage(const QString& text);
    void setDialogMessage(const QString& text);
    [[nodiscard]] QCoro::Task<void> _reauthenticate(std::string password);

    std::optional<cloud::Firestore> m_db;
    std::optional<cloud::Auth> m_auth;
    QString m_dialog;
    std::optional<async::OneShot<Answer>> m_answer;
    bool m_sequenceRunning = false;
    int m_working = 0;
    QString m_verifyEmail;
    bool m_verifyBusy = false;
    QString m_dialogMessage;
    std::vector<DeletionHeir> m_heirs;
    QVariantMap m_notice;
};

}  // namespace ostrel
