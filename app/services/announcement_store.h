#pragma once

// The platform-wide notices: announcements (platformAnnouncements), the platform's identity
// (platformSettings/general) and the maintenance notice (platformMaintenance/status). Names,
// the text rules, and the writes, each of which first checks that the signed-in account is a
// platform owner: companies only ever read these documents.

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

#include <cloud/auth.h>
#include <cloud/firestore.h>
#include <cloud/value.h>
#include <qcoro/qcorotask.h>

namespace ostrel::docs {

inline constexpr const char* kPlatformAnnouncements = "platformAnnouncements";
inline constexpr const char* kPlatformSettings = "platformSettings";
inline constexpr const char* kPlatformSettingsGeneral = "general";
inline constexpr const char* kPlatformMaintenance = "platformMaintenance";
inline constexpr const char* kPlatformMaintenanceStatus = "status";

// platformAnnouncements/{id}
namespace announcementField {
inline constexpr const char* kTitle = "title";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kUpdatedAt = "updatedAt";
inline constexpr const char* kPublishedAt = "publishedAt";
inline constexpr const char* kCreatedBy = "createdBy";
inline constexpr const char* kUpdatedBy = "updatedBy";
}  // namespace announcementField

// `AnnouncementStatus`
namespace announcementStatus {
inline constexpr const char* kDraft = "draft";
inline constexpr const char* kPublished = "published";
}  // namespace announcementStatus

// platformSettings/general
namespace platformSettingsField {
inline constexpr const char* kPlatformName = "platformName";
inline constexpr const char* kLogoUrl = "logoUrl";
inline constexpr const char* kContactEmail = "contactEmail";
inline constexpr const char* kContactPhone = "contactPhone";
inline constexpr const char* kSupportEmail = "supportEmail";
inline constexpr const char* kSupportPhone = "supportPhone";
inline constexpr const char* kWhatsappNumber = "whatsappNumber";
inline constexpr const char* kUpdatedAt = "updatedAt";
inline constexpr const char* kUpdatedBy = "updatedBy";
}  // namespace platformSettingsField

// platformMaintenance/status
namespace maintenanceField {
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kExpectedReturnAt = "expectedReturnAt";
inline constexpr const char* kUpdatedAt = "updatedAt";
inline constexpr const char* kUpdatedBy = "updatedBy";
}  // namespace maintenanceField

cloud::CollectionReference platformAnnouncements(const cloud::Firestore& db);
// Checks the id as one path segment (ids come from stored data and the view).
cloud::DocumentReference platformAnnouncement(const cloud::Firestore& db, const std::string& id);
cloud::DocumentReference platformSettings(const cloud::Firestore& db);
cloud::DocumentReference platformMaintenance(const cloud::Firestore& db);

}  // namespace ostrel::docs

namespace ostrel::announcements {

inline constexpr int kTitleMaxLength = 100;
inline constexpr int kMessageMaxLength = 3000;
inline constexpr int kMaintenanceMessageMaxLength = 500;

inline constexpr const char* kTitleRequired = "Please enter an announcement title.";
inline constexpr const char* kMessageRequired = "Please enter an announcement message.";
inline constexpr const char* kTitleTooLong = "The title may have at most 100 characters.";
inline constexpr const char* kMessageTooLong = "The message may have at most 3000 characters.";
inline constexpr const char* kMaintenanceMessageRequired =
    "Enter a maintenance message before enabling maintenance.";
inline constexpr const char* kMaintenanceMessageTooLong =
    "The maintenance message may have at most 500 characters.";
inline constexpr const char* kNotPlatformOwner = "Only a platform owner can change this.";

// The dialog's checks on the trimmed texts; empty when accepted.
QString titleError(const QString& title);
QString messageError(const QString& message);
// The maintenance notice's checks: the message (trimmed) is required when enabled and has at
// most 500 characters. Any return time is accepted, one already passed included (a notice
// may be saved after the work ran late).
QString maintenanceError(bool enabled, const QString& message);

// "3/7/2025 09:05" for a store timestamp in local time; "Date pending" for anything else.
QString cardTime(const cloud::Value& value);
// "03/07/2025" in local time.
QString paddedDate(const QDateTime& local);
// "03/07/2025 at 09:05" in local time.
QString paddedDateAtTime(const QDateTime& local);
QDateTime localTime(cloud::Timestamp timestamp);
cloud::Timestamp timestampOf(const QDateTime& time);

// Fails with "permission-denied" unless the signed-in account `uid` has a platformOwners
// document with the platform owner role.
[[nodiscard]] QCoro::Task<void> requirePlatformOwner(cloud::Firestore db, std::string uid);

struct AnnouncementDraft {
    QString title;    // trimmed by the writers
    QString message;  // trimmed by the writers
    std::string status = docs::announcementStatus::kDraft;
};

// Each write validates its texts (std::invalid_argument with the dialog's message) and checks
// the rights before anything is written. The create returns the new id.
[[nodiscard]] QCoro::Task<std::string> createAnnouncement(cloud::Firestore db, std::string uid,
                                                          AnnouncementDraft draft);
// Title and message only: the status and the publication time stay.
[[nodiscard]] QCoro::Task<void> editAnnouncement(cloud::Firestore db, std::string uid,
                                                 std::string id, QString title, QString message);
[[nodiscard]] QCoro::Task<void> changeAnnouncementStatus(cloud::Firestore db, std::string uid,
                                                         std::string id, std::string status);
[[nodiscard]] QCoro::Task<void> deleteAnnouncement(cloud::Firestore db, std::string uid,
                                                   std::string id);

struct PlatformSettingsValues {
    QString platformName, logoUrl, contactEmail, contactPhone, supportEmail, supportPhone,
        whatsappNumber;
};
inline constexpr const char* kDefaultPlatformName = "OSTREL DEDIDO DORA";
inline constexpr const char* kPlatformNameRequired = "Platform name is required.";
[[nodiscard]] QCoro::Task<void> savePlatformSettings(cloud::Firestore db, std::string uid,
                                                     PlatformSettingsValues values);

struct MaintenanceValues {
    bool enabled = false;
    QString message;
    std::optional<QDateTime> expectedReturn;
};
[[nodiscard]] QCoro::Task<void> saveMaintenance(cloud::Firestore db, std::string uid,
                                                MaintenanceValues values);

}  // namespace ostrel::announcements
