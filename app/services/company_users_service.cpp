/*
 * Runs the owner's work on a company's people as coroutines over the store: inviting, editing and
 * removing members, and linking an owner to a company. The three member operations take the same
 * path: the arguments are tested first, then requireOwner reads the caller's profile, then the
 * documents concerned are read, and writing comes last, so a Refusal leaves the store untouched. A
 * member document and its invitation carry the same role and branch, tied by the member's id, and
 * the invite and edit steps keep the two in line. The company's ownerId is what later finds it
 * again for connecting.
 */
#include "services/company_users_service.h"

#include <exception>
#include <utility>

#include "models/account_documents.h"
#include "services/database/writes_detail.h"

namespace ostrel::companyusers {
namespace {

namespace pf = docs::profileField;
namespace cf = docs::companyField;
namespace mf = docs::memberField;
namespace inf = docs::invitationField;

// The reference is taken by value so that it lives in the coroutine's own frame while the read is
// pending; a reference parameter could dangle once the caller's temporary is gone.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference ref) {
    auto reading = ref.get();
    co_return co_await std::move(reading);
}

QCoro::Task<cloud::QuerySnapshot> readQuery(cloud::Query query) {
    auto reading = query.get();
    co_return co_await std::move(reading);
}

// The caller's rights are read from the store, not taken from what a screen last loaded: the
// profile must name this company with the role "owner".
QCoro::Task<void> requireOwner(cloud::Firestore db, std::string uid, std::string companyId,
                               const char* refusal) {
    // A missing profile, another role and another company all end in the same refusal, so the
    // caller only chooses the wording for its operation. It has to be awaited before the first
    // write.
    auto reading = readDocument(docs::userProfile(db, uid));
    const auto profile = co_await std::move(reading);
    if (!profile.exists() || docs::lowerText(profile.data(), pf::kRole) != docs::role::kOwner ||
        docs::text(profile.data(), pf::kCompanyId) != companyId)
        throw Refusal(refusal);
}

// The owner's own membership (its document id is the owner's uid) and any member stored as an
// owner stay as they are: without them the company would have no owner.
void refuseOwnerMembership(const std::string& ownerUid, const std::string& memberId,
                           const cloud::Map& member) {
    // Three separate tests, because each can hold alone: a document named after the owner, a
    // document under another id whose user id is the owner's, and a document with the owner role
    // that belongs to someone else.
    if (memberId == ownerUid || docs::text(member, mf::kUserId) == ownerUid ||
        docs::lowerText(member, mf::kRole) == docs::role::kOwner)
        throw Refusal(kOwnerProtected);
}

// Trimming serves only the blank test: an id of spaces is refused as missing, but any other id
// goes on exactly as given. Both ids are checked here because they become parts of a document
// path.
void requireIds(const std::string& companyId, const std::string& memberId) {
    if (docs::trim(companyId).empty())
        throw Refusal(kNoCompany);
    detail::requireSegment("company", companyId);
    if (docs::trim(memberId).empty())
        throw Refusal(kNoMemberId);
    detail::requireSegment("member", memberId);
}

}  // namespace

std::string normalisedEmail(std::string_view email) {
    return docs::lower(docs::trim(email));
}

// The comparison is exact, so "Admin" or " staff" fails; callers trim and lower-case first. Since
// "owner" is not in the list, neither an invitation nor an edit can make a second owner.
bool isInvitedRole(std::string_view role) {
    return role == docs::role::kAdmin || role == docs::role::kManager ||
           role == docs::role::kStaff;
}

