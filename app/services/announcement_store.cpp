/*
 * Builds the Firestore references for platform notices, checks and formats their texts and times,
 * and writes them. The writers share one path: input is checked first and throws
 * std::invalid_argument on bad text, then requirePlatformOwner reads the account's owner document,
 * and only then is a field map sent to the store. Bad text therefore costs no store read. No state
 * is kept between calls; the database handle and account id come in with each call.
 */
#include "services/announcement_store.h"

#include <stdexcept>

#include <cloud/exception.h>

#include "models/account_documents.h"

namespace ostrel::docs {

cloud::CollectionReference platformAnnouncements(const cloud::Firestore& db) {
    return db.collection(kPlatformAnnouncements);
}

cloud::DocumentReference platformAnnouncement(const cloud::Firestore& db, const std::string& id) {
    return platformAnnouncements(db).doc(checkedId("announcement", id));
}

cloud::DocumentReference platformSettings(const cloud::Firestore& db) {
    return db.collection(kPlatformSettings).doc(kPlatformSettingsGeneral);
}

cloud::DocumentReference platformMaintenance(const cloud::Firestore& db) {
    return db.collection(kPlatformMaintenance).doc(kPlatformMaintenanceStatus);
}

}  // namespace ostrel::docs

namespace ostrel::announcements {
namespace {

namespace af = docs::announcementField;

// Trims as well as converts, so stored texts match what the length checks measured: "  Hello " is
// checked and saved as "Hello".
std::string utf8(const QString& text) {
    return text.trimmed().toStdString();
}

// Turns a check's result into an exception: an empty string means accepted, anything else becomes
// the message of the std::invalid_argument.
void require(const QString& error) {
    if (!error.isEmpty())
        throw std::invalid_argument(error.toStdString());
}

// Statuses arrive as free strings, so this comparison is what keeps other values out of the stored
// documents. It is exact: "Draft" is refused.
bool knownStatus(const std::string& status) {
    return status == docs::announcementStatus::kDraft ||
           status == docs::announcementStatus::kPublished;
}

// Takes the reference by value so that it lives in the coroutine frame while the read is pending;
// callers may pass a temporary.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

}  // namespace

// Length is QString::size(), which counts UTF-16 units, so a character outside the basic plane,
// such as most emoji, counts as two. Exactly 100 units pass and 101 fail; spaces at the ends do
// not count.
QString titleError(const QString& title) {
    const QString t = title.trimmed();
    if (t.isEmpty())
        return kTitleRequired;
    if (t.size() > kTitleMaxLength)
        return kTitleTooLong;
    return {};
}

QString messageError(const QString& message) {
    const QString m = message.trimmed();
    if (m.isEmpty())
        return kMessageRequired;
    if (m.size() > kMessageMaxLength)
        return kMessageTooLong;
    return {};
}

// A blank message passes while the notice is disabled, but the length limit holds in both states,
// so an overlong text is refused even when switching maintenance off.
QString maintenanceError(bool enabled, const QString& message) {
    const QString m = message.trimmed();
    if (enabled && m.isEmpty())
        return kMaintenanceMessageRequired;
    if (m.size() > kMaintenanceMessageMaxLength)
        return kMaintenanceMessageTooLong;
    return {};
}

// The store counts microseconds and QDateTime milliseconds, so the division drops the remainder:
// 1,500,999 becomes 1,500 ms. A time that goes through here and back through timestampOf keeps
// only whole milliseconds.
QDateTime localTime(cloud::Timestamp timestamp) {
    return QDateTime::fromMSecsSinceEpoch(timestamp.micros / 1000).toLocalTime();
}

cloud::Timestamp timestampOf(const QDateTime& time) {
    return cloud::Timestamp::fromMillisecondsSinceEpoch(time.toMSecsSinceEpoch());
}

// Day and month go in as plain numbers, so 3 July gives 3/7 where paddedDate gives 03/07. A value
// that is not a timestamp, such as the publishedAt of a draft, takes the fallback text.
QString cardTime(const cloud::Value& value) {
    if (!value.isTimestamp())
        return QStringLiteral("Date pending");
    const QDateTime t = localTime(value.asTimestamp());
    return QStringLiteral("%1/%2/%3 %4")
        .arg(t.date().day())
        .arg(t.date().month())
        .arg(t.date().year())
        .arg(t.toString(QStringLiteral("HH:mm")));
}

QString paddedDate(const QDateTime& local) {
    return local.toString(QStringLiteral("dd/MM/yyyy"));
}

QString paddedDateAtTime(const QDateTime& local) {
    return local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") +
           local.toString(QStringLiteral("HH:mm"));
}

// Returns normally only for an owner; a refusal is an exception, so a writer that awaits this
// cannot go on to its write by ignoring a result. A blank uid is refused before any document path
// is built from it.
QCoro::Task<void> requirePlatformOwner(cloud::Firestore db, std::string uid) {
    if (uid.empty())
        throw cloud::Exception("permission-denied", kNotPlatformOwner);
    auto reading = readDocument(docs::platformOwner(db, uid));
    const cloud::DocumentSnapshot owner = co_await reading;
    // A missing document and one without the owner role give the same error, so the caller cannot
    // tell them apart.
    if (!owner.exists() || !docs::isPlatformOwner(owner.data()))
        throw cloud::Exception("permission-denied", kNotPlatformOwner);
}

QCoro::Task<std::string> createAnnouncement(cloud::Firestore db, std::string uid,
                                            AnnouncementDraft draft) {
    require(titleError(draft.title));
    require(messageError(draft.message));
    if (!knownStatus(draft.status))
        throw std::invalid_argument("Unknown announcement status \"" + draft.status + "\".");
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    // Decides publishedAt below: a new published announcement gets the server's time, while a
    // draft gets an empty value that cardTime shows as pending.
    const bool published = draft.status == docs::announcementStatus::kPublished;
    cloud::Map data{
        {af::kTitle, utf8(draft.title)},
        {af::kMessage, utf8(draft.message)},
        {af::kStatus, draft.status},
        {af::kCreatedAt, cloud::Value::serverTimestamp()},
        {af::kUpdatedAt, cloud::Value::serverTimestamp()},
        {af::kPublishedAt, published ? cloud::Value::serverTimestamp() : cloud::Value()},
        {af::kCreatedBy, uid},
        {af::kUpdatedBy, uid},
    };
    auto adding = docs::platformAnnouncements(db).add(std::move(data));
    const cloud::DocumentReference added = co_await adding;
    co_return added.id();
}

QCoro::Task<void> editAnnouncement(cloud::Firestore db, std::string uid, std::string id,
                                   QString title, QString message) {
    require(titleError(title));
    require(messageError(message));
    // Building the reference also checks the id, so a malformed one fails before the rights are
    // read.
    const cloud::DocumentReference ref = docs::platformAnnouncement(db, id);
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    cloud::Map data{
        {af::kTitle, utf8(title)},
        {af::kMessage, utf8(message)},
        {af::kUpdatedAt, cloud::Value::serverTimestamp()},
        {af::kUpdatedBy, uid},
    };
    // update() changes just the listed fields and fails if the document no longer exists, so
    // editing a deleted announcement does not bring it back.
    auto updating = ref.update(std::move(data));
    co_await updating;
}

QCoro::Task<void> changeAnnouncementStatus(cloud::Firestore db, std::string uid, std::string id,
                                           std::string status) {
    if (!knownStatus(status))
        throw std::invalid_argument("Unknown announcement status \"" + status + "\".");
    const cloud::DocumentReference ref = docs::platformAnnouncement(db, id);
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    const bool published = status == docs::announcementStatus::kPublished;
    // publishedAt is rewritten on every status change: going back to draft empties it, and
    // publishing again, even from published, stamps a new time.
    cloud::Map data{
        {af::kStatus, status},
        {af::kUpdatedAt, cloud::Value::serverTimestamp()},
        {af::kUpdatedBy, uid},
        {af::kPublishedAt, published ? cloud::Value::serverTimestamp() : cloud::Value()},
    };
    auto updating = ref.update(std::move(data));
    co_await updating;
}

QCoro::Task<void> deleteAnnouncement(cloud::Firestore db, std::string uid, std::string id) {
    const cloud::DocumentReference ref = docs::platformAnnouncement(db, id);
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    auto removing = ref.remove();
    co_await removing;
}

// The platform name is the one required value. The other fields may be blank and are then stored
// as empty strings, replacing what was there.
QCoro::Task<void> savePlatformSettings(cloud::Firestore db, std::string uid,
                                       PlatformSettingsValues v) {
    if (v.platformName.trimmed().isEmpty())
        throw std::invalid_argument(kPlatformNameRequired);
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    namespace f = docs::platformSettingsField;
    cloud::Map data{
        {f::kPlatformName, utf8(v.platformName)},
        {f::kLogoUrl, utf8(v.logoUrl)},
        {f::kContactEmail, utf8(v.contactEmail)},
        {f::kContactPhone, utf8(v.contactPhone)},
        {f::kSupportEmail, utf8(v.supportEmail)},
        {f::kSupportPhone, utf8(v.supportPhone)},
        {f::kWhatsappNumber, utf8(v.whatsappNumber)},
        {f::kUpdatedAt, cloud::Value::serverTimestamp()},
        {f::kUpdatedBy, uid},
    };
    // A merging set creates the document on the first save and leaves fields outside this map
    // untouched; update() would fail while the document does not exist.
    auto writing = docs::platformSettings(db).set(std::move(data), cloud::SetOptions::Merge());
    co_await writing;
}

QCoro::Task<void> saveMaintenance(cloud::Firestore db, std::string uid, MaintenanceValues v) {
    require(maintenanceError(v.enabled, v.message));
    auto checking = requirePlatformOwner(db, uid);
    co_await checking;
    namespace f = docs::maintenanceField;
    cloud::Map data{
        {f::kEnabled, v.enabled},
        {f::kMessage, utf8(v.message)},
        {f::kUpdatedAt, cloud::Value::serverTimestamp()},
        {f::kUpdatedBy, uid},
        // A cleared time must disappear from the stored notice, not stay from the last save.
        {f::kExpectedReturnAt, v.expectedReturn ? cloud::Value(timestampOf(*v.expectedReturn))
                                                : cloud::Value::deleteField()},
    };
    // The merge is also what lets the deleteField() marker work: Firestore accepts it in a set
    // only when merging.
    auto writing = docs::platformMaintenance(db).set(std::move(data), cloud::SetOptions::Merge());
    co_await writing;
}

}  // namespace ostrel::announcements
