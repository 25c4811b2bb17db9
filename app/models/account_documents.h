#pragma once

// The documents that tie an account to a company, a role and a workplace: collection and field
// names, the stored value sets, the normalising readers and the path builders. Every writer and
// reader of these documents goes through here, so a name is spelled once.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include <cloud/firestore.h>
#include <cloud/value.h>

namespace ostrel::docs {

// Collections. The business-record collections below a company (and the account's own copies)
// are listed here too, so that every path is built in one place.
inline constexpr const char* kUsers = "users";
inline constexpr const char* kPlatformOwners = "platformOwners";
inline constexpr const char* kCompanies = "companies";
inline constexpr const char* kMembers = "members";
inline constexpr const char* kBranches = "branches";
inline constexpr const char* kInvitations = "invitations";
inline constexpr const char* kProducts = "products";
inline constexpr const char* kCustomers = "customers";
inline constexpr const char* kTransactions = "transactions";
inline constexpr const char* kExpenses = "expenses";
inline constexpr const char* kCreditAccounts = "creditAccounts";
inline constexpr const char* kEntries = "entries";
inline constexpr const char* kPayments = "payments";
inline constexpr const char* kActivityLogs = "activityLogs";
inline constexpr const char* kInvoices = "invoices";
inline constexpr const char* kSettings = "settings";
// users/{uid}/settings/invoice holds the invoice counter.
inline constexpr const char* kInvoiceSettings = "invoice";
inline constexpr const char* kCompanyInvoiceCounter = "invoiceCounter";
inline constexpr const char* kLastNumber = "lastNumber";

// users/{uid}
namespace profileField {
inline constexpr const char* kEmail = "email";
inline constexpr const char* kCompanyId = "companyId";
inline constexpr const char* kRole = "role";
inline constexpr const char* kMemberId = "memberId";
inline constexpr const char* kBranchId = "branchId";
inline constexpr const char* kBranchName = "branchName";
inline constexpr const char* kBusinessOnboardingStatus = "businessOnboardingStatus";
inline constexpr const char* kName = "name";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kAccountStatus = "accountStatus";
inline constexpr const char* kDeletionType = "deletionType";
inline constexpr const char* kDeletionRequestedAt = "deletionRequestedAt";
inline constexpr const char* kDeletionScheduledAt = "deletionScheduledAt";
inline constexpr const char* kPendingOwnerId = "pendingOwnerId";
inline constexpr const char* kPendingOwnerName = "pendingOwnerName";
inline constexpr const char* kPendingOwnerEmail = "pendingOwnerEmail";
inline constexpr const char* kOwnershipTransferScheduledAt = "ownershipTransferScheduledAt";
inline constexpr const char* kBusinessClosureReason = "businessClosureReason";
inline constexpr const char* kBusinessClosureDetails = "businessClosureDetails";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kUpdatedAt = "updatedAt";
// The account deletion request: written together, removed together on cancellation.
inline constexpr std::array<const char*, 10> kDeletionRequest = {
    kAccountStatus,         kDeletionType,
    kDeletionRequestedAt,   kDeletionScheduledAt,
    kPendingOwnerId,        kPendingOwnerName,
    kPendingOwnerEmail,     kOwnershipTransferScheduledAt,
    kBusinessClosureReason, kBusinessClosureDetails};
}  // namespace profileField

// platformOwners/{uid}
namespace platformOwnerField {
inline constexpr const char* kRole = "role";
}

// companies/{companyId}
namespace companyField {
inline constexpr const char* kId = "id";
inline constexpr const char* kName = "name";
inline constexpr const char* kCompanyName = "companyName";
inline constexpr const char* kOwnerId = "ownerId";
inline constexpr const char* kOwnerEmail = "ownerEmail";
inline constexpr const char* kBusinessType = "businessType";
inline constexpr const char* kCountry = "country";
inline constexpr const char* kState = "state";
inline constexpr const char* kCity = "city";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kLogoUrl = "logoUrl";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kRegistration = "registration";
inline constexpr const char* kTIN = "TIN";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kUpdatedAt = "updatedAt";
}  // namespace companyField

// companies/{companyId}/members/{memberId}
namespace memberField {
inline constexpr const char* kUserId = "userId";
inline constexpr const char* kName = "name";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kRole = "role";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kBranchId = "branchId";
inline constexpr const char* kBranchName = "branchName";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kInvitedBy = "invitedBy";
inline constexpr const char* kAcceptedAt = "acceptedAt";
}  // namespace memberField

// invitations/{invitationId}
namespace invitationField {
inline constexpr const char* kCompanyId = "companyId";
inline constexpr const char* kMemberId = "memberId";
inline constexpr const char* kName = "name";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kRole = "role";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kBranchId = "branchId";
inline constexpr const char* kBranchName = "branchName";
inline constexpr const char* kInvitedBy = "invitedBy";
inline constexpr const char* kCreatedAt = "createdAt";
// Added by the acceptance.
inline constexpr const char* kUserId = "userId";
inline constexpr const char* kAcceptedAt = "acceptedAt";
}  // namespace invitationField

// companies/{companyId}/branches/{branchId}
namespace branchField {
inline constexpr const char* kId = "id";
inline constexpr const char* kName = "name";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kCreatedAt = "createdAt";
inline constexpr const char* kCreatedBy = "createdBy";
inline constexpr const char* kUpdatedAt = "updatedAt";
}  // namespace branchField

// Stored values (lower-case; readers normalise before comparing).
namespace role {
inline constexpr const char* kOwner = "owner";
inline constexpr const char* kAdmin = "admin";
inline constexpr const char* kManager = "manager";
inline constexpr const char* kStaff = "staff";
inline constexpr const char* kPlatformOwner = "platform_owner";
}  // namespace role
namespace memberStatus {
inline constexpr const char* kPending = "pending";
inline constexpr const char* kActive = "active";
}  // namespace memberStatus
namespace invitationStatus {
inline constexpr const char* kPending = "pending";
inline constexpr const char* kAccepted = "accepted";
}  // namespace invitationStatus
namespace branchStatus {
inline constexpr const char* kActive = "active";
inline constexpr const char* kInactive = "inactive";
}  // namespace branchStatus
namespace onboarding {
inline constexpr const char* kNotStarted = "not_started";
inline constexpr const char* kCompleted = "completed";
inline constexpr const char* kSkipped = "skipped";
}  // namespace onboarding
namespace accountStatus {
inline constexpr const char* kDeletionPending = "deletion_pending";
}
namespace deletionType {
inline constexpr const char* kOwnershipTransfer = "ownership_transfer";
inline constexpr const char* kBusinessClosure = "business_closure";
}  // namespace deletionType

inline constexpr const char* kUnnamedBranch = "Unnamed Branch";

// Normalising readers. "Missing" means absent or none; every reader takes the text form of
// whatever is stored, so a number or a truth value never fails a read.
std::string trim(std::string_view text);
std::string lower(std::string_view text);
// The field's text form, trimmed; "" when missing.
std::string text(const cloud::Map& map, std::string_view field);
// The field's text form, trimmed and lower-cased (statuses, e-mail addresses); "" when missing.
std::string lowerText(const cloud::Map& map, std::string_view field);
// `role` trimmed and lower-cased; "staff" when missing.
std::string roleOf(const cloud::Map& map);
// A branch document's name: its text form, or "Unnamed Branch" when missing.
std::string branchNameOf(const cloud::Map& branch);
// The dashboard's test of platformOwners/{uid}: `role` trimmed and lower-cased is "platform_owner".
bool isPlatformOwner(const cloud::Map& platformOwnerDoc);
// The platform security page's test: `role` is exactly the text "platform_owner".
bool isPlatformOwnerExact(const cloud::Map& platformOwnerDoc);

// An id that cannot be one path segment ("", "/" inside, "." or "..", reserved, too long).
// Raised before anything is read or written.
class InvalidIdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns `id` when it is one valid path segment; otherwise throws InvalidIdError naming `what`
// (for example "company" gives: Invalid company id "a/b": the id "a/b" contains "/".).
const std::string& checkedId(std::string_view what, const std::string& id);

// Path builders. Every id is checked with checkedId.
cloud::DocumentReference userProfile(const cloud::Firestore& db, const std::string& uid);
// users/{uid}/{name}: the account's own transactions and invoices, and the legacy products,
// customers and expenses.
cloud::CollectionReference userCollection(const cloud::Firestore& db, const std::string& uid,
                                          const char* name);
cloud::DocumentReference userInvoiceCounter(const cloud::Firestore& db, const std::string& uid);
// companies/{companyId}/settings/invoiceCounter: the counter all of a company's accounts draw
// their invoice numbers from.
cloud::DocumentReference companyInvoiceCounter(const cloud::Firestore& db,
                                               const std::string& companyId);
cloud::DocumentReference platformOwner(const cloud::Firestore& db, const std::string& uid);

cloud::CollectionReference companies(const cloud::Firestore& db);
cloud::DocumentReference company(const cloud::Firestore& db, const std::string& companyId);
// companies/{companyId}/{name}: members, branches, the business records and activityLogs.
cloud::CollectionReference companyCollection(const cloud::Firestore& db,
                                             const std::string& companyId, const char* name);
cloud::CollectionReference companyMembers(const cloud::Firestore& db, const std::string& companyId);
cloud::DocumentReference companyMember(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& memberId);
cloud::CollectionReference companyBranches(const cloud::Firestore& db,
                                           const std::string& companyId);
cloud::DocumentReference companyBranch(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& branchId);
cloud::DocumentReference creditAccount(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& creditAccountId);
cloud::CollectionReference creditEntries(const cloud::Firestore& db, const std::string& companyId,
                                         const std::string& creditAccountId);
cloud::CollectionReference creditPayments(const cloud::Firestore& db, const std::string& companyId,
                                          const std::string& creditAccountId);

cloud::CollectionReference invitations(const cloud::Firestore& db);
cloud::DocumentReference invitation(const cloud::Firestore& db, const std::string& invitationId);

}  // namespace ostrel::docs