QCoro::Task<Invited> inviteMember(cloud::Firestore db, std::string ownerUid, Invite invite) {
    // The checks from here to the workplace need no store access, so a form filled in wrongly is
    // refused without a single read.
    if (docs::trim(invite.companyId).empty())
        throw Refusal(kNoCompany);
    detail::requireSegment("company", invite.companyId);
    const std::string name = docs::trim(invite.name);
    if (name.empty())
        throw Refusal(kNameRequired);
    const std::string email = normalisedEmail(invite.email);
    if (email.empty() || email.find('@') == std::string::npos)
        throw Refusal(kInvalidEmail);
    if (email == normalisedEmail(invite.ownerEmail))
        throw Refusal(kOwnEmail);
    const std::string role = docs::lower(docs::trim(invite.role));
    if (!isInvitedRole(role))
        throw Refusal(kInvalidRole);
    if (invite.workplaceId.empty() || invite.workplaceName.empty())
        throw Refusal(kNoWorkplace);
    detail::requireSegment("workplace", invite.workplaceId);

    auto checking = requireOwner(db, ownerUid, invite.companyId, kNotOwnerAdd);
    co_await std::move(checking);
    // The store's members, not a list loaded earlier: another till may have invited the same
    // address meanwhile, and two pending memberships would both be offered to the invitee.
    auto reading = readQuery(docs::companyMembers(db, invite.companyId));
    const auto members = co_await std::move(reading);
    // Every member counts, whatever the status, so an address with a pending membership is refused
    // just like that of an active one.
    for (const auto& member : members.docs()) {
        if (docs::lowerText(member.data(), mf::kEmail) == email)
            throw Refusal(kDuplicateEmail);
    }

    // Calling doc() without a name picks a new id locally and writes nothing yet. The invitation
    // below needs this id to point at its member.
    auto memberRef = docs::companyMembers(db, invite.companyId).doc();
    // The user id starts out empty because no account belongs to the membership yet; the pending
    // status marks it as waiting for acceptance.
    cloud::Map member{
        {mf::kUserId, ""},
        {mf::kName, invite.name},
        {mf::kEmail, invite.email},
        {mf::kRole, role},
        {mf::kStatus, docs::memberStatus::kPending},
        {mf::kBranchId, invite.workplaceId},
        {mf::kBranchName, invite.workplaceName},
        {mf::kCreatedAt, cloud::Value::serverTimestamp()},
        {mf::kInvitedBy, ownerUid},
    };
    auto writingMember = memberRef.set(std::move(member));
    co_await std::move(writingMember);

    auto invitationRef = docs::invitations(db).doc();
    cloud::Map invitation{
        {inf::kCompanyId, invite.companyId},
        {inf::kMemberId, memberRef.id()},
        {inf::kName, name},
        {inf::kEmail, email},
        {inf::kRole, role},
        {inf::kStatus, docs::invitationStatus::kPending},
        {inf::kBranchId, invite.workplaceId},
        {inf::kBranchName, invite.workplaceName},
        {inf::kInvitedBy, ownerUid},
        {inf::kCreatedAt, cloud::Value::serverTimestamp()},
    };
    // C++ does not allow co_await inside a catch block, so the error is kept here and the
    // clean-up, which has to wait for the store, runs after the handler. The kept error is also
    // the one rethrown, even when the clean-up fails as well.
    std::exception_ptr failure;
    try {
        auto writingInvitation = invitationRef.set(std::move(invitation));
        co_await std::move(writingInvitation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A pending member without an invitation could never be accepted and would block a
        // new invitation to the address; take it back (best effort) and report the failure.
        try {
            auto removing = memberRef.remove();
            co_await std::move(removing);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    // Name and role go back as the invitation stores them, so " Ann " with "STAFF" returns "Ann"
    // and "staff".
    co_return Invited{memberRef.id(), invitationRef.id(), name, role};
}

QCoro::Task<void> editMember(cloud::Firestore db, std::string ownerUid, MemberEdit edit) {
    requireIds(edit.companyId, edit.memberId);
    const std::string name = docs::trim(edit.name);
    if (name.empty())
        throw Refusal(kNameRequired);
    const std::string role = docs::lower(docs::trim(edit.role));
    if (!isInvitedRole(role))
        throw Refusal(kInvalidRole);
    if (edit.workplaceId.empty() || edit.workplaceName.empty())
        throw Refusal(kNoBranch);
    detail::requireSegment("workplace", edit.workplaceId);

    auto checking = requireOwner(db, ownerUid, edit.companyId, kNotOwnerEdit);
    co_await std::move(checking);
    // The member is read before the update for two decisions: whether it may be changed at all,
    // and whether its invitations have to follow.
    auto memberRef = docs::companyMember(db, edit.companyId, edit.memberId);
    auto reading = readDocument(memberRef);
    const auto current = co_await std::move(reading);
    // A missing member is left to the update, which fails for it.
    if (current.exists())
        refuseOwnerMembership(ownerUid, edit.memberId, current.data());
    const bool pending = current.exists() &&
                         docs::lowerText(current.data(), mf::kStatus) == docs::memberStatus::kPending;

    // Only these four fields are sent, and an update leaves the others alone, so the e-mail,
    // status and user id survive an edit. As the status is not among them, the pending flag read
    // above still holds afterwards.
    cloud::Map changes{
        {mf::kName, name},
        {mf::kRole, role},
        {mf::kBranchId, edit.workplaceId},
        {mf::kBranchName, edit.workplaceName},
    };
    auto updating = memberRef.update(std::move(changes));
    co_await std::move(updating);
    // An active member has no open invitation to keep in step, so the edit ends here.
    if (!pending)
        co_return;

    // The acceptance requires the invitation's role to be the member's.
    auto query = docs::invitations(db)
                     .where(inf::kMemberId, cloud::Value(edit.memberId))
                     .where(inf::kCompanyId, cloud::Value(edit.companyId))
                     .where(inf::kStatus, cloud::Value(docs::invitationStatus::kPending));
    auto querying = readQuery(query);
    const auto invitations = co_await std::move(querying);
    // Zero matches is fine and writes nothing. The values are the same ones the member just
    // received, so repeating the edit gives the same result.
    for (const auto& invitation : invitations.docs()) {
        cloud::Map invitationChanges{
            {inf::kName, name},
            {inf::kRole, role},
            {inf::kBranchId, edit.workplaceId},
            {inf::kBranchName, edit.workplaceName},
        };
        auto ref = invitation.reference();
        auto writing = ref.update(std::move(invitationChanges));
        co_await std::move(writing);
    }
}

QCoro::Task<void> removeMember(cloud::Firestore db, std::string ownerUid, std::string companyId,
                               std::string memberId) {
    requireIds(companyId, memberId);
    auto checking = requireOwner(db, ownerUid, companyId, kNotOwnerDelete);
    co_await std::move(checking);
    auto memberRef = docs::companyMember(db, companyId, memberId);
    auto reading = readDocument(memberRef);
    const auto current = co_await std::move(reading);
    // This test needs no document, so the owner's id is refused even when no membership is stored
    // under it; the fuller test below works only on fields that were read.
    if (memberId == ownerUid)
        throw Refusal(kOwnerProtected);
    if (current.exists())
        refuseOwnerMembership(ownerUid, memberId, current.data());
    auto removing = memberRef.remove();
    co_await std::move(removing);
}

QCoro::Task<std::optional<std::string>> findOwnedCompany(cloud::Firestore db, std::string uid) {
    // One match is enough, since only a single id is returned; the limit keeps the store from
    // sending more.
    auto query = docs::companies(db).where(cf::kOwnerId, cloud::Value(uid)).limit(1);
    auto querying = readQuery(query);
    const auto found = co_await std::move(querying);
    if (found.empty())
        co_return std::nullopt;
    std::string id = found.docs().front().id();
    co_return id;
}

// The first call for "u1" finds no company, creates one with ownerId "u1" and returns created as
// true. The next call finds it through that field, only renews the profile link and returns false.
QCoro::Task<CompanyConnection> connectOrCreateCompany(cloud::Firestore db, std::string uid,
                                                      NewCompany company) {
    auto profileRef = docs::userProfile(db, uid);
    auto finding = findOwnedCompany(db, uid);
    const auto existing = co_await std::move(finding);
    if (existing) {
        detail::requireSegment("company", *existing);
        cloud::Map link{{pf::kCompanyId, *existing},
                        {pf::kRole, docs::role::kOwner},
                        {pf::kUpdatedAt, cloud::Value::serverTimestamp()}};
        // Merging writes just the three link fields and keeps the rest of the profile; a plain set
        // would replace the whole document.
        auto merge = cloud::SetOptions::Merge();
        auto linking = profileRef.set(std::move(link), merge);
        co_await std::move(linking);
        co_return CompanyConnection{*existing, false};
    }

    // The company, the owner's link and its membership together: a company written alone
    // would leave its owner without a membership for good, as a second press only connects.
    auto companyRef = docs::companies(db).doc();
    const std::string companyId = companyRef.id();
    cloud::Map companyDoc{{cf::kId, companyId},
                          {cf::kName, company.businessName},
                          {cf::kOwnerId, uid},
                          {cf::kCreatedAt, cloud::Value::serverTimestamp()}};
    cloud::Map link{{pf::kCompanyId, companyId},
                    {pf::kRole, docs::role::kOwner},
                    {pf::kUpdatedAt, cloud::Value::serverTimestamp()}};
    const std::string ownerName = docs::trim(company.ownerName);
    // An account without a display name gets the business name, so a blank ownerName with "Corner
    // Shop" lists the owner as "Corner Shop".
    cloud::Map owner{{mf::kUserId, uid},
                     {mf::kName, ownerName.empty() ? company.businessName : ownerName},
                     {mf::kEmail, company.ownerEmail},
                     {mf::kRole, docs::role::kOwner},
                     {mf::kStatus, docs::memberStatus::kActive}};
    // Nothing reaches the store until commit, which applies all three writes or none.
    auto batch = db.batch();
    batch.set(companyRef, std::move(companyDoc));
    batch.set(profileRef, std::move(link), cloud::SetOptions::Merge());
    // The membership is stored under the owner's uid, which is what refuseOwnerMembership and
    // removeMember compare with to protect it.
    batch.set(docs::companyMember(db, companyId, uid), std::move(owner));
    auto committing = batch.commit();
    co_await std::move(committing);
    co_return CompanyConnection{companyId, true};
}

}  // namespace ostrel::companyusers
