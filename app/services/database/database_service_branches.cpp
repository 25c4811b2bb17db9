// Branch documents: created, edited and deleted by the branches screen, and the two queries of
// its overview. The screen holds the company id it read once; every id is checked here before
// it becomes a path segment.
#include <utility>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

namespace ostrel {
namespace {

namespace bf = docs::branchField;

constexpr const char* kNameRequired = "Please enter a branch name.";
constexpr const char* kInvalidStatus = "Invalid branch status.";

// The fields as stored: trimmed, and refused before any write when they cannot be stored.
DatabaseService::BranchFields checkedFields(DatabaseService::BranchFields fields) {
    fields.name = docs::trim(fields.name);
    fields.address = docs::trim(fields.address);
    fields.phone = docs::trim(fields.phone);
    fields.email = docs::trim(fields.email);
    if (fields.name.empty())
        throw ServiceError(kNameRequired);
    if (fields.status != docs::branchStatus::kActive &&
        fields.status != docs::branchStatus::kInactive)
        throw ServiceError(kInvalidStatus);
    return fields;
}

constexpr const char* kOwnerOnly = "Only the company owner can manage branches.";

// The caller's right is read from the store when the write is made, not taken from the role
// the screen read when it opened: the profile must still name this company with the role
// "owner".
QCoro::Task<void> requireBranchOwner(cloud::Firestore db, std::string uid, std::string companyId) {
    auto reading = docs::userProfile(db, uid).get();
    const cloud::DocumentSnapshot profile = co_await std::move(reading);
    if (!profile.exists() ||
        docs::lowerText(profile.data(), docs::profileField::kRole) != docs::role::kOwner ||
        docs::text(profile.data(), docs::profileField::kCompanyId) != companyId)
        throw ServiceError(kOwnerOnly);
}

QCoro::Task<std::vector<cloud::Map>> fieldsOfQuery(cloud::Query query) {
    auto reading = query.get();
    const auto snapshot = co_await reading;
    std::vector<cloud::Map> out;
    out.reserve(snapshot.size());
    for (const auto& doc : snapshot.docs())
        out.push_back(doc.data());
    co_return out;
}

}  // namespace

QCoro::Task<std::string> DatabaseService::createBranch(std::string companyId, BranchFields fields) {
    auto* self = this;
    detail::requireSegment("company", companyId);
    const BranchFields f = checkedFields(std::move(fields));
    const std::string uid = self->_userId();
    auto checking = requireBranchOwner(self->m_db, uid, companyId);
    co_await std::move(checking);
    auto ref = docs::companyBranches(self->m_db, companyId).doc();
    // A plain set of the whole document, in the stored field order.
    cloud::Map document{
        {bf::kId, ref.id()},
        {bf::kName, f.name},
        {bf::kAddress, f.address},
        {bf::kPhone, f.phone},
        {bf::kEmail, f.email},
        {bf::kStatus, f.status},
        {bf::kCreatedAt, cloud::Value::serverTimestamp()},
        {bf::kCreatedBy, uid},
    };
    auto writing = ref.set(std::move(document));
    co_await writing;
    co_return ref.id();
}

QCoro::Task<void> DatabaseService::updateBranch(std::string companyId, std::string branchId,
                                                BranchFields fields) {
    auto* self = this;
    detail::requireSegment("company", companyId);
    detail::requireSegment("branch", branchId);
    const BranchFields f = checkedFields(std::move(fields));
    auto checking = requireBranchOwner(self->m_db, self->_userId(), companyId);
    co_await std::move(checking);
    // An update, not a set: a branch deleted meanwhile fails instead of coming back without
    // its id, creation time and creator.
    cloud::Map change{
        {bf::kName, f.name},     {bf::kAddress, f.address},
        {bf::kPhone, f.phone},   {bf::kEmail, f.email},
        {bf::kStatus, f.status}, {bf::kUpdatedAt, cloud::Value::serverTimestamp()},
    };
    auto writing = docs::companyBranch(self->m_db, companyId, branchId).update(std::move(change));
    co_await writing;
}

QCoro::Task<void> DatabaseService::deleteBranch(std::string companyId, std::string branchId) {
    auto* self = this;
    detail::requireSegment("company", companyId);
    detail::requireSegment("branch", branchId);
    auto checking = requireBranchOwner(self->m_db, self->_userId(), companyId);
    co_await std::move(checking);
    // Only the branch document: members and records keep its id, and their readers show an
    // unknown branch for it.
    auto removing = docs::companyBranch(self->m_db, companyId, branchId).remove();
    co_await removing;
}

QCoro::Task<std::vector<cloud::Map>> DatabaseService::getBranchMembers(std::string companyId,
                                                                       std::string branchId) {
    auto* self = this;
    detail::requireSegment("company", companyId);
    detail::requireSegment("branch", branchId);
    auto query = docs::companyMembers(self->m_db, companyId)
                     .where(docs::memberField::kBranchId, cloud::Value(branchId));
    auto reading = fieldsOfQuery(std::move(query));
    co_return co_await reading;
}

QCoro::Task<std::vector<cloud::Map>> DatabaseService::getBranchCustomers(std::string companyId,
                                                                         std::string branchId) {
    auto* self = this;
    detail::requireSegment("company", companyId);
    detail::requireSegment("branch", branchId);
    auto query = docs::companyCollection(self->m_db, companyId, docs::kCustomers)
                     .where("branchId", cloud::Value(branchId));
    auto reading = fieldsOfQuery(std::move(query));
    co_return co_await reading;
}

}  // namespace ostrel
