/*
 * Runs the company side of support: listing a company's requests, submitting a new one and showing
 * one conversation. The list checks membership, subscribes to a query by company id, and sorts
 * each snapshot before announcing it; the card model then takes its row keys from the same
 * requests. Submitting validates the fields, runs one counted task and reports the outcome as a
 * transient message. The conversation part adds just texts and field shapes to its shared base.
 * Coroutines hold the screen through a QPointer, because it can be destroyed while they wait.
 */
#include "support_screen.h"
#include "ui/screen_support.h"

#include <QPointer>

#include <exception>
#include <utility>

#include "models/account_documents.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "services/support_service.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace rf = docs::supportRequestField;
namespace mf = docs::supportMessageField;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QVariantMap countCard(const QString& icon, const QString& label, int count) {
    return QVariantMap{{"icon", icon}, {"label", label}, {"count", count}};
}

QString noService() {
    return QStringLiteral("The support service is not available.");
}

// Setters notify only on a real change.
bool assignChanged(QString& field, const QString& value) {
    if (value == field)
        return false;
    field = value;
    return true;
}

}  // namespace

// ---- CompanySupportScreen ----

CompanySupportScreen::CompanySupportScreen(QObject* parent)
    : CompanySupportScreen(support::makeService("SUPPORT"), {}, {}, parent) {}

