/*
 * Feeds the two home-page notice panels from live database listeners. Each constructor registers
 * one listener; every snapshot goes through a static function (_rowsOf or _noticeOf) that turns
 * raw documents into display-ready values, and changed() tells the bindings to read them again. A
 * listener error empties the panel, and so hides it, instead of reporting anything. Without a
 * database service no listener is registered and the panel stays hidden.
 */
#include "announcement_panels.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

#include <cloud/exception.h>

#include "services/announcement_store.h"
#include "services/database/database_service.h"
#include "ui/screen_support.h"

namespace ostrel {
namespace {

// A field holding anything but a string reads as "", so a wrongly typed document still gives a
// usable row.
QString textOf(const cloud::Map& data, const char* field) {
    const cloud::Value& v = data.get(field);
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

}  // namespace

GlobalAnnouncementsPanel::GlobalAnnouncementsPanel(QObject* parent)
    : GlobalAnnouncementsPanel(makeScreenDatabaseService("ANNOUNCEMENTS PANEL"), parent) {}

GlobalAnnouncementsPanel::GlobalAnnouncementsPanel(std::shared_ptr<DatabaseService> service,
                                                   QObject* parent)
    : QObject(parent), _databaseService(std::move(service)) {
    if (!_databaseService)
        return;
    const cloud::Query query =
        docs::platformAnnouncements(_databaseService->db())
            .where(cloud::FieldPath(docs::announcementField::kStatus),
                   cloud::Value(std::string(docs::announcementStatus::kPublished)));
    // The callbacks capture a QPointer, not `this`: it turns null when the panel is destroyed, so
    // a late snapshot is dropped instead of touching freed memory.
    QPointer<GlobalAnnouncementsPanel> self(this);
    m_listener = query.addSnapshotListener(
        [self](const cloud::QuerySnapshot& snapshot) {
            if (!self)
                return;
            self->m_rows = _rowsOf(snapshot.docs());
            emit self->changed();
        },
        [self](const cloud::Exception&) {
            // A failing query hides the panel; companies get no message about it.
            if (!self || self->m_rows.isEmpty())
                return;
            self->m_rows.clear();
            emit self->changed();
        });
}

GlobalAnnouncementsPanel::~GlobalAnnouncementsPanel() = default;

QVariantList GlobalAnnouncementsPanel::_rowsOf(const std::vector<cloud::DocumentSnapshot>& docs) {
    namespace af = docs::announcementField;
    // Sorts pointers into `docs` to avoid moving whole snapshots; they stay valid because `docs`
    // outlives this call.
    std::vector<const cloud::DocumentSnapshot*> sorted;
    for (const cloud::DocumentSnapshot& doc : docs)
        sorted.push_back(&doc);
    // Publication times 10, none, 30 come out as 30, 10, none. The sort is stable, so documents
    // that compare equal, such as two without a time, keep the order the query gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        const cloud::Value& ta = a->data().get(af::kPublishedAt);
        const cloud::Value& tb = b->data().get(af::kPublishedAt);
        if (ta.isTimestamp() != tb.isTimestamp())
            return ta.isTimestamp();
        // Must stay a strict comparison: equal times have to give false both ways, or the sort's
        // ordering requirement is broken.
        return ta.isTimestamp() && ta.asTimestamp() > tb.asTimestamp();
    });
    QVariantList rows;
    for (const cloud::DocumentSnapshot* doc : sorted) {
        // Checked after sorting, so with seven documents the two that sort last are left out.
        if (rows.size() == kShownCount)
            break;
        const cloud::Value& published = doc->data().get(af::kPublishedAt);
        rows.append(QVariantMap{
            {"id", QString::fromStdString(doc->id())},
            {"title", textOf(doc->data(), af::kTitle)},
            {"message", textOf(doc->data(), af::kMessage)},
            {"publishedLine",
             published.isTimestamp()
                 ? QStringLiteral("Published: ") +
                       announcements::paddedDate(announcements::localTime(published.asTimestamp()))
                 : QString()},
        });
    }
    return rows;
}

MaintenanceNoticePanel::MaintenanceNoticePanel(QObject* parent)
    : MaintenanceNoticePanel(makeScreenDatabaseService("MAINTENANCE PANEL"), parent) {}

MaintenanceNoticePanel::MaintenanceNoticePanel(std::shared_ptr<DatabaseService> service,
                                               QObject* parent)
    : QObject(parent), _databaseService(std::move(service)) {
    if (!_databaseService)
        return;
    QPointer<MaintenanceNoticePanel> self(this);
    m_listener = docs::platformMaintenance(_databaseService->db())
                     .addSnapshotListener(
                         [self](const cloud::DocumentSnapshot& doc) {
                             if (self)
                                 self->setNotice(_noticeOf(doc));
                         },
                         [self](const cloud::Exception&) {
                             if (self)
                                 self->setNotice(std::nullopt);
                         });
}

MaintenanceNoticePanel::~MaintenanceNoticePanel() = default;

QString MaintenanceNoticePanel::returnLine() const {
    if (!m_notice || m_notice->returnText.isEmpty())
        return {};
    return QStringLiteral("Expected return: ") + m_notice->returnText;
}

// Every check that fails yields nullopt, which shown() reports as hidden. Only the message is
// essential; a missing return time still gives a notice.
std::optional<MaintenanceNotice> MaintenanceNoticePanel::_noticeOf(
    const cloud::DocumentSnapshot& doc) {
    namespace mf = docs::maintenanceField;
    if (!doc.exists() || doc.data().empty())
        return std::nullopt;
    // Only a stored boolean true turns the notice on; the text "true" or the number 1 does not.
    const cloud::Value& enabled = doc.data().get(mf::kEnabled);
    if (!enabled.isBool() || !enabled.asBool())
        return std::nullopt;
    MaintenanceNotice notice;
    // Trimmed before the test, so a message of blanks alone counts as none.
    notice.message = textOf(doc.data(), mf::kMessage).trimmed();
    if (notice.message.isEmpty())
        return std::nullopt;
    const cloud::Value& back = doc.data().get(mf::kExpectedReturnAt);
    if (back.isTimestamp())
        notice.returnText = announcements::paddedDateAtTime(announcements::localTime(back.asTimestamp()));
    return notice;
}

// Compares before the move overwrites m_notice, and emits only when the visible content differs.
// Dereferencing m_notice is valid there because the first test already requires both sides to be
// set or both empty.
void MaintenanceNoticePanel::setNotice(std::optional<MaintenanceNotice> notice) {
    const bool same = notice.has_value() == m_notice.has_value() &&
                      (!notice || (notice->message == m_notice->message &&
                                   notice->returnText == m_notice->returnText));
    m_notice = std::move(notice);
    if (!same)
        emit changed();
}

}  // namespace ostrel
