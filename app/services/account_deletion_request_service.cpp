/*
 * Turns an owner's request to give up an account into fields on the owner's profile. A request is
 * first checked by itself, then checked again against the stored profile and member inside the
 * transaction that writes it. One eligibility rule serves both the listing of heirs and that last
 * check, so the two cannot drift apart. validate() has to come before fieldsOf(), which treats
 * whatever is not a transfer as a closure. Refusals are thrown as ServiceError.
 */
#include "services/account_deletion_request_service.h"

#include <algorithm>
#include <utility>

#include "models/account_documents.h"
#include "services/database/writes_detail.h"
#include "services/service_error.h"

namespace ostrel {
namespace {

namespace pf = docs::profileField;
namespace mf = docs::memberField;
namespace dr = deletionRequest;

constexpr int64_t kMicrosPerSecond = 1'000'000;

bool isTransfer(const AccountDeletionRequest& r) {
    return r.deletionType == docs::deletionType::kOwnershipTransfer;
}

bool isClosure(const AccountDeletionRequest& r) {
    return r.deletionType == docs::deletionType::kBusinessClosure;
}

// Absent and blank values both become an empty string, so callers need one test for the two.
std::string trimmedOrEmpty(const std::optional<std::string>& value) {
    return value ? docs::trim(*value) : std::string();
}

}  // namespace

bool AccountDeletionRequestService::isEligibleHeir(const cloud::Map& member,
                                                   const std::string& ownerUid) {
    const std::string userId = docs::text(member, mf::kUserId);
    // An empty user id also differs from the owner's, so it has to be ruled out separately.
    return !userId.empty() && userId != ownerUid &&
           docs::lowerText(member, mf::kRole) == docs::role::kAdmin &&
           docs::lowerText(member, mf::kStatus) == docs::memberStatus::kActive;
}

DeletionHeir AccountDeletionRequestService::heirOf(const std::string& memberId,
                                                   const cloud::Map& member) {
    return DeletionHeir{memberId, docs::text(member, mf::kUserId), docs::text(member, mf::kName),
                        docs::text(member, mf::kEmail)};
}

void AccountDeletionRequestService::validate(const AccountDeletionRequest& request,
                                             const std::string& uid) {
    if (uid.empty())
        throw ServiceError(messages::kNotLoggedIn);
    if (isTransfer(request)) {
        // Trimmed before the comparison, so an id with stray blanks is still recognised as the
        // owner's own.
        const std::string heir = trimmedOrEmpty(request.pendingOwnerId);
        if (heir.empty())
            throw ServiceError(dr::kHeirRequired);
        if (heir == uid)
            throw ServiceError(dr::kHeirIsOwner);
        // The member id later becomes part of a document path, so it is checked before a path is
        // built from it.
        detail::requireSegment("member", request.pendingOwnerMemberId);
        return;
    }
    if (isClosure(request)) {
        const auto& reasons = dr::kClosureReasons;
        const std::string reason = request.businessClosureReason.value_or("");
        // The reason must equal one of the offered labels exactly, without trimming, because the
        // label itself is what gets stored.
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            throw ServiceError(dr::kReasonRequired);
        return;
    }
    throw ServiceError(dr::kUnknownType);
}

cloud::Map AccountDeletionRequestService::fieldsOf(const AccountDeletionRequest& request,
                                                   DateTime requestedAt) {
    // The recovery period is added in microseconds: 1,209,600 seconds make 1,209,600,000,000, so
    // the scheduled instant lies exactly 14 days after the request.
    const int64_t requested = requestedAt.microsecondsSinceEpoch();
    // Counted on the instant, not on the calendar: a daylight-saving change in between does not
    // move it.
    const cloud::Timestamp scheduled{requested + dr::kRecoverySeconds * kMicrosPerSecond};
    cloud::Map fields{
        {pf::kAccountStatus, docs::accountStatus::kDeletionPending},
        {pf::kDeletionType, request.deletionType},
        {pf::kDeletionRequestedAt, cloud::Timestamp{requested}},
        {pf::kDeletionScheduledAt, scheduled},
    };
    if (isTransfer(request)) {
        fields.set(pf::kPendingOwnerId, trimmedOrEmpty(request.pendingOwnerId));
        fields.set(pf::kPendingOwnerName, trimmedOrEmpty(request.pendingOwnerName));
        fields.set(pf::kPendingOwnerEmail, trimmedOrEmpty(request.pendingOwnerEmail));
        fields.set(pf::kOwnershipTransferScheduledAt, scheduled);
        // A merge leaves fields it does not name untouched, so the values of an earlier closure
        // request would survive unless they are deleted by name.
        fields.set(pf::kBusinessClosureReason, cloud::Value::deleteField());
        fields.set(pf::kBusinessClosureDetails, cloud::Value::deleteField());
    } else {
        fields.set(pf::kBusinessClosureReason, request.businessClosureReason.value_or(""));
        // Details left out are stored as an empty string, which overwrites those of an earlier
        // closure request.
        fields.set(pf::kBusinessClosureDetails, trimmedOrEmpty(request.businessClosureDetails));
        for (const char* stale : {pf::kPendingOwnerId, pf::kPendingOwnerName, pf::kPendingOwnerEmail,
                                  pf::kOwnershipTransferScheduledAt})
            fields.set(stale, cloud::Value::deleteField());
    }
    return fields;
}

QCoro::Task<std::string> AccountDeletionRequestService::readCompanyId(std::string uid) const {
    auto reading = docs::userProfile(m_db, uid).get();
    const auto profile = co_await reading;
    co_return docs::text(profile.data(), pf::kCompanyId);
}

// Reads all members and filters them here, since the rule ignores case and surrounding blanks,
// which an equality query would not.
QCoro::Task<std::vector<DeletionHeir>> AccountDeletionRequestService::readEligibleHeirs(
    std::string companyId, std::string ownerUid) const {
    detail::requireSegment("company", companyId);
    auto reading = docs::companyMembers(m_db, companyId).get();
    const auto members = co_await reading;
    std::vector<DeletionHeir> heirs;
    for (const auto& member : members.docs())
        if (isEligibleHeir(member.data(), ownerUid))
            heirs.push_back(heirOf(member.id(), member.data()));
    co_return heirs;
}

QCoro::Task<void> AccountDeletionRequestService::schedule(std::string uid,
                                                          AccountDeletionRequest request,
                                                          DateTime requestedAt) const {
    // Checks and fields are settled before the transaction starts. Firestore may run the handler
    // again after a conflict, and each run then writes the same dates.
    validate(request, uid);
    cloud::Map fields = fieldsOf(request, requestedAt);
    cloud::Firestore db = m_db;
    const auto profileRef = docs::userProfile(db, uid);
    // The rights and the heir are read in the transaction that writes: a role or a membership
    // changed since the heirs were listed is seen here.
    auto handler = [db, uid, request, fields, profileRef](cloud::Transaction& t) -> QCoro::Task<void> {
        const auto profile = co_await t.get(profileRef);
        if (!profile.exists())
            throw ServiceError(messages::kProfileNotFound);
        if (docs::roleOf(profile.data()) != docs::role::kOwner)
            throw ServiceError(dr::kOwnerOnly);
        if (isTransfer(request)) {
            const std::string companyId = docs::text(profile.data(), pf::kCompanyId);
            if (companyId.empty())
                throw ServiceError(dr::kCompanyNotFound);
            detail::requireSegment("company", companyId);
            // The company comes from the profile just read, not from the caller, so the member is
            // looked up in the owner's present company.
            const auto memberRef = docs::companyMember(db, companyId, request.pendingOwnerMemberId);
            const auto member = co_await t.get(memberRef);
            // The member document must still carry the user id named in the request; otherwise the
            // ids on the profile would point to two different people.
            if (!member.exists() ||
                docs::text(member.data(), mf::kUserId) != trimmedOrEmpty(request.pendingOwnerId))
                throw ServiceError(dr::kHeirNotMember);
            if (!isEligibleHeir(member.data(), uid))
                throw ServiceError(dr::kHeirNotEligible);
        }
        // The write comes after the reads, as Firestore transactions require. Merging keeps the
        // profile's other fields.
        t.set(profileRef, fields, cloud::SetOptions::Merge());
    };
    // A lambda coroutine reads its captures from the lambda object, so that object must outlive
    // the run; as a local of this coroutine it lasts until the await ends.
    co_await db.runTransaction(handler);
}

}  // namespace ostrel
