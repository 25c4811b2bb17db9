#pragma once

// The company side of support: the company's requests with their counts
// (CompanySupportScreen), the new-request form (CreateSupportRequestScreen) and one request with
// the platform's replies (CompanySupportRequestDetailsScreen). The company side never replies
// and never changes a status. Views: SupportScreenView.qml, SupportCreateRequestView.qml,
// SupportRequestDetailsView.qml.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>

#include "services/support_service.h"
#include "support_conversation.h"
#include "support_rules.h"
#include "ui/row_list_model.h"

namespace ostrel {

class SupportService;

class CompanySupportScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId NOTIFY inputsChanged)
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY inputsChanged)
    // "waiting", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY requestsChanged)
    Q_PROPERTY(QString listError READ listError NOTIFY requestsChanged)
    // [{icon, label, count}]: Open, In Progress, Resolved.
    Q_PROPERTY(QVariantList countCards READ countCards NOTIFY requestsChanged)
    // Newest first, as the list's rows, each built when the list shows it: {id, subject,
    // message, statusText, statusColor, dateText, request}. A change of the requests changes
    // only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kTitle = "Contact Support";
    static constexpr const char* kLoadFailed = "Could not load your support requests.";

    explicit CompanySupportScreen(QObject* parent = nullptr);
    // Over a given service; the watch starts with start() (tests drive it).
    CompanySupportScreen(std::shared_ptr<SupportService> service, QString companyId,
                         QString companyName, QObject* parent = nullptr);
    ~CompanySupportScreen() override;

    void classBegin() override {}
    void componentComplete() override { start(); }

    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& id);
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString& name);
    QString listState() const;
    QString listError() const { return m_error; }
    QVariantList countCards() const;
    // Every card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    QVariantMap texts() const;
    support::Counts counts() const { return support::countOf(m_requests); }
    int runningTasks() const { return m_running; }

    // Checks that the account belongs to the company, then watches its requests.
    Q_INVOKABLE void start();
    // Pull-to-refresh: one read of the same query; the watch keeps the list current.
    Q_INVOKABLE void refresh();

signals:
    void inputsChanged();
    void requestsChanged();

private:
    QVariantMap card(const support::Request& request) const;
    void makeCardModel();
    RowListModel* m_cardModel = nullptr;
    [[nodiscard]] QCoro::Task<void> watch();
    cloud::Query query() const;
    void fail(std::exception_ptr error);

    std::shared_ptr<SupportService> m_service;
    QString m_companyId, m_companyName;
    bool m_started = false, m_first = false;
    int m_generation = 0;
    QString m_error;
    std::vector<support::Request> m_requests;
    cloud::ListenerRegistration m_subscription;
    int m_running = 0;
};

class CreateSupportRequestScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString companyId READ companyId WRITE setCompanyId NOTIFY inputsChanged)
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY inputsChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY fieldsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY submittingChanged)
    Q_PROPERTY(QString companyLine READ companyLine NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kSubjectRequired = "Please enter a subject.";
    static constexpr const char* kMessageRequired = "Please describe your issue or request.";
    static constexpr const char* kCompanyMissing = "Company information is missing.";
    static constexpr const char* kSubmitted = "Support request submitted successfully.";
    static constexpr const char* kSubmitFailed = "Could not submit support request.";

    explicit CreateSupportRequestScreen(QObject* parent = nullptr);
    CreateSupportRequestScreen(std::shared_ptr<SupportService> service, QString companyId,
                               QString companyName, QObject* parent = nullptr);
    ~CreateSupportRequestScreen() override;

    QString companyId() const { return m_companyId; }
    void setCompanyId(const QString& id);
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString& name);
    QString subject() const { return m_subject; }
    void setSubject(const QString& text);
    QString message() const { return m_message; }
    void setMessage(const QString& text);
    bool submitting() const { return m_submitting; }
    QString submitLabel() const;
    QString companyLine() const { return QStringLiteral("Company: ") + m_companyName; }
    QVariantMap texts() const;
    int runningTasks() const { return m_running; }

    // "Submit Support Request". Ignored while a submission runs.
    Q_INVOKABLE void _submitRequest();

signals:
    void inputsChanged();
    void fieldsChanged();
    void submittingChanged();
    // The request is stored: the view closes the form.
    void submitted();

private:
    [[nodiscard]] QCoro::Task<void> submit(std::string subject, std::string message);

    std::shared_ptr<SupportService> m_service;
    QString m_companyId, m_companyName, m_subject, m_message;
    bool m_submitting = false;
    int m_running = 0;
};

// Qualified so the QML type registrar resolves the base.
class CompanySupportRequestDetailsScreen : public ostrel::SupportRequestConversation {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString subject READ subject NOTIFY inputsChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY inputsChanged)
    Q_PROPERTY(QString message READ message NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kLoadFailed = "Could not load support responses.";

    explicit CompanySupportRequestDetailsScreen(QObject* parent = nullptr);
    CompanySupportRequestDetailsScreen(std::shared_ptr<SupportService> service, QString requestId,
                                       cloud::Map request, QObject* parent = nullptr);
    ~CompanySupportRequestDetailsScreen() override;

    QString subject() const;
    QString statusLine() const;
    QString message() const;
    QVariantMap texts() const;

protected:
    // {senderName, message}.
    QVariantMap replyFields(const cloud::Map& reply) const override;
};

}  // namespace ostrel
