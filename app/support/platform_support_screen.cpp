/*
 * Drives the two platform-side support screens: a live list of requests from all companies, and
 * the conversation for a single request. The list checks for platform owner rights and then
 * attaches a snapshot listener; each snapshot replaces the stored requests and emits
 * requestsChanged, from which the card model is refilled. The details screen builds on
 * SupportRequestConversation and adds sending replies and changing the status, each guarded by its
 * own busy flag. Asynchronous work runs through startCountedTask, and the coroutines test a
 * QPointer after an await before they touch the screen.
 */
#include "platform_support_screen.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <exception>
#include <utility>

#include "models/account_documents.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace rf = docs::supportRequestField;
namespace mf = docs::supportMessageField;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The keys icon, label and count are what the page reads from each card, so renaming one here
// means changing the page too.
QVariantMap countCard(const QString& icon, const QString& label, int count) {
    return QVariantMap{{"icon", icon}, {"label", label}, {"count", count}};
}

const char* const kNoService = "The support service is not available.";

// Card texts that fall back when the stored one is blank.
QString nonBlankOr(const cloud::Map& map, std::string_view field, const char* fallback) {
    // Blankness is judged on docs::text, but the text returned is support::rawText, so a non-blank
    // value is shown as rawText delivers it.
    return docs::text(map, field).empty() ? QString::fromUtf8(fallback)
                                          : qs(support::rawText(map, field));
}

}  // namespace

// ---- PlatformOwnerSupportScreen ----

PlatformOwnerSupportScreen::PlatformOwnerSupportScreen(QObject* parent)
    : QObject(parent), m_service(support::makeService("PLATFORM SUPPORT")) {
    makeCardModel();
}

// Accepts a null service: start() then shows an error instead of watching, and refresh() does
// nothing.
PlatformOwnerSupportScreen::PlatformOwnerSupportScreen(std::shared_ptr<SupportService> service,
                                                       QObject* parent)
    : QObject(parent), m_service(std::move(service)) {
    makeCardModel();
}

// The model holds row keys and asks for a card's content through the callback, which reads
// m_requests at that moment. m_requests must therefore be replaced before requestsChanged is
// emitted, or keys and contents would disagree. A row outside the list makes at() throw.
void PlatformOwnerSupportScreen::makeCardModel() {
    m_cardModel = new RowListModel(
        [this](int row) { return card(m_requests.at(static_cast<size_t>(row))); }, this);
    connect(this, &PlatformOwnerSupportScreen::requestsChanged, m_cardModel,
            [this] { m_cardModel->setRows(support::rowKeys(m_requests)); });
}

PlatformOwnerSupportScreen::~PlatformOwnerSupportScreen() = default;

