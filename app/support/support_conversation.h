#pragma once

// One support request and the stream of its replies: the state and watch shared by the
// company's and the platform's request details screens, which add their own fields and actions.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>

#include "services/support_service.h"
#include "support_rules.h"

namespace ostrel {

class SupportRequestConversation : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // Known to QML only as the base of the details screens.
    QML_ANONYMOUS

    Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY inputsChanged)
    // The fields the tapped card held (not read again).
    Q_PROPERTY(QVariantMap request READ request WRITE setRequest NOTIFY inputsChanged)
    // "error", "empty" (also while waiting) or "list".
    Q_PROPERTY(QString repliesState READ repliesState NOTIFY repliesChanged)
    Q_PROPERTY(QString repliesError READ repliesError NOTIFY repliesChanged)
    // Oldest first, each as replyFields() shapes it.
    Q_PROPERTY(QVariantList replies READ replies NOTIFY repliesChanged)

public:
    ~SupportRequestConversation() override;

    void classBegin() override {}
    void componentComplete() override { start(); }

    QString requestId() const { return m_requestId; }
    void setRequestId(const QString& id);
    QVariantMap request() const { return support::toViewFields(m_request); }
    void setRequest(const QVariantMap& fields);
    QString repliesState() const;
    QString repliesError() const { return m_error; }
    QVariantList replies() const;
    int runningTasks() const { return m_running; }
    bool watching() const { return m_subscription.active(); }

    // Checks that the account may read the request, then watches its replies.
    Q_INVOKABLE void start();

signals:
    void inputsChanged();
    void repliesChanged();

protected:
    // `logTag` names the side in the log; `loadFailed` heads a failed check or stream.
    SupportRequestConversation(std::shared_ptr<SupportService> service, QString requestId,
                               cloud::Map request, const char* logTag, const char* loadFailed,
                               QObject* parent);

    // One stored reply as the view shows it.
    virtual QVariantMap replyFields(const cloud::Map& reply) const = 0;

    std::shared_ptr<SupportService> m_service;
    QString m_requestId;
    cloud::Map m_request;
    int m_running = 0;

private:
    [[nodiscard]] QCoro::Task<void> watch();
    void fail(std::exception_ptr error);

    const char* m_logTag;
    const char* m_loadFailed;
    bool m_started = false;
    int m_generation = 0;
    QString m_error;
    std::vector<SupportMessageEntry> m_replies;
    cloud::ListenerRegistration m_subscription;
};

}  // namespace ostrel
