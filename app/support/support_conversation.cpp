/*
 * Keeps one support request's replies current for a view. Starting launches a counted coroutine
 * that waits for an access check and then subscribes to the message stream, whose callbacks
 * replace the reply list or set an error. The view reads one state derived from those two. A
 * changed id on a started conversation drops the subscription and starts again, and a generation
 * number lets the earlier run notice that it has been replaced.
 */
#include "support_conversation.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <exception>
#include <string>
#include <utility>

#include "services/diagnostics.h"

namespace ostrel {

SupportRequestConversation::SupportRequestConversation(std::shared_ptr<SupportService> service,
                                                       QString requestId, cloud::Map request,
                                                       const char* logTag,
                                                       const char* loadFailed, QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_requestId(std::move(requestId)),
      m_request(std::move(request)),
      m_logTag(logTag),
      m_loadFailed(loadFailed) {}

SupportRequestConversation::~SupportRequestConversation() = default;

void SupportRequestConversation::setRequestId(const QString& id) {
    if (id == m_requestId)
        return;
    m_requestId = id;
    emit inputsChanged();
    // Another request: its own conversation.
    if (m_started) {
        // start() returns at once while this flag is set, so it has to be reset before the restart
        // below.
        m_started = false;
        m_subscription.remove();
        m_replies.clear();
        m_error.clear();
        // Emitted before start() so that the view drops the former request's replies while the new
        // access check is still running.
        emit repliesChanged();
        start();
    }
}

void SupportRequestConversation::setRequest(const QVariantMap& fields) {
    m_request = support::fromViewFields(fields);
    emit inputsChanged();
}

QString SupportRequestConversation::repliesState() const {
    // An error outranks replies already held: a stream that fails after delivering three replies
    // reads "error", though the three stay in m_replies.
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    return m_replies.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantList SupportRequestConversation::replies() const {
    QVariantList out;
    for (const SupportMessageEntry& reply : m_replies)
        out.append(replyFields(reply.data));
    return out;
}

void SupportRequestConversation::fail(std::exception_ptr error) {
    m_error = support::failureText(m_loadFailed, error);
    emit repliesChanged();
}

void SupportRequestConversation::start() {
    if (m_started)
        return;
    m_started = true;
    ++m_generation;
    if (!m_service) {
        m_error = QString(m_loadFailed) + "\n\n" +
                  QStringLiteral("The support service is not available.");
        emit repliesChanged();
        return;
    }
    startCountedTask(this, m_running, watch(), (std::string(m_logTag) + ": ").c_str());
}

QCoro::Task<void> SupportRequestConversation::watch() {
    // The object may be destroyed during the wait; the QPointer then reads null. The other locals
    // are copies, so that nothing after the wait depends on members that are gone or changed.
    QPointer<SupportRequestConversation> self(this);
    std::shared_ptr<SupportService> service = m_service;
    const std::string requestId = m_requestId.toStdString();
    const std::string logTag = m_logTag;
    const int generation = m_generation;
    std::exception_ptr failure;
    try {
        // The id may come from anywhere: another company's conversation stays closed.
        auto checking = service->requireRequestAccess(requestId);
        co_await std::move(checking);
        // Restarted for other inputs meanwhile: that run watches.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_subscription = service->getMessages(
            requestId,
            [self](std::vector<SupportMessageEntry> replies) {
                if (!self)
                    return;
                // A delivery replaces the whole list, and clearing the error brings repliesState()
                // back from "error" after an earlier failure.
                self->m_replies = std::move(replies);
                self->m_error.clear();
                emit self->repliesChanged();
            },
            [self, logTag](const cloud::Exception& error) {
                if (!self)
                    return;
                log(logTag + ": REPLIES STREAM ERROR: [" + error.code() + "] " + error.message());
                self->fail(std::make_exception_ptr(error));
            });
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of a replaced run is dropped; otherwise a refusal for the former id would appear
    // under the new one.
    if (failure && self && self->m_generation == generation)
        self->fail(failure);
}

}  // namespace ostrel
