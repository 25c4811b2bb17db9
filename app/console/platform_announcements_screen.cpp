/*
 * Shows a live announcement list and turns dialog and card actions into stored changes. A snapshot
 * listener fills m_docs, and the card model builds its rows from that vector by index, so the two
 * must stay in step. The write coroutines never touch m_docs; their results reach the page through
 * the listener. Create, edit, status and delete actions are ignored while m_busy is set, and each
 * write clears that flag after showing its result message. Create and edit share one dialog state,
 * while deletion waits in m_deleting until it is confirmed or cancelled.
 */
#include "platform_announcements_screen.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <string>

#include <cloud/exception.h>

#include "models/field_rules.h"
#include "services/announcement_store.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/screen_support.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace af = docs::announcementField;
// Stored status values; the class's own kPublished is a message text.
constexpr const char* kDraftStatus = docs::announcementStatus::kDraft;
constexpr const char* kPublishedStatus = docs::announcementStatus::kPublished;

// A value of another type reads as empty text, so a malformed field cannot throw from asString()
// while a card is being built.
QString textOf(const cloud::Map& data, const char* field) {
    const cloud::Value& v = data.get(field);
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

QString failureText(const char* prefix, std::exception_ptr error) {
    return QString::fromUtf8(prefix) + QString::fromStdString(errorText(error));
}

// Each announcement's id and a stamp of its stored fields.
std::vector<RowListModel::Key> rowKeys(const std::vector<cloud::DocumentSnapshot>& docs) {
    // Keys keep the order of the documents: key i must describe m_docs[i], because the card
    // builder is given only a row number.
    std::vector<RowListModel::Key> keys;
    keys.reserve(docs.size());
    for (const cloud::DocumentSnapshot& doc : docs) {
        size_t stamp = 0;
        try {
            // Hashing the text form of the whole map makes an edit to any field alter the stamp
            // while the id stays the same, which marks that one row as changed.
            stamp = std::hash<std::string>{}(fields::textForm(cloud::Value(doc.data())));
        } catch (const std::exception&) {
            stamp = keys.size();  // a field with no text form; the card still shows the rest
        }
        keys.push_back({doc.id(), stamp});
    }
    return keys;
}

}  // namespace

PlatformOwnerAnnouncementsScreen::PlatformOwnerAnnouncementsScreen(QObject* parent)
    : PlatformOwnerAnnouncementsScreen(makeScreenDatabaseService("PLATFORM ANNOUNCEMENTS"),
                                       parent) {}

PlatformOwnerAnnouncementsScreen::PlatformOwnerAnnouncementsScreen(
    std::shared_ptr<DatabaseService> service, QObject* parent)
    : QObject(parent), _databaseService(std::move(service)) {
    // The model must exist before listen(), whose snapshot handler calls setRows() on it. Cards
    // are built on demand from m_docs, and at() throws if a row is outside the current list. The
    // screen is the model's QObject parent and so owns it.
    m_cardModel = new RowListModel(
        [this](int row) { return _cardOf(m_docs.at(static_cast<size_t>(row))); }, this);
    listen();
}

PlatformOwnerAnnouncementsScreen::~PlatformOwnerAnnouncementsScreen() = default;

void PlatformOwnerAnnouncementsScreen::listen() {
    // No signal is needed here: this runs from the constructor, before anything can have
    // connected, and the first property read already sees the error state.
    if (!_databaseService) {
        m_listState = QStringLiteral("error");
        m_loadError = QStringLiteral("No backend is available.");
        return;
    }
    const cloud::Query query = docs::platformAnnouncements(_databaseService->db())
                                   .orderBy(cloud::FieldPath(af::kCreatedAt), true);
    // The handlers hold a QPointer instead of a bare this, since it turns null when the screen is
    // destroyed and a late callback then returns without touching members.
    QPointer<PlatformOwnerAnnouncementsScreen> self(this);
    m_listener = query.addSnapshotListener(
        [self](const cloud::QuerySnapshot& snapshot) {
            if (!self)
                return;
            // m_docs has to be replaced before setRows(), because cards built in response read the
            // new documents by row. The state and the cleared error are set before the signal, so
            // bindings that reread on listChanged see one consistent result.
            self->m_docs = snapshot.docs();
            self->m_cardModel->setRows(rowKeys(self->m_docs));
            self->m_listState = self->m_docs.empty() ? QStringLiteral("empty")
                                                     : QStringLiteral("list");
            self->m_loadError.clear();
            emit self->listChanged();
        },
        [self](const cloud::Exception& error) {
            if (!self)
                return;
            // Only the state and the text change on an error. The documents of the last snapshot
            // stay, so heading() still counts them.
            self->m_listState = QStringLiteral("error");
            self->m_loadError = QString::fromStdString(error.message());
            emit self->listChanged();
        });
}

QString PlatformOwnerAnnouncementsScreen::heading() const {
    return QString::number(m_docs.size()) + QStringLiteral(" announcement(s)");
}

