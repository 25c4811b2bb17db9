#pragma once

// The new owner's two-step business setup: step 0 collects the business details, step 1
// uploads a logo. Finishing stores the details in the owner's company and marks the onboarding
// "completed"; skipping marks it "skipped". Either way `completed()` follows, once the profile
// is written and only while the screen exists; the invitation gate then shows the dashboard.

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "ui/shell_support.h"

namespace ostrel {

class BusinessOnboardingScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(
        QString businessName READ businessName WRITE setBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(
        QString businessType READ businessType WRITE setBusinessType NOTIFY businessTypeChanged)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString city READ city WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(QString businessAddress READ businessAddress WRITE setBusinessAddress NOTIFY
                   businessAddressChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY logoChanged)
    // The preview: the chosen image (a data URL), else the uploaded logo's URL, else "".
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY logoChanged)
    Q_PROPERTY(bool hasChosenLogo READ hasChosenLogo NOTIFY logoChanged)
    Q_PROPERTY(QString uploadedLogoUrl READ uploadedLogoUrl NOTIFY logoChanged)
    Q_PROPERTY(QString logoButtonText READ logoButtonText NOTIFY logoChanged)
    Q_PROPERTY(QString logoStatusText READ logoStatusText NOTIFY logoChanged)

public:
    static constexpr qint64 kMaxLogoBytes = 5 * 1024 * 1024;  // refused from this size on
    static constexpr int kLogoQuality = 85;
    static constexpr int kLogoMaxSize = 1600;

    // On the default app, the host's image picker and the app-wide message queue.
    explicit BusinessOnboardingScreen(QObject* parent = nullptr);
    explicit BusinessOnboardingScreen(shell::Services services, QObject* parent = nullptr);
    ~BusinessOnboardingScreen() override;

    int currentStep() const { return m_step; }
    QString businessName() const { return m_businessName; }
    QString businessType() const { return m_businessType; }
    QString country() const { return m_country; }
    QString state() const { return m_state; }
    QString city() const { return m_city; }
    QString businessAddress() const { return m_businessAddress; }
    bool uploading() const { return m_uploading; }
    QString logoSource() const;
    bool hasChosenLogo() const { return m_logoBytes.has_value(); }
    QString uploadedLogoUrl() const { return m_uploadedLogoUrl; }
    QString logoButtonText() const;
    QString logoStatusText() const;

    void setBusinessName(const QString& value);
    void setBusinessType(const QString& value);
    void setCountry(const QString& value);
    void setState(const QString& value);
    void setCity(const QString& value);
    void setBusinessAddress(const QString& value);

    // "CONTINUE" and "FINISH", "BACK", "SKIP FOR NOW", and the logo button.
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void previousStep();
    Q_INVOKABLE void skipForNow();
    Q_INVOKABLE void _pickBusinessLogo();

    // The asynchronous operations, to be awaited; they never throw. They may outlive the screen.
    [[nodiscard]] QCoro::Task<void> runNextStep();
    [[nodiscard]] QCoro::Task<void> runSkipForNow();
    [[nodiscard]] QCoro::Task<void> runPickBusinessLogo();

    // The logo object's extension: the text after the last "." of the file's base name (after
    // the last "/" or "\") when it is 1 to 5 letters or digits, else "jpg".
    static std::string logoExtension(const std::string& fileName);

signals:
    // The setup was finished or skipped.
    void completed();
    void currentStepChanged();
    void businessNameChanged();
    void businessTypeChanged();
    void countryChanged();
    void stateChanged();
    void cityChanged();
    void businessAddressChanged();
    void logoChanged();

private:
    void showMessage(const QString& text) const;

    shell::Services m_services;
    int m_step = 0;
    QString m_businessName;
    QString m_businessType;
    QString m_country;
    QString m_state;
    QString m_city;
    QString m_businessAddress;
    std::optional<std::string> m_logoName;
    std::optional<QByteArray> m_logoBytes;
    std::string m_logoMimeType;
    QString m_uploadedLogoUrl;
    bool m_uploading = false;
};

}  // namespace ostrel
