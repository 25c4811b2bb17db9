/*
 * Produces stored documents through the application's own model classes and reduces read results
 * to lists of ids. A test first calls profile(), which signs in if needed and decides what the
 * caller may see, then seeds maps below company() or legacy() paths. It then compares the ids a
 * service call returns with those it expects, usually through sorted() so that order does not
 * count. legacy() asks the service for the current user, so it needs a signed-in account.
 */
#pragma once

// Shared pieces of the read tests: valid record documents, a profile helper and id lists.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "service_fixture.h"

namespace testsupport {

inline constexpr const char* kCompany = "c1";

inline cloud::Map productMap(const std::string& id, const std::string& branch) {
    return ostrel::Product({.id = id, .name = "P " + id, .stockQuantity = 5, .branchId = branch})
        .toMap();
}
inline cloud::Map customerMap(const std::string& id, const std::string& branch,
                              bool deleted = false) {
    return ostrel::Customer({.id = id, .name = "C " + id, .branchId = branch, .isDeleted = deleted})
        .toMap();
}
inline cloud::Map saleMap(const std::string& id, const std::string& branch) {
    return ostrel::BusinessTransaction({.id = id, .quantity = 1, .branchId = branch}).toMap();
}
inline cloud::Map expenseMap(const std::string& id, const std::string& branch) {
    return ostrel::BusinessExpense({.id = id, .title = "E " + id, .branchId = branch}).toMap();
}
inline cloud::Map creditAccountMap(const std::string& id, const std::string& branch) {
    // The record's id doubles as the customer id, so records with different ids also belong to
    // different customers.
    return ostrel::CreditAccount({.id = id, .customerId = id, .branchId = branch}).toMap();
}
inline cloud::Map creditEntryMap(const std::string& id, const std::string& branch,
                                 ostrel::DateTime date = ostrel::DateTime()) {
    return ostrel::CreditEntry({.id = id, .transactionId = id, .branchId = branch, .date = date})
        .toMap();
}

template <typename Record>
std::vector<std::string> idsOf(const std::vector<Record>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records)
        ids.push_back(r.id());
    return ids;
}
// For a vector of maps this overload wins over the template, because a non-template function is
// preferred when both match equally well.
inline std::vector<std::string> idsOf(const std::vector<cloud::Map>& maps) {
    std::vector<std::string> ids;
    for (const auto& m : maps)
        ids.push_back(ostrel::fields::textForm(m.get("id")));
    // Takes the "id" field inside the map, so a map that lacks it does not yield its document's
    // id.
    return ids;
}
// Takes a copy, so the caller's list keeps its order.
inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class ReadsFixture : public ServiceFixture {
protected:
    // Signs in (once) and writes the profile; a field given as nullopt is left out.
    void profile(std::optional<std::string> role, std::optional<std::string> branch,
                 std::string companyId = kCompany) {
        // A second call in the same test keeps the account and replaces its profile, so a test can
        // change role or branch midway.
        if (!auth.currentUser())
            signIn();
        cloud::Map p{{"companyId", companyId}};
        // Leaving the field out is not the same as storing "": a missing role and a blank one are
        // separate inputs for the service.
        if (role)
            p.set("role", *role);
        if (branch)
            p.set("branchId", *branch);
        setProfile(std::move(p));
    }
    std::string company(const std::string& rest) {
        return std::string("companies/") + kCompany + "/" + rest;
    }
    std::string legacy(const std::string& rest) {
        return "users/" + service._userId() + "/" + rest;
    }
};

}  // namespace testsupport
