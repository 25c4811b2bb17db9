#pragma once

// The company's people in the store: inviting a member (a pending member document plus the
// invitation the invitee's account accepts at sign-in), editing and removing members, and
// connecting or creating the owner's company. Every operation checks in the store that the
// caller owns the company before it writes.

#include <optional>
#include <string>
#include <string_view>

#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

#include "services/service_error.h"

namespace ostrel::companyusers {

// A refusal of the operation's own rules: the screen shows its message as it stands.
class Refusal : public ServiceError {
public:
    using ServiceError::ServiceError;
};

inline constexpr const char* kNotOwnerAdd = "Only the Owner can add company users.";
inline constexpr const char* kNotOwnerEdit = "Only the Owner can edit company users.";
inline constexpr const char* kNotOwnerDelete = "Only the Owner can delete company users.";
inline constexpr const char* kNotOwnerCreate = "Only the Owner can create a company.";
inline constexpr const char* kOwnerProtected =
    "The Owner's own membership cannot be changed or removed here.";
inline constexpr const char* kNameRequired = "Please enter the user's name.";
inline constexpr const char* kInvalidEmail = "Please enter a valid email address.";
inline constexpr const char* kOwnEmail = "You are already the Owner of this company.";
inline constexpr const char* kDuplicateEmail =
    "A user with this email already exists in this company.";
inline constexpr const char* kInvalidRole = "Please choose Admin, Manager or Staff.";
inline constexpr const char* kNoWorkplace =
    "The workplace could not be identified. Please check your company information.";
inline constexpr const char* kNoBranch = "Please select a branch.";
inline constexpr const char* kNoCompany = "Company information is not available.";
inline constexpr const char* kNoMemberId = "User membership ID is missing.";

// E-mail addresses as the invitation and its acceptance compare them: trimmed, lower-cased.
std::string normalisedEmail(std::string_view email);
// The roles an owner can give: admin, manager, staff (already normalised).
bool isInvitedRole(std::string_view role);

struct Invite {
    std::string companyId;
    std::string workplaceId;
    std::string workplaceName;
    std::string email;  // as typed
    std::string name;   // as typed
    std::string role;
    // The signed-in owner's e-mail, to refuse inviting oneself.
    std::string ownerEmail;
};

struct Invited {
    std::string memberId;
    std::string invitationId;
    std::string name;  // trimmed
    std::string role;  // normalised
};

// Validates, checks the caller owns the company and that no member of it already has the
// e-mail, then writes the pending member and its invitation. When the invitation cannot be
// written the member just written is removed again, so no invitation-less member is left.
[[nodiscard]] QCoro::Task<Invited> inviteMember(cloud::Firestore db, std::string ownerUid,
                                                Invite invite);

struct MemberEdit {
    std::string companyId;
    std::string memberId;
    std::string name;
    std::string role;
    std::string workplaceId;
    std::string workplaceName;
};

// Updates name, role and workplace of a member other than the owner. A member who has not
// accepted yet gets the pending invitations addressed to that membership updated too, so that
// the acceptance still finds invitation and member in agreement.
[[nodiscard]] QCoro::Task<void> editMember(cloud::Firestore db, std::string ownerUid,
                                           MemberEdit edit);

// Deletes the member document (the acceptance and the sign-in then refuse the account); the
// owner's own membership is refused.
[[nodiscard]] QCoro::Task<void> removeMember(cloud::Firestore db, std::string ownerUid,
                                             std::string companyId, std::string memberId);

// The id of the first company whose ownerId is `uid`, if any.
[[nodiscard]] QCoro::Task<std::optional<std::string>> findOwnedCompany(cloud::Firestore db,
                                                                       std::string uid);

struct NewCompany {
    std::string businessName;
    std::string ownerName;  // the account's display name trimmed, may be empty
    std::string ownerEmail;
};

struct CompanyConnection {
    std::string companyId;
    bool created = false;
};

// Connects the owner's existing company to the profile, or creates the company, links the
// profile and writes the owner's member document.
[[nodiscard]] QCoro::Task<CompanyConnection> connectOrCreateCompany(cloud::Firestore db,
                                                                    std::string uid,
                                                                    NewCompany company);

}  // namespace ostrel::companyusers
