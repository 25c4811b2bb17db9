#pragma once

// The caller's scope, shared by the data service's reads: which company, and which branch
// when the role sees one branch only.

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/service_error.h"

namespace ostrel::detail {

// The field that puts a record in a branch.
inline constexpr const char* kScopeBranchId = "branchId";

// The caller's company, role and branch, normalised.
struct Caller {
    std::string companyId;
    std::string role;
    std::string branchId;

    // Managers and staff see their own branch only, and nothing at all without one.
    bool branchOnly() const { return role == docs::role::kManager || role == docs::role::kStaff; }
    bool seesNothing() const { return branchOnly() && branchId.empty(); }
};

// The profile read three times through the members that need a non-empty profile.
inline QCoro::Task<Caller> callerFromProfileFields(DatabaseService* service) {
    Caller caller;
    caller.companyId = co_await service->_companyId();
    caller.role = co_await service->_userRole();
    caller.branchId = co_await service->_userBranchId();
    co_return caller;
}

// The profile read once; an existing profile without fields reaches the company check.
inline QCoro::Task<Caller> callerFromProfile(DatabaseService* service) {
    auto profile = co_await service->_getCurrentUserProfile();
    Caller caller{DatabaseService::companyIdOf(profile), DatabaseService::roleOf(profile),
                  DatabaseService::branchIdOf(profile)};
    if (caller.companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    co_return caller;
}

// The records of `collection` the caller may see; nothing when the caller sees no record, in
// which case the store is not asked at all.
inline std::optional<cloud::Query> scoped(const cloud::CollectionReference& collection,
                                          const Caller& caller) {
    if (!caller.branchOnly())
        return cloud::Query(collection);
    if (caller.branchId.empty())
        return std::nullopt;
    return collection.where(kScopeBranchId, cloud::Value(caller.branchId));
}

}  // namespace ostrel::detail
