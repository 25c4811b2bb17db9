#pragma once

// The third gate: settles how the signed-in account belongs to a company, once per creation.
// An account whose profile names a company passes (an invited member only while its member
// document is active for it, whose role and workplace then win over the profile's copy); a new
// owner whose onboarding has not started goes to the onboarding; an account without a company
// gets a pending invitation addressed to its e-mail accepted, or, without a profile and without
// a valid invitation, its owner documents created. Failures end on an error page naming the
// step that failed.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <string>

#include <qcoro/qcorotask.h>

#include "ui/gate_support.h"

namespace ostrel {

class InvitationGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool needsOnboarding READ needsOnboarding NOTIFY stateChanged)
    Q_PROPERTY(QString successText READ successText NOTIFY stateChanged)
    // What the view shows, in the gate's order of precedence.
    Q_PROPERTY(Page page READ page NOTIFY stateChanged)
    Q_PROPERTY(QString currentStep READ currentStep NOTIFY currentStepChanged)
    // The fixed texts of the success and error pages.
    Q_PROPERTY(QString successTitle READ successTitle CONSTANT)
    Q_PROPERTY(QString continueButtonText READ continueButtonText CONSTANT)
    Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
    Q_PROPERTY(QString backToLoginButtonText READ backToLoginButtonText CONSTANT)

public:
    enum class Page { Loading, Success, Error, Onboarding, Dashboard };
    Q_ENUM(Page)

    // Step labels, in the order the check takes them.
    static constexpr const char* kStepStarting = "Starting invitation check";
    static constexpr const char* kStepExisting = "Checking existing company membership";
    static constexpr const char* kStepVerifying = "Verifying active company membership";
    static constexpr const char* kStepQuerying = "Querying pending invitation";
    static constexpr const char* kStepQueried = "Invitation query completed";

    static constexpr const char* kSuccessTitle = "Invitation Successful!";
    static constexpr const char* kContinueButton = "CONTINUE TO DASHBOARD";
    static constexpr const char* kErrorTitle = "Invitation Error";
    static constexpr const char* kBackToLoginButton = "BACK TO LOGIN";

    // Starts the check at once, on the default app (or on the given handles).
    explicit InvitationGate(QObject* parent = nullptr);
    InvitationGate(gates::Backend backend, QObject* parent = nullptr);
    ~InvitationGate() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool needsOnboarding() const { return m_needsOnboarding; }
    QString successText() const { return m_successText; }
    Page page() const;
    QString currentStep() const { return m_step; }
    QString successTitle() const { return kSuccessTitle; }
    QString continueButtonText() const { return kContinueButton; }
    QString errorTitle() const { return kErrorTitle; }
    QString backToLoginButtonText() const { return kBackToLoginButton; }

    // Run once by the constructor; nobody else needs to call it.
    [[nodiscard]] QCoro::Task<void> _checkInvitation();

    // The onboarding's completion callback: the dashboard follows.
    Q_INVOKABLE void onboardingCompleted();
    // "CONTINUE TO DASHBOARD" of the success page.
    Q_INVOKABLE void continueToDashboard();
    // "BACK TO LOGIN" of the error page: signs the account out.
    Q_INVOKABLE void signOut();

signals:
    void stateChanged();
    void currentStepChanged();

private:
    friend class InvitationCheck;

    void setStep(const char* step);
    void finishDashboard();
    void finishOnboarding();
    void finishSuccess(const QString& text);
    void finishError(const std::string& step, const std::string& error);

    gates::Backend m_backend;
    bool m_loading = true;
    bool m_needsOnboarding = false;
    QString m_errorText;
    QString m_successText;
    QString m_step;
};

}  // namespace ostrel
