#pragma once

// The owner's request to delete the account: the eligible heirs of an ownership transfer, the
// checks of a request and the fields it sets on the profile. The account deletion gate reads
// these fields (docs::profileField::kDeletionRequest) and its cancellation removes them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <cloud/firestore.h>
#include <cloud/value.h>
#include <qcoro/qcorotask.h>

#include "models/date_time.h"

namespace ostrel {

namespace deletionRequest {
// The recovery period between the request and the scheduled deletion.
inline constexpr int64_t kRecoverySeconds = 1'209'600;
// Closure reasons; the stored text is the label, the first one is preselected.
inline constexpr std::array<const char*, 4> kClosureReasons = {
    "I no longer operate this business",
    "I no longer want to use Ostrel Business",
    "The business has been sold or closed",
    "Other",
};
// Shown for a heir without a name (the stored name stays empty).
inline constexpr const char* kUnnamedAdmin = "Admin";

inline constexpr const char* kUnknownType = "Unknown deletion type.";
inline constexpr const char* kHeirRequired = "Please choose the Admin who will receive ownership.";
inline constexpr const char* kHeirIsOwner = "You cannot transfer ownership to your own account.";
inline constexpr const char* kReasonRequired = "Please choose a reason for closing.";
inline constexpr const char* kOwnerOnly =
    "Only the company owner can schedule the deletion of this account.";
inline constexpr const char* kCompanyNotFound = "Company information could not be found.";
inline constexpr const char* kHeirNotMember = "The selected Admin is not a member of your company.";
inline constexpr const char* kHeirNotEligible =
    "The selected Admin is no longer an active Admin of your company.";
}  // namespace deletionRequest

// A company member who may receive ownership: `memberId` is the member document's id.
struct DeletionHeir {
    std::string memberId;
    std::string userId;  // trimmed
    std::string name;    // trimmed, empty when absent
    std::string email;   // trimmed, empty when absent
    bool operator==(const DeletionHeir&) const = default;
};

// What a request names. Values of the other kind are ignored.
struct AccountDeletionRequest {
    std::string deletionType;  // docs::deletionType
    // Ownership transfer: the heir's member document (checked again when the request is
    // written) and the three values stored from it.
    std::string pendingOwnerMemberId;
    std::optional<std::string> pendingOwnerId;
    std::optional<std::string> pendingOwnerName;
    std::optional<std::string> pendingOwnerEmail;
    // Business closure.
    std::optional<std::string> businessClosureReason;
    std::optional<std::string> businessClosureDetails;
};

class AccountDeletionRequestService {
public:
    explicit AccountDeletionRequestService(cloud::Firestore db) : m_db(std::move(db)) {}

    // A member document that may receive the ownership of `ownerUid`'s company: a `userId`
    // other than the owner's, `role` "admin" and `status` "active" (trimmed, any case).
    static bool isEligibleHeir(const cloud::Map& member, const std::string& ownerUid);
    static DeletionHeir heirOf(const std::string& memberId, const cloud::Map& member);

    // Refuses, with a ServiceError, a request that cannot be stored for `uid`.
    static void validate(const AccountDeletionRequest& request, const std::string& uid);
    // The fields set with merge on the profile, in stored order; the fields of the other kind
    // are removed, so the profile never holds a mixture of two requests.
    static cloud::Map fieldsOf(const AccountDeletionRequest& request, DateTime requestedAt);

    // The profile's `companyId`, trimmed ("" when absent or without a profile).
    [[nodiscard]] QCoro::Task<std::string> readCompanyId(std::string uid) const;
    // The company's eligible heirs in store order.
    [[nodiscard]] QCoro::Task<std::vector<DeletionHeir>> readEligibleHeirs(
        std::string companyId, std::string ownerUid) const;
    // Checks the request, that `uid` is the company owner and, for a transfer, that the heir is
    // still an eligible member of the owner's company, then sets the fields: all in one
    // transaction, so nothing is written when a check fails.
    [[nodiscard]] QCoro::Task<void> schedule(std::string uid, AccountDeletionRequest request,
                                             DateTime requestedAt) const;

private:
    cloud::Firestore m_db;
};

}  // namespace ostrel
