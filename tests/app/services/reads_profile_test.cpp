// Which profile error each read raises, and in which order the checks come.
#include <functional>

#include <gtest/gtest.h>

#include "reads_support.h"

namespace testsupport {
namespace {

using ostrel::DatabaseService;
namespace msg = ostrel::messages;

// How a read finds the caller's profile.
enum class Source {
    Fields,   // _companyId, _userRole, _userBranchId: a profile without fields is "not found"
    Profile,  // _getCurrentUserProfile: a profile without fields has no company
    Account,  // the signed-in account only
};

struct Read {
    const char* name;
    Source source;
    void (*run)(DatabaseService&);
};

const Read kReads[] = {
    {"getProducts", Source::Fields, [](DatabaseService& s) { await(s.getProducts()); }},
    {"getCompanyTransactions", Source::Fields,
     [](DatabaseService& s) { await(s.getCompanyTransactions()); }},
    {"getExpenses", Source::Fields, [](DatabaseService& s) { await(s.getExpenses()); }},
    {"getCompanyBranches", Source::Fields,
     [](DatabaseService& s) { await(s.getCompanyBranches()); }},
    {"getCustomers", Source::Profile, [](DatabaseService& s) { await(s.getCustomers()); }},
    {"getCreditAccounts", Source::Profile,
     [](DatabaseService& s) { await(s.getCreditAccounts()); }},
    {"getCreditEntries", Source::Profile,
     [](DatabaseService& s) { await(s.getCreditEntries("a1")); }},
    {"getCreditPayments", Source::Profile,
     [](DatabaseService& s) { await(s.getCreditPayments("a1")); }},
    {"getCustomerById", Source::Profile,
     [](DatabaseService& s) { await(s.getCustomerById("k1")); }},
    {"getActivityLogs", Source::Profile, [](DatabaseService& s) { await(s.getActivityLogs()); }},
    {"getDeletedCustomers", Source::Profile,
     [](DatabaseService& s) { await(s.getDeletedCustomers()); }},
    {"getInvoices", Source::Account, [](DatabaseService& s) { await(s.getInvoices()); }},
};

// The error text of `run`, or "ok".
std::string outcome(const std::function<void()>& run) {
    try {
        run();
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

struct ProfileCase {
    const char* name;
    bool signedIn;
    std::optional<cloud::Map> profile;  // nullopt: no profile document
    // Expected outcome per source: Fields, Profile, Account.
    const char* expected[3];
};

const ProfileCase kCases[] = {
    {"signed_out", false, std::nullopt, {msg::kNotLoggedIn, msg::kNotLoggedIn, msg::kNotLoggedIn}},
    {"no_profile", true, std::nullopt, {msg::kProfileCouldNotBeFound, msg::kProfileNotFound, "ok"}},
    {"profile_without_fields",
     true,
     cloud::Map{},
     {msg::kProfileCouldNotBeFound, msg::kCompanyMissing, "ok"}},
    {"blank_company",
     true,
     cloud::Map{{"companyId", "   "}, {"role", "owner"}},
     {msg::kCompanyMissing, msg::kCompanyMissing, "ok"}},
    // A staff member (missing role) without a company meets the company check before any
    // rights check (activity log, deleted customers).
    {"staff_without_company",
     true,
     cloud::Map{{"branchId", "b1"}},
     {msg::kCompanyMissing, msg::kCompanyMissing, "ok"}},
    {"complete_owner",
     true,
     cloud::Map{{"companyId", " c1 "}, {"role", "OWNER"}},
     {"ok", "ok", "ok"}},
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileErrorTest : public ReadsFixture, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileErrorTest, EachReadRaisesTheMessageOfItsProfileSource) {
    const ProfileCase& c = GetParam();
    if (c.signedIn)
        signIn();
    if (c.profile)
        setProfile(*c.profile);
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(outcome([&] { r.run(service); }), c.expected[static_cast<int>(r.source)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A company id read from the profile becomes a path segment: one that cannot be fails clearly
// before anything is read from or written to the company.
TEST_F(ReadsFixture, CompanyIdThatIsNoPathSegmentFailsClearly) {
    profile("owner", std::nullopt, "x/y");
    put(legacy("products/p1"), productMap("p1", "b1"));
    hooks().resetCounts();
    const std::string expected = "Invalid company id \"x/y\": the id \"x/y\" contains \"/\".";
    for (const Read& r : kReads) {
        if (r.source == Source::Account)
            continue;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(outcome([&] { r.run(service); }), expected);
    }
    EXPECT_EQ(hooks().callCount("commit") + hooks().callCount("transaction.commit"), 0);
    EXPECT_FALSE(read(legacy("products/p1")).contains("copiedToCompanyIds"));
}

// Every read takes the profile from the store once; within a scope, reads after the first reuse
// it, and only while the scope lives and for the account it was read for.
TEST_F(ReadsFixture, AProfileScopeReadsTheProfileOnce) {
    profile("owner", std::nullopt);
    // Document reads: these reads read no other document than the profile.
    const auto profileReads = [&] { return hooks().callCount("get"); };
    const auto readAll = [&] {
        for (const Read& r : kReads) {
            if (r.source != Source::Account && std::string(r.name) != "getCustomerById")
                r.run(service);
        }
    };
    hooks().resetCounts();
    readAll();
    // Without a scope: three reads for each of the four reads by profile fields, one for each
    // of the other six.
    EXPECT_EQ(profileReads(), 4 * 3 + 6);

    hooks().resetCounts();
    {
        const auto scope = service.profileScope();
        readAll();
        EXPECT_EQ(profileReads(), 1);
        // A change made meanwhile is not seen until the scope ends.
        setProfile({{"companyId", "other"}, {"role", "owner"}});
        EXPECT_EQ(await(service._companyId()), kCompany);
    }
    EXPECT_EQ(await(service._companyId()), "other");

    // Another account never gets the scope's profile.
    const auto scope = service.profileScope();
    EXPECT_EQ(await(service._companyId()), "other");
    signOut();
    signIn("second@example.com");
    setProfile({{"companyId", "second"}, {"role", "owner"}});
    EXPECT_EQ(await(service._companyId()), "second");
}

}  // namespace
}  // namespace testsupport
