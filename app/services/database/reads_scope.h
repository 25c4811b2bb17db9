#pragma once

// The caller's scope, shared by the data service's reads: which company, and which branch
// when the role sees one branch only.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/firestore.h>

#include "models/account_documents.h"
#include "models/date_time.h"
#include "models/record_errors.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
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

// Converts the documents [first, last), at most `limit` records. A document that does not
// convert is left out, so that one damaged record never hides the others; its path reaches the
// debug console and the count of those left out `tally`. Nothing is written to it.
template <typename Record, typename Iterator>
std::vector<Record> convertDocuments(const DatabaseService::UnreadableTally& tally, Iterator first,
                                     Iterator last, size_t limit = static_cast<size_t>(-1)) {
    const DateTime::ConversionRun run;
    std::vector<Record> records;
    records.reserve(std::min(limit, static_cast<size_t>(std::distance(first, last))));
    size_t unreadable = 0;
    size_t read = 0;
    for (; first != last && records.size() < limit; ++first, ++read) {
        const cloud::DocumentSnapshot& doc = *first;
        try {
            records.push_back(Record::fromMap(doc.data()));
        } catch (const RecordError& e) {
            ++unreadable;
            log("UNREADABLE RECORD LEFT OUT: " + doc.reference().path() + ": " + e.what());
        }
    }
    if (unreadable > 0) {
        log("LIST READ: " + std::to_string(unreadable) + " of " + std::to_string(read) +
            " records could not be read");
        tally.add(unreadable);
    }
    return records;
}

template <typename Record>
std::vector<Record> convertAll(const DatabaseService::UnreadableTally& tally,
                               const cloud::QuerySnapshot& snapshot) {
    return convertDocuments<Record>(tally, snapshot.docs().begin(), snapshot.docs().end());
}

}  // namespace ostrel::detail