// The order of the tests is the rule: an error hides everything else, even requests already
// loaded. Until the first snapshot the state is "waiting", so "empty" means that the server
// answered with no requests, not that nothing has arrived yet.
QString PlatformOwnerSupportScreen::listState() const {
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    if (!m_first)
        return QStringLiteral("waiting");
    return m_requests.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

// The tally is taken once, so the four cards agree with each other.
QVariantList PlatformOwnerSupportScreen::countCards() const {
    const support::Counts c = counts();
    return QVariantList{countCard("inbox", "Total", c.total()),
                        countCard("pending_actions", "Open", c.open),
                        countCard("sync", "In Progress", c.inProgress),
                        countCard("check_circle", "Resolved", c.resolved)};
}

QVariantMap PlatformOwnerSupportScreen::card(const support::Request& r) const {
    const std::string status = support::storedStatus(r.data, true);
    QString userLine = nonBlankOr(r.data, rf::kUserName, "Unknown user");
    const std::string email = support::rawText(r.data, rf::kUserEmail);
    if (!email.empty())
        userLine += QStringLiteral(" • ") + qs(email);
    return QVariantMap{
        {"id", qs(r.id)},
        {"companyName", nonBlankOr(r.data, rf::kCompanyName, "Unknown company")},
        {"subject", support::textOr(r.data, rf::kSubject, support::kNoSubject)},
        {"message", qs(support::rawText(r.data, rf::kMessage))},
        {"statusText", support::statusLabel(status)},
        {"statusColor", support::statusColorRole(status)},
        {"userLine", userLine},
        {"dateText", support::dateText(r.data)},
        {"request", support::toViewFields(r.data)}};
}

QVariantMap PlatformOwnerSupportScreen::texts() const {
    return QVariantMap{
        {"title", "Platform Support"},
        {"headerTitle", support::kSupportTitle},
        {"headerText", "Manage support requests from OSTREL BUSINESS companies and users."},
        {"emptyTitle", "No support requests yet."}};
}

// Keeps m_requests as it is; only the error text changes. requestsChanged also announces errors,
// so listeners of that signal must read the state again.
void PlatformOwnerSupportScreen::fail(std::exception_ptr error) {
    m_error = support::failureText(kLoadFailed, error);
    emit requestsChanged();
}

// Works once: m_started is set before anything can fail, so a further call returns at once, even
// after an error. The generation is raised before watch() is called because watch() copies it to
// recognise its own run.
void PlatformOwnerSupportScreen::start() {
    if (m_started)
        return;
    m_started = true;
    ++m_generation;
    if (!m_service) {
        m_error = QString(kLoadFailed) + "\n\n" + kNoService;
        emit requestsChanged();
        return;
    }
    startCountedTask(this, m_running, watch(), "PLATFORM SUPPORT: ");
}

// Keeps its own shared_ptr to the service, so the service outlives the screen if an await is still
// pending. Exceptions are stored and handled after the try block, where both the screen and the
// generation are tested first.
QCoro::Task<void> PlatformOwnerSupportScreen::watch() {
    QPointer<PlatformOwnerSupportScreen> self(this);
    std::shared_ptr<SupportService> service = m_service;
    const int generation = m_generation;
    std::exception_ptr failure;
    try {
        // Every company's requests: for platform owners only.
        auto checking = service->requirePlatformOwner();
        // Throws if the check fails, which skips the subscription below: the listener is attached
        // only after this has passed.
        co_await std::move(checking);
        if (!self)
            co_return;
        auto query = service->_requestsCollection().orderBy(cloud::FieldPath(rf::kCreatedAt), true);
        // Both callbacks capture the QPointer rather than this, so a call that arrives after the
        // screen is gone returns without effect.
        self->m_subscription = query.addSnapshotListener(
            [self](const cloud::QuerySnapshot& snapshot) {
                if (!self)
                    return;
                // Each snapshot carries the full result, so the list is rebuilt and swapped in
                // whole; nothing from the previous one has to be merged.
                std::vector<support::Request> requests;
                requests.reserve(snapshot.size());
                for (const auto& doc : snapshot.docs())
                    requests.push_back({doc.id(), doc.data()});
                self->m_requests = std::move(requests);
                // The flag, the cleared error and the new list are all set before the signal,
                // because listState() and the card model read them in response to it.
                self->m_first = true;
                self->m_error.clear();
                emit self->requestsChanged();
            },
            [self](const cloud::Exception& error) {
                if (!self)
                    return;
                log("PLATFORM SUPPORT: STREAM ERROR: [" + error.code() + "] " + error.message());
                // The exception is copied into an exception_ptr, so stream errors take the same
                // path as errors thrown in watch().
                self->fail(std::make_exception_ptr(error));
            });
    } catch (...) {
        failure = std::current_exception();
    }
    // self is tested before the generation because the generation is a member. A failure from a
    // superseded run is dropped.
    if (failure && self && self->m_generation == generation)
        self->fail(failure);
}

// Does nothing unless the subscription is active, so it cannot stand in for start(). The result of
// the read is discarded; the list itself changes only through the listener.
void PlatformOwnerSupportScreen::refresh() {
    if (!m_service || !m_subscription.active())
        return;
    // The lambda captures nothing and takes the query by value. A coroutine keeps its parameters
    // in its frame, but captures would stay in the lambda object, which is gone once refresh()
    // returns.
    auto reading = [](cloud::Query query) -> QCoro::Task<void> {
        auto once = query.get();
        co_await std::move(once);
    };
    startCountedTask(this, m_running, reading(m_service->_requestsCollection()),
                     "PLATFORM SUPPORT: REFRESH FAILED: ");
}

// ---- PlatformSupportRequestDetailsScreen ----

PlatformSupportRequestDetailsScreen::PlatformSupportRequestDetailsScreen(QObject* parent)
    : PlatformSupportRequestDetailsScreen(support::makeService("PLATFORM SUPPORT"), {}, {},
                                          parent) {}

PlatformSupportRequestDetailsScreen::PlatformSupportRequestDetailsScreen(
    std::shared_ptr<SupportService> service, QString requestId, cloud::Map request,
    QObject* parent)
    : SupportRequestConversation(std::move(service), std::move(requestId), std::move(request),
                                 "PLATFORM SUPPORT", kLoadFailed, parent) {}

PlatformSupportRequestDetailsScreen::~PlatformSupportRequestDetailsScreen() = default;

QVariantMap PlatformSupportRequestDetailsScreen::header() const {
    return QVariantMap{
        {"companyName", support::textOr(m_request, rf::kCompanyName, "Unknown company")},
        {"userName", support::textOr(m_request, rf::kUserName, "Unknown user")},
        {"userEmail", qs(support::rawText(m_request, rf::kUserEmail))},
        {"subject", support::textOr(m_request, rf::kSubject, support::kNoSubject)},
        {"message", qs(support::rawText(m_request, rf::kMessage))},
        {"statusLine", QStringLiteral("Status: ") +
                           support::statusLabel(support::storedStatus(m_request, false))}};
}

QVariantMap PlatformSupportRequestDetailsScreen::replyFields(const cloud::Map& reply) const {
    return QVariantMap{{"senderName", support::textOr(reply, mf::kSenderName, "Unknown sender")},
                       {"senderRole", qs(support::rawText(reply, mf::kSenderRole))},
                       {"message", qs(support::rawText(reply, mf::kMessage))}};
}

// Used for typing and also by send(), which passes an empty string to clear the field after a
// successful reply.
void PlatformSupportRequestDetailsScreen::setReply(const QString& text) {
    if (text == m_reply)
        return;
    m_reply = text;
    emit replyChanged();
}

QString PlatformSupportRequestDetailsScreen::sendLabel() const {
    return m_sending ? QStringLiteral("Sending...") : QStringLiteral("Send Reply");
}

// "status" holds the stored value and "label" the wording on the button, which may differ from the
// list: the button says "Resolve", the count card "Resolved".
QVariantList PlatformSupportRequestDetailsScreen::statusButtons() const {
    return QVariantList{
        QVariantMap{{"status", docs::supportStatus::kOpen}, {"label", "Open"}, {"icon", "inbox"}},
        QVariantMap{{"status", docs::supportStatus::kInProgress},
                    {"label", "In Progress"},
                    {"icon", "sync"}},
        QVariantMap{{"status", docs::supportStatus::kResolved},
                    {"label", "Resolve"},
                    {"icon", "check_circle"}}};
}

QVariantMap PlatformSupportRequestDetailsScreen::texts() const {
    return QVariantMap{{"title", "Support Request"},
                       {"subjectHeading", "Subject"},
                       {"messageHeading", "Original Message"},
                       {"conversationHeading", "Support Conversation"},
                       {"noReplies", "No replies yet. Send the first reply below."},
                       {"replyHeading", "Reply to customer"},
                       {"replyHint", "Type your support reply..."},
                       {"statusHeading", "Manage Status"}};
}

// m_sending is set before the task starts, so a second press cannot send the reply twice. A blank
// text returns before the flag is touched. The typed text stays in place until the send succeeds,
// so a failed reply can be sent again.
void PlatformSupportRequestDetailsScreen::_sendReply() {
    if (m_sending)
        return;
    const QString text = m_reply.trimmed();
    if (text.isEmpty()) {
        TransientMessages::instance().show(kReplyRequired);
        return;
    }
    m_sending = true;
    emit sendingChanged();
    startCountedTask(this, m_running, send(text.toStdString()), "PLATFORM SUPPORT: ");
}

QCoro::Task<void> PlatformSupportRequestDetailsScreen::send(std::string text) {
    QPointer<PlatformSupportRequestDetailsScreen> self(this);
    std::shared_ptr<SupportService> service = m_service;
    const std::string requestId = m_requestId.toStdString();
    std::exception_ptr failure;
    try {
        // Thrown inside the try block, so a missing service is reported like any other failure and
        // the busy flag is still reset.
        if (!service)
            throw ServiceError(kNoService);
        // addReply takes the text first and the request id second, while updateRequestStatus takes
        // the id first. Both are strings, so swapped arguments would still compile.
        auto replying = service->addReply(text, requestId);
        co_await std::move(replying);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        log("PLATFORM SUPPORT: REPLY FAILED: " + errorText(failure));
        TransientMessages::instance().show(QString(kReplyFailed) + qs(errorText(failure)));
    } else {
        self->setReply(QString());
        TransientMessages::instance().show(kReplySent);
    }
    // Reached after success and after failure alike; without it the button would stay on
    // "Sending...".
    self->m_sending = false;
    emit self->sendingChanged();
}

// Has its own flag, separate from m_sending, so a status change and a reply can run side by side
// while two status changes cannot.
void PlatformSupportRequestDetailsScreen::_changeStatus(const QString& status) {
    if (m_statusUpdating)
        return;
    m_statusUpdating = true;
    emit statusUpdatingChanged();
    startCountedTask(this, m_running, changeStatus(status.toStdString()), "PLATFORM SUPPORT: ");
}

QCoro::Task<void> PlatformSupportRequestDetailsScreen::changeStatus(std::string status) {
    QPointer<PlatformSupportRequestDetailsScreen> self(this);
    std::shared_ptr<SupportService> service = m_service;
    const std::string requestId = m_requestId.toStdString();
    std::exception_ptr failure;
    try {
        if (!service)
            throw ServiceError(kNoService);
        auto updating = service->updateRequestStatus(requestId, status);
        co_await std::move(updating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        log("PLATFORM SUPPORT: STATUS FAILED: " + errorText(failure));
        TransientMessages::instance().show(QString(kStatusFailed) + qs(errorText(failure)));
    } else {
        // Makes the stored value readable: a status "in_progress" gives "Support request marked in
        // progress."
        QString words = qs(status);
        words.replace('_', ' ');
        TransientMessages::instance().show(QStringLiteral("Support request marked ") + words +
                                           QStringLiteral("."));
    }
    self->m_statusUpdating = false;
    emit self->statusUpdatingChanged();
}

}  // namespace ostrel
