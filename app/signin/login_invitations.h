#pragma once

// The sign-in screen's part of joining a company: the pending invitations addressed to an
// e-mail address, and which of them can be accepted. An invitation that cannot be honoured
// (its company or member missing or not matching) is passed over, so that an outdated one
// never keeps a valid one from being accepted.

#include <optional>
#include <string>

#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

namespace ostrel::shell {

// What an accepted invitation is made of.
struct AcceptableInvitation {
    std::string id;
    std::string companyId;
    std::string memberId;
    std::string role;        // trimmed, lower-case, "staff" when absent
    std::string name;        // the invitation's name, else the e-mail's local part
    std::string branchId;    // the member document's, trimmed
    std::string branchName;  // the member document's, trimmed
};

// Every pending invitation of `email` (already trimmed and lower-cased), in document-id order.
[[nodiscard]] QCoro::Task<cloud::QuerySnapshot> pendingInvitations(cloud::Firestore db,
                                                                   std::string email);

// The first invitation of `invitations` that can be accepted for `email`, or nullopt. Each one
// passed over gets a diagnostic line with its reason. `missingMemberText` is the reason given
// when the member document does not exist. Store errors are thrown.
[[nodiscard]] QCoro::Task<std::optional<AcceptableInvitation>> firstAcceptable(
    cloud::Firestore db, cloud::QuerySnapshot invitations, std::string email,
    std::string missingMemberText);

// The part of an e-mail address before its first "@".
std::string localPart(const std::string& email);

}  // namespace ostrel::shell
