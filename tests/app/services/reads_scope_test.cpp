// Branch scope of every scoped read, per role and branch of the caller.
#include <gtest/gtest.h>

#include "reads_support.h"

namespace testsupport {
namespace {

using ostrel::DatabaseService;

// One row of the test table: a way to write a document into a collection and the service call that
// should read it back. Both are plain function pointers, so a row can use a helper function or a
// lambda without captures. `read` reduces the records to ids, which lets one test body compare
// reads that return different types.
struct ScopedRead {
    const char* name;
    const char* collection;  // below companies/c1/
    cloud::Map (*make)(const std::string& id, const std::string& branch);
    std::vector<std::string> (*read)(DatabaseService&);
    // Reads of the account's legacy collection that run whatever the scope.
    int legacyQueries;
    // Branch documents are scoped by their own id.
    bool byDocumentId = false;
};

// customerMap and creditEntryMap take a third parameter with a default. Defaults do not carry over
// to a function pointer, so these two need a two-argument lambda, while productMap and the like
// fit directly.
const ScopedRead kReads[] = {
    {"getProducts", "products", productMap,
     [](DatabaseService& s) { return idsOf(await(s.getProducts())); }, 1},
    {"getCustomers", "customers",
     [](const std::string& id, const std::string& b) { return customerMap(id, b); },
     [](DatabaseService& s) { return idsOf(await(s.getCustomers())); }, 0},
    {"getCompanyTransactions", "transactions", saleMap,
     [](DatabaseService& s) { return idsOf(await(s.getCompanyTransactions())); }, 0},
    {"getExpenses", "expenses", expenseMap,
     [](DatabaseService& s) { return idsOf(await(s.getExpenses())); }, 1},
    {"getCreditAccounts", "creditAccounts", creditAccountMap,
     [](DatabaseService& s) { return idsOf(await(s.getCreditAccounts())); }, 0},
    {"getCreditEntries", "creditAccounts/acc1/entries",
     [](const std::string& id, const std::string& b) { return creditEntryMap(id, b); },
     [](DatabaseService& s) { return idsOf(await(s.getCreditEntries("acc1"))); }, 0},
    {"getCompanyBranches", "branches",
     [](const std::string&, const std::string&) {
         // No branchId is stored, so the document id alone tells one branch from another.
         return cloud::Map{{"name", "Branch"}};
     },
     [](DatabaseService& s) { return idsOf(await(s.getCompanyBranches())); }, 0, true},
};

// Record branches seeded in every collection: two branches, none, and the company itself.
const char* const kBranches[] = {"b1", "b2", "", kCompany};

// An unset role or branch is left out of the profile, which differs from a blank text such as "
// ".
struct RoleCase {
    const char* name;
    std::optional<std::string> role;
    std::optional<std::string> branch;
    // nullopt: every record; otherwise only this branch ("" for nothing at all).
    std::optional<std::string> sees;
};

// A role text that is not known ("cashier") expects every record, even with a branch set, while a
// missing role is held to its branch like staff. " Manager " and " b2 " expect the same result as
// "manager" and "b2", so case and outer blanks must not matter.
const RoleCase kRoles[] = {
    {"owner_with_branch", "owner", "b1", std::nullopt},
    {"admin", "admin", std::nullopt, std::nullopt},
    {"platform_owner", "platform_owner", std::nullopt, std::nullopt},
    {"unknown_role", "cashier", "b1", std::nullopt},
    {"manager_padded_role", " Manager ", "b1", "b1"},
    {"staff_padded_branch", "staff", " b2 ", "b2"},
    {"manager_without_branch", "manager", std::nullopt, ""},
    {"staff_blank_branch", "staff", "   ", ""},
    {"missing_role_is_staff", std::nullopt, "b2", "b2"},
    {"missing_role_without_branch", std::nullopt, std::nullopt, ""},
};

// GoogleTest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const RoleCase& c, std::ostream* os) {
    *os << c.name;
}

// A fixture is constructed per role case, so each role starts on an empty backend of its own.
class ScopeTest : public ReadsFixture, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(ScopeTest, EveryScopedReadFollowsTheCallersBranch) {
    const RoleCase& c = GetParam();
    profile(c.role, c.branch);
    for (const ScopedRead& r : kReads) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> all, expected;
        for (const char* branch : kBranches) {
            // An empty id would leave the document path without its last segment, and the company
            // is not a branch document. The std::string comparison checks the text, where two char
            // pointers would compare addresses.
            if (r.byDocumentId && (std::string(branch).empty() || branch == std::string(kCompany)))
                continue;
            // The id tells which branch the record carries: "b1" becomes "in-b1" and "" becomes
            // "in-none".
            std::string id =
                r.byDocumentId ? branch : std::string("in-") + (*branch ? branch : "none");
            put(company(r.collection) + "/" + id, r.make(id, branch));
            // For sees = "b1" the expected list is just "in-b1", so records without a branch or
            // under the company id stay hidden. The test for an empty `sees` keeps "" from
            // matching the record seeded with branch "".
            if (!c.sees || (!c.sees->empty() && *c.sees == branch))
                expected.push_back(id);
        }
        // Clears what the set-up calls added, so the count below belongs to this read.
        hooks().resetCounts();
        EXPECT_EQ(sorted(r.read(service)), sorted(expected));
        if (c.sees && c.sees->empty()) {
            EXPECT_EQ(hooks().callCount("query"), r.legacyQueries)
                << "the company collection was queried";
        }
    }
}

// Test names may hold only letters, digits and underscores and must be unique, which the names in
// kRoles have to respect.
INSTANTIATE_TEST_SUITE_P(Roles, ScopeTest, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return std::string(info.param.name); });

// A staff member without a branch gets nothing even though the store would refuse nothing:
// the company collections are never asked (a query there would fail here).
TEST_F(ReadsFixture, NoBranchNeverTouchesTheCompanyCollections) {
    profile("staff", std::nullopt);
    // The record has no branch either, so a read that matched a blank branch with a blank branch
    // would return it.
    put(company("products/p1"), productMap("p1", ""));
    // The failure is tied to "companies/", so the queries that getProducts and getExpenses make on
    // the account's legacy collection still go through.
    hooks().failNext("query", cloud::Exception("permission-denied", "company queried"), 100,
                     "companies/");
    EXPECT_TRUE(await(service.getProducts()).empty());
    EXPECT_TRUE(await(service.getCustomers()).empty());
    EXPECT_TRUE(await(service.getCompanyTransactions()).empty());
    EXPECT_TRUE(await(service.getExpenses()).empty());
    EXPECT_TRUE(await(service.getCreditAccounts()).empty());
    EXPECT_TRUE(await(service.getCreditEntries("acc1")).empty());
    EXPECT_TRUE(await(service.getCompanyBranches()).empty());
}

}  // namespace
}  // namespace testsupport
