/*
 * Decides how a signed-in account goes on: one whose profile names a company is verified by
 * connected(), any other is matched against its pending invitations and, failing those, may become
 * the owner of a new company. run() has to come first, because it fills the uid, email and display
 * name that the later steps read. Ordinary ends are returned as an Outcome, while refusals and
 * failed reads or writes leave as exceptions for whoever awaits run(). Progress goes to the gate
 * through a QPointer, so the check can outlive the gate.
 */
#include "invitation_check.h"

#include <exception>

#include "invitation_gate.h"
#include "models/account_documents.h"
#include "services/account_creation_tracker.h"

namespace ostrel {

namespace pf = docs::profileField;
namespace mf = docs::memberField;
namespace inf = docs::invitationField;

namespace {

constexpr int kFrame = 42;

// Owner and platform owner are left out, so a member document naming one of them cannot put that
// role into a profile through syncFromMember() or alreadyActive(). The comparison is exact, so
// callers pass lower-cased text.
bool isInvitedRole(const std::string& role) {
    return role == docs::role::kAdmin || role == docs::role::kManager ||
           role == docs::role::kStaff;
}

std::string upper(const std::string& text) {
    return QString::fromStdString(text).toUpper().toStdString();
}

std::string localPart(const std::string& email) {
    // Without an '@', find() returns npos and the whole text is the result.
    return email.substr(0, email.find('@'));
}

// The role as stored (its text form), for the diagnostics.
std::string storedRole(const cloud::Map& profile) {
    const cloud::Value& role = profile.get(pf::kRole);
    if (role.isNull())
        return "unknown";
    // A role stored with another type is logged in its debug form instead of being hidden.
    return role.isString() ? role.asString() : role.debugString();
}

// An invitation that cannot be honoured: passed over, never an error page.
struct PassOver {
    std::string reason;
};

}  // namespace

// The fields as the invitation document states them, not yet confirmed by the member document. The
// name may be empty; accept() then falls back to the local part of the email.
struct InvitationCheck::Invitation {
    std::string id;
    std::string companyId;
    std::string memberId;
    std::string role;
    std::string name;
};

// The verdict of examine(). It starts as Invalid, so acceptance needs an explicit decision. The
// reason is filled for Invalid only, and the member map stays empty until a member document with
// data has been read.
struct InvitationCheck::Candidate {
    enum class Kind { Pending, AlreadyActive, Invalid };
    Kind kind = Kind::Invalid;
    std::string reason;
    Invitation invitation;
    cloud::Map member;
};

InvitationCheck::InvitationCheck(gates::Backend backend, QPointer<InvitationGate> gate)
    : m_backend(std::move(backend)), m_gate(std::move(gate)) {}

void InvitationCheck::setStep(const char* step) {
    // Kept here as well as in the gate, so the log lines can name the step after the gate has
    // gone.
    m_step = step;
    if (m_gate)
        m_gate->setStep(step);
}

QCoro::Task<InvitationCheck::Outcome> InvitationCheck::run() {
    setStep(InvitationGate::kStepStarting);
    auto user = m_backend.currentUser();
    if (!user)
        co_return Outcome{};
    m_uid = user->uid();
    // Normalised once, because the invitation query and the member comparison in examine() both
    // test this text for equality.
    m_email = docs::lower(docs::trim(user->email().value_or("")));
    m_displayName = docs::trim(user->displayName().value_or(""));
    // Invitations are found by email address, so without one the check stops before its first
    // read.
    if (m_email.empty())
        throw gates::GateFailure("The logged-in account has no email address.");
    gates::logBlock({"INVITATION GATE CHECK", "USER UID: " + m_uid, "USER EMAIL: " + m_email},
                    kFrame);

    // An account creation in this program writes the profile after the account is signed in.
    co_await AccountCreationTracker::instance().idle();

    setStep(InvitationGate::kStepExisting);
    auto profileRef = docs::userProfile(db(), m_uid);
    auto snapshot = co_await profileRef.get();
    // A profile document without fields counts as no profile. One that has fields but no company
    // also goes through the invitations, but with hasProfile set, which keeps
    // createOwnerDocuments() from running for it.
    const bool hasProfile = snapshot.exists() && !snapshot.data().empty();
    if (hasProfile && !docs::text(snapshot.data(), pf::kCompanyId).empty()) {
        cloud::Map profile = snapshot.data();
        co_return co_await connected(std::move(profile));
    }
    co_return co_await viaInvitations(hasProfile);
}

// The profile is taken by value, so it stays valid in this coroutine's frame across the awaits
// below.
QCoro::Task<InvitationCheck::Outcome> InvitationCheck::connected(cloud::Map profile) {
    const std::string companyId = docs::text(profile, pf::kCompanyId);
    const std::string role = docs::lowerText(profile, pf::kRole);
    // Comes before the membership check: an owner whose onboarding has not started is sent there
    // directly. Both conditions must hold; an owner with any other onboarding status goes on to
    // the normal path.
    if (role == docs::role::kOwner &&
        docs::text(profile, pf::kBusinessOnboardingStatus) == docs::onboarding::kNotStarted) {
        gates::log("NEW OWNER BUSINESS ONBOARDING REQUIRED.");
        co_return Outcome{Outcome::Kind::Onboarding, {}};
    }
    gates::logBlock({"USER ALREADY CONNECTED TO COMPANY", "USER UID: " + m_uid,
                     "COMPANY ID: " + companyId, "ROLE: " + storedRole(profile)},
                    kFrame);

    // Any role other than these two, an empty or unknown one included, needs an active member
    // document. The profile's company id alone does not let the account through.
    if (role != docs::role::kOwner && role != docs::role::kPlatformOwner) {
        setStep(InvitationGate::kStepVerifying);
        const std::string memberId = docs::text(profile, pf::kMemberId);
        if (memberId.empty())
            throw gates::GateFailure(
                "Your company membership information is missing. Please contact the company "
                "owner.");
        auto memberRef = docs::companyMember(db(), companyId, memberId);
        auto member = co_await memberRef.get();
        if (!member.exists())
            throw gates::GateFailure(
                "Your company membership has been removed. Please contact the company owner.");
        if (member.data().empty())
            throw gates::GateFailure("Your company membership could not be verified.");
        // The document must be active and also carry this uid, so a member id that now belongs to
        // another account is refused.
        if (docs::text(member.data(), mf::kUserId) != m_uid ||
            docs::lowerText(member.data(), mf::kStatus) != docs::memberStatus::kActive)
            throw gates::GateFailure(
                "Your company membership is no longer active. Please contact the company owner.");
        gates::log("STAFF MEMBERSHIP VERIFIED.");
        gates::log("MEMBER ID: " + memberId);
        co_await syncFromMember(profile, member.data());
    }
    gates::log("SKIPPING PENDING INVITATION CHECK");
    co_return Outcome{};
}

// Both maps are references that are read again after an await, so they must outlive the whole
// call. connected() ensures this by awaiting it directly while both live in its own frame.
QCoro::Task<void> InvitationCheck::syncFromMember(const cloud::Map& profile,
                                                  const cloud::Map& member) {
    // The owner edits the member document, never the profile: a demotion or a move to another
    // branch reaches the profile here. Only the invited roles are taken over.
    cloud::Map changes;
    const std::string memberRole = docs::lowerText(member, mf::kRole);
    // For example, a profile saying manager with a member document saying staff is changed to
    // staff. A member role of owner, or an empty one, leaves the profile's role as it is.
    if (isInvitedRole(memberRole) && memberRole != docs::lowerText(profile, pf::kRole))
        changes.set(pf::kRole, memberRole);
    bool branchChanged = false;
    // The member's field names are also used to read and write the profile, so both documents must
    // spell these two alike. An empty member value does not clear the branch in the profile.
    for (const char* field : {mf::kBranchId, mf::kBranchName}) {
        const std::string value = docs::text(member, field);
        if (!value.empty() && value != docs::text(profile, field)) {
            changes.set(field, value);
            branchChanged = true;
        }
    }
    if (changes.empty() || closed())
        co_return;
    auto ref = docs::userProfile(db(), m_uid);
    // Merging writes just the changed fields and leaves the rest of the profile alone.
    auto options = cloud::SetOptions::Merge();
    co_await ref.set(std::move(changes), options);
    if (branchChanged)
        gates::log("BRANCH INFORMATION RESTORED.");
    // The condition is worked out again because the map of changes was moved into the write; the
    // profile map still holds the old role.
    if (isInvitedRole(memberRole) && memberRole != docs::lowerText(profile, pf::kRole))
        gates::log("ROLE UPDATED FROM COMPANY MEMBERSHIP: " + memberRole);
}

QCoro::Task<InvitationCheck::Outcome> InvitationCheck::viaInvitations(bool hasProfile) {
    setStep(InvitationGate::kStepQuerying);
    gates::logBlock({"STEP: " + m_step, "USER UID: " + m_uid, "USER EMAIL: " + m_email}, kFrame);
    // Every pending invitation, not only the first: an outdated one must not hide a valid one.
    auto query = docs::invitations(db())
                     .where(inf::kEmail, cloud::Value(m_email))
                     .where(inf::kStatus, cloud::Value(docs::invitationStatus::kPending));
    auto results = co_await query.get();
    setStep(InvitationGate::kStepQueried);
    gates::logBlock({"INVITATION QUERY SUCCESS", "FOUND: " + std::to_string(results.size())},
                    kFrame);

    // The first usable invitation ends the loop. With three results, where the first names a
    // removed member and the second is valid, the first is logged and passed over, the second is
    // accepted and the third stays pending.
    for (const auto& invitation : results.docs()) {
        auto candidate = co_await examine(invitation);
        // Up to here the invitations were only read, so stopping leaves nothing half written.
        if (closed())
            co_return Outcome{};
        switch (candidate.kind) {
        case Candidate::Kind::Pending:
            co_await accept(std::move(candidate));
            co_return Outcome{};
        case Candidate::Kind::AlreadyActive:
            co_return co_await alreadyActive(std::move(candidate));
        case Candidate::Kind::Invalid:
            gates::logBlock({"INVITATION PASSED OVER", "INVITATION ID: " + invitation.id(),
                             "REASON: " + candidate.reason},
                            kFrame);
            break;
        }
    }
    gates::log(results.empty() ? "NO PENDING INVITATION FOUND."
                               : "NO VALID PENDING INVITATION FOUND.");
    // An account that has a profile but no company ends here: owner documents are created only for
    // an account without a profile.
    if (hasProfile || closed())
        co_return Outcome{};
    // A platform owner needs no company of its own: the dashboard shows it the console.
    auto ownerRef = docs::platformOwner(db(), m_uid);
    auto owner = co_await ownerRef.get();
    if (owner.exists() && docs::isPlatformOwner(owner.data())) {
        gates::log("PLATFORM OWNER WITHOUT A PROFILE: NO COMPANY IS CREATED.");
        co_return Outcome{};
    }
    // Last chance to stop before the owner documents are written, since the read above may have
    // taken a while.
    if (closed())
        co_return Outcome{};
    co_return co_await createOwnerDocuments();
}

// Reads and judges one invitation without writing anything. The snapshot is taken by value, so the
// reference to its data stays valid across the await. The tests run from the invitation's own ids
// to the member document's existence, email, status and role, and the first one that fails gives
// the reason.
QCoro::Task<InvitationCheck::Candidate> InvitationCheck::examine(
    cloud::DocumentSnapshot snapshot) {
    Candidate candidate;
    Invitation& inv = candidate.invitation;
    const cloud::Map& data = snapshot.data();
    inv.id = snapshot.id();
    inv.companyId = docs::text(data, inf::kCompanyId);
    inv.memberId = docs::text(data, inf::kMemberId);
    inv.role = docs::roleOf(data);
    inv.name = docs::text(data, inf::kName);
    gates::logBlock({"PENDING INVITATION FOUND.", "COMPANY ID: " + inv.companyId,
                     "MEMBER ID: " + inv.memberId, "ROLE: " + inv.role},
                    kFrame);
    auto invalid = [&candidate](std::string reason) {
        candidate.kind = Candidate::Kind::Invalid;
        candidate.reason = std::move(reason);
        return candidate;
    };
    if (inv.companyId.empty() || inv.memberId.empty())
        co_return invalid("This invitation is missing company information.");
    // Another party wrote these ids: each must be one path segment before it is used.
    try {
        docs::checkedId("company", inv.companyId);
        docs::checkedId("member", inv.memberId);
    } catch (const docs::InvalidIdError& e) {
        // Only a malformed id becomes a passed-over invitation here; another exception goes on to
        // the caller.
        co_return invalid(e.what());
    }

    const std::string memberPath = "companies/" + inv.companyId + "/members/" + inv.memberId;
    gates::log("ABOUT TO READ MEMBER DOCUMENT");
    gates::log("MEMBER PATH: " + memberPath);
    auto memberRef = docs::companyMember(db(), inv.companyId, inv.memberId);
    // An exception from this read is not turned into Invalid: it ends the whole check, and later
    // invitations are not tried.
    auto member = co_await memberRef.get();
    gates::log("MEMBER DOCUMENT READ SUCCESSFULLY");
    gates::log(std::string("MEMBER EXISTS: ") + (member.exists() ? "true" : "false"));
    if (!member.exists())
        co_return invalid(
            "The company membership associated with this invitation could not be found.");
    if (member.data().empty())
        co_return invalid("Company membership information could not be read.");
    candidate.member = member.data();
    const cloud::Map& m = candidate.member;
    if (docs::lowerText(m, mf::kEmail) != m_email)
        co_return invalid("This invitation does not belong to this account.");
    const std::string status = docs::lowerText(m, mf::kStatus);
    if (status == docs::memberStatus::kActive) {
        // Active under this uid means that an earlier acceptance got as far as the member update.
        // Under another uid the place is taken.
        if (docs::text(m, mf::kUserId) != m_uid)
            co_return invalid(
                "This company invitation has already been accepted by another account.");
        candidate.kind = Candidate::Kind::AlreadyActive;
        co_return candidate;
    }
    if (status != docs::memberStatus::kPending)
        co_return invalid("This company invitation is no longer available.");
    // accept() writes the invitation's role to the member and the profile, so the two must agree
    // first. An active member has returned before this test and its role may differ by now, which
    // is why alreadyActive() prefers the member's role.
    if (docs::lowerText(m, mf::kRole) != inv.role)
        co_return invalid("The invitation information does not match the company member.");
    candidate.kind = Candidate::Kind::Pending;
    co_return candidate;
}

// The branch comes from the member document, since examine() takes none from the invitation. The
// role is a parameter because the callers choose it differently: accept() passes the invitation's,
// alreadyActive() the member's where that is an invited role.
cloud::Map InvitationCheck::profileOfAcceptance(const Candidate& candidate,
                                                const std::string& role) const {
    return cloud::Map{
        {pf::kEmail, m_email},
        {pf::kCompanyId, candidate.invitation.companyId},
        {pf::kMemberId, candidate.invitation.memberId},
        {pf::kRole, role},
        {pf::kBranchId, docs::text(candidate.member, mf::kBranchId)},
        {pf::kBranchName, docs::text(candidate.member, mf::kBranchName)},
    };
}

cloud::Map InvitationCheck::invitationAccepted() const {
    return cloud::Map{
        {inf::kStatus, docs::invitationStatus::kAccepted},
        {inf::kUserId, m_uid},
        {inf::kAcceptedAt, cloud::Value::serverTimestamp()},
    };
}

// Three separate writes whose order matters: member, profile, invitation. If the run stops after
// the first, the invitation is still pending and the member is active under this uid, so the next
// check finds it as AlreadyActive and finishes the rest. Marking the invitation first would hide
// it from the pending query and leave the profile without its company.
QCoro::Task<void> InvitationCheck::accept(Candidate candidate) {
    const Invitation& inv = candidate.invitation;
    const std::string memberPath = "companies/" + inv.companyId + "/members/" + inv.memberId;
    gates::logBlock({"ABOUT TO ACCEPT MEMBER", "MEMBER PATH: " + memberPath,
                     "USER UID: " + m_uid, "USER EMAIL: " + m_email, "ROLE: " + inv.role},
                    kFrame);
    cloud::Map memberUpdate{
        {mf::kUserId, m_uid},
        {mf::kName, inv.name.empty() ? localPart(m_email) : inv.name},
        {mf::kEmail, m_email},
        {mf::kRole, inv.role},
        {mf::kStatus, docs::memberStatus::kActive},
        {mf::kAcceptedAt, cloud::Value::serverTimestamp()},
    };
    auto memberRef = docs::companyMember(db(), inv.companyId, inv.memberId);
    // The error is kept, logged with the member path and thrown on unchanged. Nothing below then
    // runs, so the profile and the invitation stay untouched.
    std::exception_ptr failure;
    try {
        co_await memberRef.update(std::move(memberUpdate));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        gates::logBlock({"MEMBER ACCEPTANCE UPDATE FAILED", "ERROR: " + gates::errorText(failure),
                         "STACK: InvitationGate::_checkInvitation > update " + memberPath},
                        kFrame);
        std::rethrow_exception(failure);
    }
    gates::log("MEMBER ACCEPTANCE UPDATE SUCCESS");

    auto profileRef = docs::userProfile(db(), m_uid);
    auto profile = profileOfAcceptance(candidate, inv.role);
    // With merging, the write creates a missing profile and keeps the fields of an existing one
    // that are not named in the map.
    auto merge = cloud::SetOptions::Merge();
    co_await profileRef.set(std::move(profile), merge);
    auto invitationRef = docs::invitation(db(), inv.id);
    auto accepted = invitationAccepted();
    co_await invitationRef.update(std::move(accepted));
    gates::logBlock({"INVITATION ACCEPTED SUCCESSFULLY", "EMAIL: " + m_email,
                     "COMPANY ID: " + inv.companyId, "MEMBER ID: " + inv.memberId,
                     "ROLE: " + inv.role},
                    kFrame);
}

QCoro::Task<InvitationCheck::Outcome> InvitationCheck::alreadyActive(Candidate candidate) {
    const Invitation& inv = candidate.invitation;
    const std::string memberRole = docs::lowerText(candidate.member, mf::kRole);
    gates::logBlock({"INVITATION ALREADY ACCEPTED", "USER UID: " + m_uid,
                     "USER EMAIL: " + m_email, "ROLE: " + memberRole},
                    kFrame);
    // An earlier acceptance stopped after the member update: finish it, so that the profile
    // names the company before the dashboard reads it.
    auto profileRef = docs::userProfile(db(), m_uid);
    // The member's current role wins over the invitation's: if the owner changed manager to staff
    // after the acceptance, staff is saved. A role outside the invited ones falls back to the
    // invitation's.
    auto profile = profileOfAcceptance(candidate, isInvitedRole(memberRole) ? memberRole : inv.role);
    auto merge = cloud::SetOptions::Merge();
    co_await profileRef.set(std::move(profile), merge);
    auto invitationRef = docs::invitation(db(), inv.id);
    auto accepted = invitationAccepted();
    co_await invitationRef.update(std::move(accepted));
    gates::log("PROFILE REPAIRED FROM ACCEPTED INVITATION.");
    co_return Outcome{Outcome::Kind::Success,
                      QStringLiteral("Invitation accepted successfully!\n\nWelcome! You are now "
                                     "an active ") +
                          QString::fromStdString(upper(memberRole)) +
                          QStringLiteral(" of this company.")};
}

QCoro::Task<InvitationCheck::Outcome> InvitationCheck::createOwnerDocuments() {
    // The account has neither a profile nor a company to join: it becomes the owner of a new
    // company, as at account creation. The transaction writes nothing when a profile appeared
    // meanwhile (a sign-in's acceptance still running), and keeps a company or member
    // document left from an earlier attempt.
    auto profileRef = docs::userProfile(db(), m_uid);
    auto companyRef = docs::company(db(), m_uid);
    // The uid serves as company id and as member id, so a repeated attempt meets the same three
    // documents instead of creating a second company.
    auto memberRef = docs::companyMember(db(), m_uid, m_uid);
    const std::string uid = m_uid;
    const std::string email = m_email;
    const std::string memberName = m_displayName.empty() ? localPart(m_email) : m_displayName;
    // Capturing by reference works because this coroutine's frame stays suspended until the
    // transaction ends. Firestore may run a handler more than once on a conflict, so it must not
    // change the captured values.
    auto handler = [&](cloud::Transaction& t) -> QCoro::Task<std::optional<cloud::Map>> {
        auto profile = co_await t.get(profileRef);
        if (profile.exists() && !profile.data().empty())
            co_return profile.data();
        // Both reads come before the first set, as Firestore transactions require reads to precede
        // writes.
        auto company = co_await t.get(companyRef);
        auto member = co_await t.get(memberRef);
        // Replaces the whole document, which at this point is missing or empty. No member id is
        // stored; connected() asks none of an owner. The onboarding status makes later checks
        // return Onboarding for as long as it stays at this value.
        t.set(profileRef, cloud::Map{
                              {pf::kEmail, email},
                              {pf::kCompanyId, uid},
                              {pf::kRole, docs::role::kOwner},
                              {pf::kBusinessOnboardingStatus, docs::onboarding::kNotStarted},
                              {pf::kCreatedAt, cloud::Value::serverTimestamp()},
                          });
        if (!company.exists())
            t.set(companyRef, cloud::Map{
                                  {docs::companyField::kCompanyName, ""},
                                  {docs::companyField::kOwnerId, uid},
                                  {docs::companyField::kOwnerEmail, email},
                                  {docs::companyField::kCreatedAt, cloud::Value::serverTimestamp()},
                              });
        if (!member.exists())
            t.set(memberRef, cloud::Map{
                                 {mf::kUserId, uid},
                                 {mf::kName, memberName},
                                 {mf::kEmail, email},
                                 {mf::kRole, docs::role::kOwner},
                                 {mf::kStatus, docs::memberStatus::kActive},
                                 {mf::kCreatedAt, cloud::Value::serverTimestamp()},
                             });
        // An empty result tells the code below that this transaction wrote the documents; a map is
        // the profile that was already there.
        co_return std::nullopt;
    };
    auto firestore = db();
    auto existing = co_await firestore.runTransaction(handler);
    if (existing) {
        gates::log("USER PROFILE APPEARED DURING THE CHECK.");
        // A profile that names a company gets the same verification as in run(). One without a
        // company ends the check with no documents created.
        if (!docs::text(*existing, pf::kCompanyId).empty()) {
            cloud::Map profile = std::move(*existing);
            co_return co_await connected(std::move(profile));
        }
        co_return Outcome{};
    }
    gates::logBlock({"OWNER DOCUMENTS CREATED", "USER UID: " + m_uid, "COMPANY ID: " + m_uid},
                    kFrame);
    gates::log("NEW OWNER BUSINESS ONBOARDING REQUIRED.");
    co_return Outcome{Outcome::Kind::Onboarding, {}};
}

}  // namespace ostrel
