#pragma once

// The sign-in and account creation page: two views on one page (sign-in, registration) with
// five text inputs, the busy flag and the three operations. Signing in and creating an account
// end by accepting a pending invitation addressed to the account's e-mail address; creating an
// account without one makes the account the owner of a new company.
//
// The sign-in backend reports the account as signed in before an operation has finished, and
// the authentication gate then closes this page: the rest of the operation goes on without it.
// Its writes are still made; its messages and state changes only while the page exists.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/shell_support.h"

namespace ostrel {

class LoginScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY
                   confirmPasswordChanged)
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    // false: the sign-in view; true: the registration view.
    Q_PROPERTY(
        bool isRegistering READ isRegistering WRITE setIsRegistering NOTIFY isRegisteringChanged)
    // While true every button of the page is disabled.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // Diagnostic frames of sign-in.
    static constexpr int kInvitationDebugFrame = 46;
    static constexpr int kAcceptedFrame = 38;

    // On the default app, with the app-wide message queue.
    explicit LoginScreen(QObject* parent = nullptr);
    explicit LoginScreen(shell::Services services, QObject* parent = nullptr);
    ~LoginScreen() override;

    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString confirmPassword() const { return m_confirmPassword; }
    QString fullName() const { return m_fullName; }
    QString phone() const { return m_phone; }
    bool isRegistering() const { return m_isRegistering; }
    bool isLoading() const { return m_isLoading; }

    void setEmail(const QString& value);
    void setPassword(const QString& value);
    void setConfirmPassword(const QString& value);
    void setFullName(const QString& value);
    void setPhone(const QString& value);
    void setIsRegistering(bool value);

    // "LOGIN", "CREATE MY ACCOUNT" and "Forgot Password?": each starts its operation.
    Q_INVOKABLE void login();
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void resetPassword();

    // The same operations, to be awaited. They never throw: every failure becomes a message.
    // The returned task may outlive the screen.
    [[nodiscard]] QCoro::Task<void> runLogin();
    [[nodiscard]] QCoro::Task<void> runCreateAccount();
    [[nodiscard]] QCoro::Task<void> runResetPassword();

signals:
    void emailChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void fullNameChanged();
    void phoneChanged();
    void isRegisteringChanged();
    void isLoadingChanged();

private:
    void setLoading(bool value);

    shell::Services m_services;
    QString m_email;
    QString m_password;
    QString m_confirmPassword;
    QString m_fullName;
    QString m_phone;
    bool m_isRegistering = false;
    bool m_isLoading = false;
};

}  // namespace ostrel
