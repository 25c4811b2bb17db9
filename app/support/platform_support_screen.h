#pragma once

// The platform side of support: every company's requests with their counts
// (PlatformOwnerSupportScreen) and one request, where a platform owner replies and sets its
// status (PlatformSupportRequestDetailsScreen). The store operations check the platform owner
// themselves; the screens only show what the account may see. Views:
// PlatformSupportScreenView.qml, PlatformSupportRequestDetailsView.qml.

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

class PlatformOwnerSupportScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // "waiting", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY requestsChanged)
    Q_PROPERTY(QString listError READ listError NOTIFY requestsChanged)
    // [{icon, label, count}]: Total, Open, In Progress, Resolved.
    Q_PROPERTY(QVariantList countCards READ countCards NOTIFY requestsChanged)
    // In delivered order (newest first), as the list's rows, each built when the list shows
    // it: {id, companyName, subject, message, statusText, statusColor, userLine, dateText,
    // request}. A change of the requests changes only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kLoadFailed = "Could not load support requests.";

    explicit PlatformOwnerSupportScreen(QObject* parent = nullptr);
    PlatformOwnerSupportScreen(std::shared_ptr<SupportService> service, QObject* parent = nullptr);
    ~PlatformOwnerSupportScreen() override;

    void classBegin() override {}
    void componentComplete() override { start(); }

    QString listState() const;
    QString listError() const { return m_error; }
    QVariantList countCards() const;
    // Every card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    QVariantMap texts() const;
    support::Counts counts() const { return support::countOf(m_requests); }
    int runningTasks() const { return m_running; }

    // Checks the platform owner, then watches every request.
    Q_INVOKABLE void start();
    // Pull-to-refresh: one read of the collection; the watch keeps the list current.
    Q_INVOKABLE void refresh();

signals:
    void requestsChanged();

private:
    QVariantMap card(const support::Request& request) const;
    void makeCardModel();
    RowListModel* m_cardModel = nullptr;
    [[nodiscard]] QCoro::Task<void> watch();
    void fail(std::exception_ptr error);

    std::shared_ptr<SupportService> m_service;
    bool m_started = false, m_first = false;
    int m_generation = 0;
    QString m_error;
    std::vector<support::Request> m_requests;
    cloud::ListenerRegistration m_subscription;
    int m_running = 0;
};

// Qualified so the QML type registrar resolves the base.
class PlatformSupportRequestDetailsScreen : public ostrel::SupportRequestConversation {
    Q_OBJECT
    QML_ELEMENT

    // {companyName, userName, userEmail, subject, message, statusLine}.
    Q_PROPERTY(QVariantMap header READ header NOTIFY inputsChanged)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY replyChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY sendingChanged)
    Q_PROPERTY(bool statusUpdating READ statusUpdating NOTIFY statusUpdatingChanged)
    // [{status, label, icon}] for the "Manage Status" buttons.
    Q_PROPERTY(QVariantList statusButtons READ statusButtons CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr const char* kLoadFailed = "Could not load messages.";
    static constexpr const char* kReplyRequired = "Please enter a reply.";
    static constexpr const char* kReplySent = "Reply sent successfully.";
    static constexpr const char* kReplyFailed = "Could not send reply: ";
    static constexpr const char* kStatusFailed = "Could not update status: ";

    explicit PlatformSupportRequestDetailsScreen(QObject* parent = nullptr);
    PlatformSupportRequestDetailsScreen(std::shared_ptr<SupportService> service, QString requestId,
                                        cloud::Map request, QObject* parent = nullptr);
    ~PlatformSupportRequestDetailsScreen() override;

    QVariantMap header() const;
    QString reply() const { return m_reply; }
    void setReply(const QString& text);
    bool sending() const { return m_sending; }
    QString sendLabel() const;
    bool statusUpdating() const { return m_statusUpdating; }
    QVariantList statusButtons() const;
    QVariantMap texts() const;

    // "Send Reply". Ignored while a reply is being sent.
    Q_INVOKABLE void _sendReply();
    // The status buttons: "open", "in_progress" or "resolved". Ignored while one runs.
    Q_INVOKABLE void _changeStatus(const QString& status);

signals:
    void replyChanged();
    void sendingChanged();
    void statusUpdatingChanged();

protected:
    // {senderName, senderRole, message}.
    QVariantMap replyFields(const cloud::Map& reply) const override;

private:
    [[nodiscard]] QCoro::Task<void> send(std::string text);
    [[nodiscard]] QCoro::Task<void> changeStatus(std::string status);

    QString m_reply;
    bool m_sending = false;
    bool m_statusUpdating = false;
};

}  // namespace ostrel