QVariantMap PlatformOwnerAnnouncementsScreen::_cardOf(const cloud::DocumentSnapshot& doc) {
    const cloud::Map& data = doc.data();
    QString status = textOf(data, af::kStatus);
    // A missing or non-text status counts as a draft. Any other value that is not exactly the
    // published one also shows as DRAFT: a stored "archived" would give the label DRAFT, the
    // action "Publish", the published value as nextStatus and an empty publishedLine.
    if (status.isEmpty())
        status = kDraftStatus;
    const bool published = status == QLatin1String(kPublishedStatus);
    const QString title = textOf(data, af::kTitle);
    return {
        {"id", QString::fromStdString(doc.id())},
        {"title", title.isEmpty() ? QStringLiteral("Untitled") : title},
        {"message", textOf(data, af::kMessage)},
        {"published", published},
        {"statusLabel", published ? QStringLiteral("PUBLISHED") : QStringLiteral("DRAFT")},
        {"createdLine", QStringLiteral("Created: ") +
                            announcements::cardTime(data.get(af::kCreatedAt))},
        {"publishedLine", published ? QStringLiteral("Published: ") +
                                          announcements::cardTime(data.get(af::kPublishedAt))
                                    : QString()},
        {"statusAction", published ? QStringLiteral("Unpublish") : QStringLiteral("Publish")},
        {"nextStatus", published ? QString(kDraftStatus) : QString(kPublishedStatus)},
    };
}

QVariantMap PlatformOwnerAnnouncementsScreen::dialog() const {
    return {
        {"open", m_dialog.open},
        {"editing", m_dialog.editing},
        {"heading", m_dialog.editing ? QStringLiteral("Edit Announcement")
                                     : QStringLiteral("Create Announcement")},
        {"title", m_dialog.title},
        {"message", m_dialog.message},
        {"status", m_dialog.status},
        {"titleError", m_dialog.titleError},
        {"messageError", m_dialog.messageError},
    };
}

std::optional<cloud::User> PlatformOwnerAnnouncementsScreen::currentUser() const {
    if (!_databaseService)
        return std::nullopt;
    return _databaseService->auth().currentUser();
}

void PlatformOwnerAnnouncementsScreen::setBusy(bool busy) {
    // The signal goes out only on a real change, so repeated calls with the same value do not wake
    // the bindings.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void PlatformOwnerAnnouncementsScreen::startTask(QCoro::Task<void> task) {
    // m_running is the counter that runningTasks() reports.
    startCountedTask(this, m_running, std::move(task), "PLATFORM ANNOUNCEMENTS: ");
}

void PlatformOwnerAnnouncementsScreen::_showAnnouncementDialog(QString title, QString message,
                                                               QString status, bool isEditing) {
    // Sets every dialog field except the id, which the caller must set beforehand. Errors left
    // from an earlier attempt are cleared so that the dialog opens clean.
    m_dialog.open = true;
    m_dialog.editing = isEditing;
    m_dialog.title = std::move(title);
    m_dialog.message = std::move(message);
    m_dialog.status = std::move(status);
    m_dialog.titleError.clear();
    m_dialog.messageError.clear();
    emit dialogChanged();
}

void PlatformOwnerAnnouncementsScreen::_createAnnouncement() {
    if (m_busy || m_dialog.open)
        return;
    // An empty id goes with create mode. The call below relies on its default arguments: empty
    // texts, draft status and isEditing false.
    m_dialog.id.clear();
    _showAnnouncementDialog();
}

void PlatformOwnerAnnouncementsScreen::_editAnnouncement(const QString& id) {
    if (m_busy || m_dialog.open)
        return;
    // The texts come from the latest snapshot held in memory, not from a new read. If the id is no
    // longer in the list, the loop ends and no dialog opens.
    for (const cloud::DocumentSnapshot& doc : m_docs) {
        if (doc.id() != id.toStdString())
            continue;
        QString status = textOf(doc.data(), af::kStatus);
        m_dialog.id = doc.id();
        _showAnnouncementDialog(textOf(doc.data(), af::kTitle), textOf(doc.data(), af::kMessage),
                                status.isEmpty() ? QString(kDraftStatus) : status, true);
        return;
    }
}

bool PlatformOwnerAnnouncementsScreen::submitDialog(const QString& title, const QString& message,
                                                    const QString& status) {
    if (!m_dialog.open)
        return false;
    // The typed texts are stored before the checks, so a rejected submission shows them again
    // beside the error messages. Both fields are checked each time, and both errors can appear
    // together.
    m_dialog.title = title;
    m_dialog.message = message;
    m_dialog.titleError = announcements::titleError(title);
    m_dialog.messageError = announcements::messageError(message);
    if (!m_dialog.titleError.isEmpty() || !m_dialog.messageError.isEmpty()) {
        emit dialogChanged();
        return false;
    }
    // These values are copied out because the reset below wipes m_dialog. When creating, an empty
    // status falls back to the dialog's own: "" gives "draft", while "published" stays
    // "published". When editing, the chosen status is not passed on, as _writeEdit() takes only
    // texts.
    const bool editing = m_dialog.editing;
    const std::string id = m_dialog.id;
    const std::string chosen =
        editing || status.isEmpty() ? m_dialog.status.toStdString() : status.toStdString();
    m_dialog = Dialog{};
    emit dialogChanged();
    // The dialog is already closed here, so the result is true even when nobody is signed in; the
    // message is then the only outcome. This check also lets the write coroutines dereference
    // currentUser().
    if (!currentUser()) {
        TransientMessages::instance().show(kSignInAgain);
        return true;
    }
    if (editing)
        startTask(_writeEdit(id, title.trimmed(), message.trimmed()));
    else
        startTask(_writeNew(title.trimmed(), message.trimmed(), chosen));
    return true;
}

