#include "models/account_documents.h"

#include <QString>

#include <cloud/path.h>

#include "models/field_rules.h"

namespace ostrel::docs {

// The size is passed explicitly because a string_view need not end in a null byte. Only the ends
// are stripped: " Main  Street " becomes "Main  Street", with its inner blanks kept.
std::string trim(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .trimmed()
        .toStdString();
}

// QString lower-cases by Unicode rules whatever the system locale is, so "ADMIN" gives "admin" on
// every device and still matches the stored constants.
std::string lower(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

std::string text(const cloud::Map& map, std::string_view field) {
    return trim(fields::textForm(map.get(field)));
}

std::string lowerText(const cloud::Map& map, std::string_view field) {
    return lower(text(map, field));
}

std::string roleOf(const cloud::Map& map) {
    // Only a missing role falls back to staff. A stored blank role is not null, so it comes back
    // as "" and equals none of the role constants.
    if (map.get(profileField::kRole).isNull())
        return role::kStaff;
    return lowerText(map, profileField::kRole);
}

std::string branchNameOf(const cloud::Map& branch) {
    const cloud::Value& name = branch.get(branchField::kName);
    if (name.isNull())
        return kUnnamedBranch;
    // Not trimmed, unlike text(), and a stored empty name is returned as it is, without the
    // placeholder.
    return fields::textForm(name);
}

bool isPlatformOwner(const cloud::Map& platformOwnerDoc) {
    return lowerText(platformOwnerDoc, platformOwnerField::kRole) == role::kPlatformOwner;
}

bool isPlatformOwnerExact(const cloud::Map& platformOwnerDoc) {
    const cloud::Value& value = platformOwnerDoc.get(platformOwnerField::kRole);
    // The type is tested before asString, so a role that is not text gives false. " Platform_Owner
    // " passes isPlatformOwner but fails here.
    return value.isString() && value.asString() == role::kPlatformOwner;
}

// Hands back the caller's own reference so that it can wrap an argument in place; do not keep the
// result of a call made with a temporary string.
const std::string& checkedId(std::string_view what, const std::string& id) {
    if (auto problem = cloud::segmentProblem(id))
        throw InvalidIdError("Invalid " + std::string(what) + " id \"" + id + "\": " + *problem +
                             ".");
    return id;
}

cloud::DocumentReference userProfile(const cloud::Firestore& db, const std::string& uid) {
    return db.collection(kUsers).doc(checkedId("user", uid));
}

// Only uid is checked; name reaches collection() unchecked, so pass one of the collection
// constants.
cloud::CollectionReference userCollection(const cloud::Firestore& db, const std::string& uid,
                                          const char* name) {
    return userProfile(db, uid).collection(name);
}

cloud::DocumentReference userInvoiceCounter(const cloud::Firestore& db, const std::string& uid) {
    return userCollection(db, uid, kSettings).doc(kInvoiceSettings);
}

cloud::DocumentReference companyInvoiceCounter(const cloud::Firestore& db,
                                               const std::string& companyId) {
    return companyCollection(db, companyId, kSettings).doc(kCompanyInvoiceCounter);
}

cloud::DocumentReference platformOwner(const cloud::Firestore& db, const std::string& uid) {
    return db.collection(kPlatformOwners).doc(checkedId("user", uid));
}

cloud::CollectionReference companies(const cloud::Firestore& db) {
    return db.collection(kCompanies);
}

cloud::DocumentReference company(const cloud::Firestore& db, const std::string& companyId) {
    return companies(db).doc(checkedId("company", companyId));
}

cloud::CollectionReference companyCollection(const cloud::Firestore& db,
                                             const std::string& companyId, const char* name) {
    return company(db, companyId).collection(name);
}

cloud::CollectionReference companyMembers(const cloud::Firestore& db,
                                          const std::string& companyId) {
    return companyCollection(db, companyId, kMembers);
}

// The parent reference is built first, so when both ids are invalid the error names the company,
// not the member.
cloud::DocumentReference companyMember(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& memberId) {
    return companyMembers(db, companyId).doc(checkedId("member", memberId));
}

cloud::CollectionReference companyBranches(const cloud::Firestore& db,
                                           const std::string& companyId) {
    return companyCollection(db, companyId, kBranches);
}

cloud::DocumentReference companyBranch(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& branchId) {
    return companyBranches(db, companyId).doc(checkedId("branch", branchId));
}

cloud::DocumentReference creditAccount(const cloud::Firestore& db, const std::string& companyId,
                                       const std::string& creditAccountId) {
    return companyCollection(db, companyId, kCreditAccounts)
        .doc(checkedId("credit account", creditAccountId));
}

cloud::CollectionReference creditEntries(const cloud::Firestore& db, const std::string& companyId,
                                         const std::string& creditAccountId) {
    return creditAccount(db, companyId, creditAccountId).collection(kEntries);
}

cloud::CollectionReference creditPayments(const cloud::Firestore& db, const std::string& companyId,
                                          const std::string& creditAccountId) {
    return creditAccount(db, companyId, creditAccountId).collection(kPayments);
}

cloud::CollectionReference invitations(const cloud::Firestore& db) {
    return db.collection(kInvitations);
}

cloud::DocumentReference invitation(const cloud::Firestore& db, const std::string& invitationId) {
    return invitations(db).doc(checkedId("invitation", invitationId));
}

}  // namespace ostrel::docs
