#pragma once

// The support conversation between a company and the platform owners: requests raised by a
// company member, replies and status changes by a platform owner. Each support screen holds its
// own instance.

#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>
#include <cloud/exception.h>
#include <cloud/firestore.h>
#include <cloud/value.h>

namespace ostrel {

namespace docs {
inline constexpr const char* kSupportRequests = "supportRequests";
inline constexpr const char* kSupportMessages = "messages";

// supportRequests/{id}
namespace supportRequestField {
inline constexpr const char* kId = "id";
inline constexpr const char* kCompanyId = "companyId";
inline constexpr const char* kCompanyName = "companyName";
inline constexpr const char* kUserId = "userId";
inline constexpr const char* kUserName = "userName";
inline constexpr const char* kUserEmail = "userEmail";
inline constexpr const char* kSubject = "subject";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kUpdatedAt = "updatedAt";
}  // namespace supportRequestField

// supportRequests/{requestId}/messages/{id}
namespace supportMessageField {
inline constexpr const char* kId = "id";
inline constexpr const char* kSenderId = "senderId";
inline constexpr const char* kSenderName = "senderName";
inline constexpr const char* kSenderEmail = "senderEmail";
inline constexpr const char* kSenderRole = "senderRole";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kCreatedAt = "createdAt";
}  // namespace supportMessageField

// SupportRequestStatus values. "closed" is recognised when read; nothing writes it.
namespace supportStatus {
inline constexpr const char* kOpen = "open";
inline constexpr const char* kInProgress = "in_progress";
inline constexpr const char* kResolved = "resolved";
inline constexpr const char* kClosed = "closed";
}  // namespace supportStatus
}  // namespace docs

// One stored reply as the conversation shows it.
struct SupportMessageEntry {
    std::string id;
    cloud::Map data;
};

class SupportService {
public:
    static constexpr const char* kNoUser = "No signed-in user found.";
    static constexpr const char* kNoProfileCompany =
        "Your user profile has no companyId. Please check the user profile in Firestore.";
    static constexpr const char* kMismatch = "Company ID mismatch.";
    static constexpr const char* kPlatformName = "OSTREL DEDIDO DORA";
    static constexpr const char* kNotPlatformOwner =
        "Only a platform owner can answer support requests or change their status.";
    static constexpr const char* kNotYourCompany =
        "This support request belongs to another company.";
    static constexpr const char* kEmptyReply = "Please enter a reply.";
    static constexpr const char* kUnknownStatus = "Unknown support request status: ";

    // The database and authentication of the default app.
    SupportService();
    SupportService(cloud::Firestore db, cloud::Auth auth);

    // Returns the new request's id. Writes nothing when it fails.
    [[nodiscard]] QCoro::Task<std::string> createSupportRequest(std::string companyId,
                                                                std::string companyName,
                                                                std::string message,
                                                                std::string subject);
    // The request's replies, oldest first: the whole result at once and after every change,
    // until the registration goes.
    cloud::ListenerRegistration getMessages(
        const std::string& requestId,
        std::function<void(std::vector<SupportMessageEntry>)> onMessages,
        cloud::ErrorListener onError) const;
    // Platform owners only; `status` is "open", "in_progress" or "resolved". Fails when the
    // request does not exist.
    [[nodiscard]] QCoro::Task<void> updateRequestStatus(std::string requestId,
                                                        std::string status);
    // Platform owners only. Adds the reply, then marks the request "in_progress" (a separate
    // write: when it fails the reply stays and the error reaches the caller).
    [[nodiscard]] QCoro::Task<void> addReply(std::string message, std::string requestId);

    // Whether the signed-in account is a platform owner (as the dashboard tells one).
    [[nodiscard]] QCoro::Task<bool> isPlatformOwner();
    // Fails unless the signed-in account is a platform owner.
    [[nodiscard]] QCoro::Task<void> requirePlatformOwner();
    // Fails unless the signed-in account's profile belongs to `companyId`.
    [[nodiscard]] QCoro::Task<void> requireCompanyMember(std::string companyId);
    // Fails unless the signed-in account may read the request: a platform owner, or a member of
    // the company that raised it.
    [[nodiscard]] QCoro::Task<void> requireRequestAccess(std::string requestId);

    cloud::CollectionReference _requestsCollection() const;
    cloud::DocumentReference requestDocument(const std::string& requestId) const;

    cloud::Firestore& db() { return m_db; }
    cloud::Auth& auth() { return m_auth; }

private:
    cloud::User signedInUser() const;
    [[nodiscard]] QCoro::Task<std::string> profileCompanyId(std::string uid);

    cloud::Firestore m_db;
    cloud::Auth m_auth;
};

}  // namespace ostrel
