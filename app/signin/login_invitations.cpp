/*
 * Looks for the first pending invitation that its company's member document confirms.
 * firstAcceptable() hands the snapshots one by one to examine(), which returns either a filled
 * invitation or the reason against it. A refusal is a value, logged and passed over, while a store
 * error is an exception and ends the whole search. The e-mail must arrive trimmed and lower-cased,
 * since it is compared with lower-cased member data.
 */
#include "login_invitations.h"

#include "models/account_documents.h"
#include "ui/shell_support.h"

namespace ostrel::shell {

namespace mf = docs::memberField;
namespace inf = docs::invitationField;

namespace {

// Why an invitation cannot be accepted; empty when it can. Reads the member document.
struct Examined {
    std::optional<AcceptableInvitation> invitation;
    std::string reason;
};

// The parameters are taken by value so that they live in the coroutine's frame across the wait;
// data refers into snapshot.
QCoro::Task<Examined> examine(cloud::Firestore db, cloud::DocumentSnapshot snapshot,
                              std::string email, std::string missingMemberText) {
    const cloud::Map& data = snapshot.data();
    AcceptableInvitation inv;
    inv.id = snapshot.id();
    inv.companyId = docs::text(data, inf::kCompanyId);
    inv.memberId = docs::text(data, inf::kMemberId);
    inv.role = docs::roleOf(data);
    inv.name = docs::text(data, inf::kName);
    if (inv.name.empty())
        inv.name = localPart(email);

    if (inv.companyId.empty() || inv.memberId.empty())
        co_return Examined{std::nullopt, "This invitation is missing company information."};
    // Written by another account: each id must be one path segment before it names a path.
    std::optional<cloud::DocumentReference> memberRef;
    // A malformed id is turned into a reason here; let through as an exception, it would keep the
    // later invitations from being tried.
    try {
        memberRef = docs::companyMember(db, inv.companyId, inv.memberId);
    } catch (const docs::InvalidIdError& e) {
        co_return Examined{std::nullopt, e.what()};
    }
    auto member = co_await memberRef->get();
    if (!member.exists())
        co_return Examined{std::nullopt, missingMemberText};
    if (member.data().empty())
        co_return Examined{std::nullopt, "Company membership information could not be read."};
    const cloud::Map& m = member.data();
    if (docs::lowerText(m, mf::kEmail) != email)
        co_return Examined{std::nullopt, "This invitation does not belong to this account."};
    if (docs::lowerText(m, mf::kStatus) != docs::memberStatus::kPending)
        co_return Examined{std::nullopt, "This company invitation is no longer pending."};
    // An invitation without a role counts as "staff", so its member document must say "staff" too.
    if (docs::lowerText(m, mf::kRole) != inv.role)
        co_return Examined{std::nullopt,
                           "The invitation information does not match the company member."};
    // The branch comes from the member document, not from the invitation.
    inv.branchId = docs::text(m, mf::kBranchId);
    inv.branchName = docs::text(m, mf::kBranchName);
    co_return Examined{std::move(inv), {}};
}

}  // namespace

std::string localPart(const std::string& email) {
    return email.substr(0, email.find('@'));
}

QCoro::Task<cloud::QuerySnapshot> pendingInvitations(cloud::Firestore db, std::string email) {
    auto query = docs::invitations(db)
                     .where(inf::kEmail, cloud::Value(email))
                     .where(inf::kStatus, cloud::Value(docs::invitationStatus::kPending));
    co_return co_await query.get();
}

QCoro::Task<std::optional<AcceptableInvitation>> firstAcceptable(cloud::Firestore db,
                                                                 cloud::QuerySnapshot invitations,
                                                                 std::string email,
                                                                 std::string missingMemberText) {
    for (const auto& snapshot : invitations.docs()) {
        auto examining = examine(db, snapshot, email, missingMemberText);
        auto examined = co_await std::move(examining);
        // The search stops here, so the member documents of later invitations are not read.
        if (examined.invitation)
            co_return std::move(examined.invitation);
        log("INVITATION PASSED OVER: " + snapshot.id() + ": " + examined.reason);
    }
    co_return std::nullopt;
}

}  // namespace ostrel::shell