CompanySupportScreen::CompanySupportScreen(std::shared_ptr<SupportService> service,
                                           QString companyId, QString companyName,
                                           QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_companyId(std::move(companyId)),
      m_companyName(std::move(companyName)) {
    makeCardModel();
}

// The model gets a function from row number to card rather than finished cards, so a card is built
// from m_requests when its row is asked for. The model is a child of the screen and is deleted
// with it, which keeps the captured this valid.
void CompanySupportScreen::makeCardModel() {
    m_cardModel = new RowListModel(
        [this](int row) { return card(m_requests.at(static_cast<size_t>(row))); }, this);
    // The keys are read from m_requests when the signal fires, so code that changes the requests
    // must finish doing so before it emits requestsChanged.
    connect(this, &CompanySupportScreen::requestsChanged, m_cardModel,
            [this] { m_cardModel->setRows(support::rowKeys(m_requests)); });
}

CompanySupportScreen::~CompanySupportScreen() = default;

void CompanySupportScreen::setCompanyId(const QString& id) {
    if (!assignChanged(m_companyId, id))
        return;
    emit inputsChanged();
    // A changed company watches its own requests.
    if (m_started) {
        // Without this reset start() would return at once. The old listener is removed as well, so
        // that it cannot deliver the former company's requests into the list.
        m_started = false;
        m_subscription.remove();
        m_requests.clear();
        start();
    }
}

void CompanySupportScreen::setCompanyName(const QString& name) {
    if (assignChanged(m_companyName, name))
        emit inputsChanged();
}

QString CompanySupportScreen::listState() const {
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    // m_first turns true with a delivered snapshot; it tells a company that has no requests from
    // one whose requests have not arrived yet.
    if (!m_first)
        return QStringLiteral("waiting");
    return m_requests.empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantList CompanySupportScreen::countCards() const {
    const support::Counts c = counts();
    return QVariantList{countCard("inbox", "Open", c.open),
                        countCard("sync", "In Progress", c.inProgress),
                        countCard("check_circle", "Resolved", c.resolved)};
}

// The status is read untrimmed. The "request" entry carries the fields a details screen needs, so
// opening a card takes no second read.
QVariantMap CompanySupportScreen::card(const support::Request& r) const {
    const std::string status = support::storedStatus(r.data, false);
    return QVariantMap{
        {"id", qs(r.id)},
        {"subject", support::textOr(r.data, rf::kSubject, support::kNoSubject)},
        {"message", qs(support::rawText(r.data, rf::kMessage))},
        {"statusText", support::statusLabel(status)},
        {"statusColor", support::statusColorRole(status)},
        {"dateText", support::dateText(r.data)},
        {"request", support::toViewFields(r.data)}};
}

QVariantMap CompanySupportScreen::texts() const {
    return QVariantMap{
        {"title", kTitle},
        {"headerTitle", support::kSupportTitle},
        {"headerText", "View your support requests and responses from OSTREL DEDIDO DORA."},
        {"newRequest", "New Request"},
        {"emptyTitle", "You have no support requests yet."},
        {"emptyText", "Tap New Request to contact OSTREL DEDIDO DORA."},
        {"viewConversation", "View conversation"}};
}

// Needs a service: start() and refresh() both test for one before this can run. The query asks for
// no order; the listener sorts what arrives.
cloud::Query CompanySupportScreen::query() const {
    return m_service->_requestsCollection().where(cloud::FieldPath(rf::kCompanyId),
                                                  cloud::Value(m_companyId.toStdString()));
}

// The requests already held are kept. listState() still reads "error", until the next snapshot
// clears the text.
void CompanySupportScreen::fail(std::exception_ptr error) {
    m_error = support::failureText(kLoadFailed, error);
    emit requestsChanged();
}

void CompanySupportScreen::start() {
    if (m_started)
        return;
    m_started = true;
    ++m_generation;
    // No task is started without a service. The message is set directly, in the same shape
    // failureText() gives: heading, empty line, reason.
    if (!m_service) {
        m_error = QString(kLoadFailed) + "\n\n" + noService();
        emit requestsChanged();
        return;
    }
    startCountedTask(this, m_running, watch(), "SUPPORT: ");
}

QCoro::Task<void> CompanySupportScreen::watch() {
    QPointer<CompanySupportScreen> self(this);
    std::shared_ptr<SupportService> service = m_service;
    // Remembers which start this run belongs to. If run 1 is still checking company A when the id
    // changes to B, start() raises m_generation to 2; run 1 then resumes, finds 1 against 2 and
    // leaves without subscribing.
    const int generation = m_generation;
    std::exception_ptr failure;
    try {
        // A member sees only the requests of the company in their own profile. Without a
        // company id there is nothing to check: the query then finds no request.
        if (!m_companyId.trimmed().isEmpty()) {
            // A refused check throws out of the co_await, so the subscription below is not reached
            // and the refusal ends in fail().
            auto checking = service->requireCompanyMember(m_companyId.toStdString());
            co_await std::move(checking);
        }
        // Restarted for other inputs meanwhile: that run watches.
        if (!self || self->m_generation != generation)
            co_return;
        // query() reads the company id again here. It is still the one that was checked, because a
        // change on a started screen would have raised the generation.
        self->m_subscription = self->query().addSnapshotListener(
            [self](const cloud::QuerySnapshot& snapshot) {
                if (!self)
                    return;
                // A snapshot holds the complete result, so the list is rebuilt rather than
                // patched. It is filled and sorted in a local vector first, and m_requests changes
                // in one step before the signal.
                std::vector<support::Request> requests;
                requests.reserve(snapshot.size());
                for (const auto& doc : snapshot.docs())
                    requests.push_back({doc.id(), doc.data()});
                support::sortNewestFirst(requests);
                self->m_requests = std::move(requests);
                self->m_first = true;
                self->m_error.clear();
                emit self->requestsChanged();
            },
            [self](const cloud::Exception& error) {
                if (!self)
                    return;
                log("SUPPORT: STREAM ERROR: [" + error.code() + "] " + error.message());
                self->fail(std::make_exception_ptr(error));
            });
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of a replaced run is not shown, since it concerns a company the screen has left.
    if (failure && self && self->m_generation == generation)
        self->fail(failure);
}

// Does nothing until the watch is active, so no read goes out before the membership check has
// passed.
void CompanySupportScreen::refresh() {
    if (!m_service || !m_subscription.active())
        return;
    // The query is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would live in the lambda object, which is gone once refresh() returns. The
    // result is discarded, as the list is filled by the listener alone.
    auto reading = [](cloud::Query query) -> QCoro::Task<void> {
        auto once = query.get();
        co_await std::move(once);
    };
    startCountedTask(this, m_running, reading(query()), "SUPPORT: REFRESH FAILED: ");
}

// ---- CreateSupportRequestScreen ----

CreateSupportRequestScreen::CreateSupportRequestScreen(QObject* parent)
    : CreateSupportRequestScreen(support::makeService("SUPPORT"), {}, {}, parent) {}

CreateSupportRequestScreen::CreateSupportRequestScreen(std::shared_ptr<SupportService> service,
                                                       QString companyId, QString companyName,
                                                       QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_companyId(std::move(companyId)),
      m_companyName(std::move(companyName)) {}

CreateSupportRequestScreen::~CreateSupportRequestScreen() = default;

void CreateSupportRequestScreen::setCompanyId(const QString& id) {
    if (assignChanged(m_companyId, id))
        emit inputsChanged();
}

void CreateSupportRequestScreen::setCompanyName(const QString& name) {
    if (assignChanged(m_companyName, name))
        emit inputsChanged();
}

void CreateSupportRequestScreen::setSubject(const QString& text) {
    if (assignChanged(m_subject, text))
        emit fieldsChanged();
}

void CreateSupportRequestScreen::setMessage(const QString& text) {
    if (assignChanged(m_message, text))
        emit fieldsChanged();
}

QString CreateSupportRequestScreen::submitLabel() const {
    return m_submitting ? QStringLiteral("Submitting...")
                        : QStringLiteral("Submit Support Request");
}

QVariantMap CreateSupportRequestScreen::texts() const {
    return QVariantMap{{"title", CompanySupportScreen::kTitle},
                       {"headerTitle", support::kSupportTitle},
                       {"subjectLabel", "Subject"},
                       {"subjectHint", "What do you need help with?"},
                       {"messageLabel", "Message"},
                       {"messageHint", "Describe your issue or request..."}};
}

// The checks run in order and stop at the first failure, so one message appears at a time.
// m_submitting is set after all of them, which leaves a rejected form free to be corrected and
// sent again.
void CreateSupportRequestScreen::_submitRequest() {
    if (m_submitting)
        return;
    // The trimmed copies are both tested and sent, so a subject of three spaces counts as empty.
    // The fields themselves stay as typed.
    const QString subject = m_subject.trimmed();
    const QString message = m_message.trimmed();
    auto& messages = TransientMessages::instance();
    if (subject.isEmpty()) {
        messages.show(kSubjectRequired);
        return;
    }
    if (message.isEmpty()) {
        messages.show(kMessageRequired);
        return;
    }
    if (m_companyId.trimmed().isEmpty()) {
        messages.show(kCompanyMissing);
        return;
    }
    // Set before the task starts, so a second tap returns at the top of this method. submit()
    // resets it on success and on failure.
    m_submitting = true;
    emit submittingChanged();
    startCountedTask(this, m_running, submit(subject.toStdString(), message.toStdString()),
                     "SUPPORT: SUBMIT FAILED: ");
}

QCoro::Task<void> CreateSupportRequestScreen::submit(std::string subject, std::string message) {
    QPointer<CreateSupportRequestScreen> self(this);
    std::shared_ptr<SupportService> service = m_service;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed write:
        // logged, shown, and the button released.
        if (!service)
            throw ServiceError(noService().toStdString());
        // The message goes before the subject here, the reverse of submit()'s own parameters. Both
        // are std::string, so the compiler would not notice a swap.
        auto creating = service->createSupportRequest(
            m_companyId.toStdString(), m_companyName.toStdString(), message, subject);
        co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the screen gone there is no state left to reset, and neither outcome is announced.
    if (!self)
        co_return;
    if (failure) {
        log("SUPPORT: SUBMIT FAILED: " + errorText(failure));
        TransientMessages::instance().show(QString(kSubmitFailed) + "\n" +
                                           qs(errorText(failure)));
    } else {
        // Just a successful submission empties the form; after a failure the typed text stays for
        // another try.
        self->m_subject.clear();
        self->m_message.clear();
        emit self->fieldsChanged();
        TransientMessages::instance().show(kSubmitted);
    }
    // Reset before submitted() is emitted, so a handler of that signal finds empty fields and a
    // screen that is no longer submitting.
    self->m_submitting = false;
    emit self->submittingChanged();
    if (!failure)
        emit self->submitted();
}

// ---- CompanySupportRequestDetailsScreen ----

CompanySupportRequestDetailsScreen::CompanySupportRequestDetailsScreen(QObject* parent)
    : CompanySupportRequestDetailsScreen(support::makeService("SUPPORT"), {}, {}, parent) {}

// The base keeps the log tag and the heading as plain pointers without copying the text, so both
// must outlive the screen, as string literals do.
CompanySupportRequestDetailsScreen::CompanySupportRequestDetailsScreen(
    std::shared_ptr<SupportService> service, QString requestId, cloud::Map request,
    QObject* parent)
    : SupportRequestConversation(std::move(service), std::move(requestId), std::move(request),
                                 "SUPPORT", kLoadFailed, parent) {}

CompanySupportRequestDetailsScreen::~CompanySupportRequestDetailsScreen() = default;

QString CompanySupportRequestDetailsScreen::subject() const {
    return support::textOr(m_request, rf::kSubject, support::kNoSubject);
}

// A stored "in_progress" reads "Status: In Progress"; a request without a status reads "Status:
// Open".
QString CompanySupportRequestDetailsScreen::statusLine() const {
    return QStringLiteral("Status: ") + support::statusLabel(support::storedStatus(m_request, false));
}

QString CompanySupportRequestDetailsScreen::message() const {
    return qs(support::rawText(m_request, rf::kMessage));
}

// Called by the base's replies() for each stored reply. A reply without a sender name is shown
// under the platform's name, and one without a message gets an empty text.
QVariantMap CompanySupportRequestDetailsScreen::replyFields(const cloud::Map& reply) const {
    return QVariantMap{
        {"senderName", support::textOr(reply, mf::kSenderName, support::kPlatformName)},
        {"message", qs(support::rawText(reply, mf::kMessage))}};
}

QVariantMap CompanySupportRequestDetailsScreen::texts() const {
    return QVariantMap{{"title", "Support Conversation"},
                       {"yourMessage", "Your message"},
                       {"responseHeading", "OSTREL DEDIDO DORA Response"},
                       {"noReplies", "OSTREL DEDIDO DORA has not replied yet."}};
}

}  // namespace ostrel