void PlatformOwnerAnnouncementsScreen::cancelDialog() {
    if (!m_dialog.open)
        return;
    m_dialog = Dialog{};
    emit dialogChanged();
}

void PlatformOwnerAnnouncementsScreen::_changeStatus(const QString& id, const QString& status) {
    // There is no confirmation step, and the given status is passed on as it is. Presses during a
    // running write are dropped.
    if (m_busy)
        return;
    if (!currentUser()) {
        TransientMessages::instance().show(kSignInAgain);
        return;
    }
    startTask(_writeStatus(id.toStdString(), status.toStdString()));
}

void PlatformOwnerAnnouncementsScreen::_deleteAnnouncement(const QString& id) {
    if (m_busy)
        return;
    // Only remembers the id, which opens the confirmation through deleteConfirmationOpen().
    // Nothing is removed until confirmDelete().
    m_deleting = id.toStdString();
    emit deleteChanged();
}

void PlatformOwnerAnnouncementsScreen::confirmDelete() {
    if (!m_deleting)
        return;
    // The id is copied before the reset that closes the confirmation. With m_deleting empty, a
    // second confirm returns early and cannot start another deletion.
    const std::string id = *m_deleting;
    m_deleting.reset();
    emit deleteChanged();
    startTask(_writeDelete(id));
}

void PlatformOwnerAnnouncementsScreen::cancelDelete() {
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deleteChanged();
}

// Each write runs with the busy flag on, goes on when the page is closed, and reports only
// while the page is open.
QCoro::Task<void> PlatformOwnerAnnouncementsScreen::_writeNew(QString title, QString message,
                                                              std::string status) {
    // Members may be gone once the await resumes, so self detects a destroyed screen and the local
    // shared_ptr keeps the service alive until the write ends. The parameters are taken by value
    // for the same reason: they live in the coroutine frame.
    QPointer<PlatformOwnerAnnouncementsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    // Requires a signed-in user, which submitDialog() has checked. A QCoro task runs at once up to
    // its first suspension, so the busy flag is set before startTask() is even called.
    const std::string uid = currentUser()->uid();
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto writing = announcements::createAnnouncement(
            service->db(), uid, announcements::AnnouncementDraft{title, message, status});
        co_await writing;
    } catch (...) {
        // The exception is kept instead of handled here, so that success and failure both pass the
        // same self check before anything is reported.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    TransientMessages::instance().show(failure ? failureText(kCreateFailed, failure)
                                       : status == kPublishedStatus ? QString(kPublishedCreated)
                                                              : QString(kDraftCreated));
    setBusy(false);
}

QCoro::Task<void> PlatformOwnerAnnouncementsScreen::_writeEdit(std::string id, QString title,
                                                               QString message) {
    QPointer<PlatformOwnerAnnouncementsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    // Relies on the sign-in check in submitDialog(), since an empty optional must not be
    // dereferenced.
    const std::string uid = currentUser()->uid();
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto writing = announcements::editAnnouncement(service->db(), uid, id, title, message);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    TransientMessages::instance().show(failure ? failureText(kUpdateFailed, failure)
                                               : QString(kUpdated));
    setBusy(false);
}

QCoro::Task<void> PlatformOwnerAnnouncementsScreen::_writeStatus(std::string id,
                                                                 std::string status) {
    QPointer<PlatformOwnerAnnouncementsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    const std::string uid = currentUser()->uid();
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto writing = announcements::changeAnnouncementStatus(service->db(), uid, id, status);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The success text follows the status just written: the published value reports publishing,
    // anything else reports unpublishing.
    TransientMessages::instance().show(failure ? failureText(kStatusFailed, failure)
                                       : status == kPublishedStatus ? QString(kPublished)
                                                              : QString(kUnpublished));
    setBusy(false);
}

QCoro::Task<void> PlatformOwnerAnnouncementsScreen::_writeDelete(std::string id) {
    QPointer<PlatformOwnerAnnouncementsScreen> self(this);
    std::shared_ptr<DatabaseService> service = _databaseService;
    // confirmDelete() does not check for a signed-in user, so the optional is kept and an empty
    // uid is passed when there is none.
    const std::optional<cloud::User> user = currentUser();
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto writing = announcements::deleteAnnouncement(service->db(), user ? user->uid() : "", id);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    TransientMessages::instance().show(failure ? failureText(kDeleteFailed, failure)
                                               : QString(kDeleted));
    setBusy(false);
}

}  // namespace ostrel
