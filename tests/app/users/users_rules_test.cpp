// The screen's rules that need no store: role icons, the edit dialog's starting role and
// workplace, and what the rows show to an owner and to others.
#include <gtest/gtest.h>

#include "services/company_users_service.h"
#include "users/company_users_screen.h"
#include "users_fixture.h"

namespace {

using ostrel::CompanyUsersScreen;

// One stored role text with the two results expected from it: the icon name and the role the edit
// dialog starts on.
struct RoleCase {
    const char* role;
    const char* icon;
    const char* editStart;
};

class RoleRules : public ::testing::TestWithParam<RoleCase> {};

// Both functions are static, so neither a store nor a screen object is needed here.
TEST_P(RoleRules, IconAndEditStart) {
    const auto& c = GetParam();
    EXPECT_EQ(CompanyUsersScreen::_roleIcon(c.role).toStdString(), c.icon);
    EXPECT_EQ(CompanyUsersScreen::initialRole(c.role).toStdString(), c.editStart);
}

// Case is ignored but spaces are not trimmed: "OWNER" gets the owner icon, while "Owner " and "
// admin" fall back to "person". The edit start is one of the three offered roles, so owner,
// unknown and empty roles all start on "staff".
INSTANTIATE_TEST_SUITE_P(
    Roles, RoleRules,
    ::testing::Values(RoleCase{"owner", "workspace_premium", "staff"},
                      RoleCase{"OWNER", "workspace_premium", "staff"},
                      RoleCase{"Owner ", "person", "staff"},
                      RoleCase{"admin", "admin_panel_settings", "admin"},
                      RoleCase{"Manager", "manage_accounts", "manager"},
                      RoleCase{"staff", "person", "staff"},
                      RoleCase{" admin", "person", "staff"},
                      RoleCase{"cashier", "person", "staff"},
                      RoleCase{"", "person", "staff"}));

// Labels and values are parallel lists, so the same index must name the same role in both: index 1
// is "Manager" and "manager".
TEST(RoleList, OffersTheThreeInvitedRolesNeverOwner) {
    EXPECT_EQ(CompanyUsersScreen::roleLabels(), (QStringList{"Admin", "Manager", "Staff"}));
    EXPECT_EQ(CompanyUsersScreen::roleValues(), (QStringList{"admin", "manager", "staff"}));
    EXPECT_FALSE(ostrel::companyusers::isInvitedRole("owner"));
    EXPECT_FALSE(ostrel::companyusers::isInvitedRole("platform_owner"));
}

// A null role counts as absent and becomes "staff", just as the missing status becomes "active".
// The name keeps its outer spaces, so trimming is left to whoever shows it.
TEST(MemberEntry, DefaultsForAbsentFieldsAndValuesAsStored) {
    const auto m = CompanyUsersScreen::memberOf("m1", cloud::Map{{"name", " Bola "},
                                                                 {"role", cloud::Value()}});
    EXPECT_EQ(m.id, "m1");
    EXPECT_EQ(m.name, " Bola ");
    EXPECT_EQ(m.email, "");
    EXPECT_EQ(m.role, "staff");
    EXPECT_EQ(m.status, "active");
    EXPECT_EQ(m.branchId, "");
}

class RowsTest : public userstest::UsersFixture {};

TEST_F(RowsTest, OwnerRowsHaveNoActionsOthersDoAndTextsFollowTheStoredValues) {
    seedOwnerCompany();
    // A name of spaces only must read as unnamed, and the mixed-case role must be shown in
    // capitals.
    put(memberPath("m1"), {{"name", "  "}, {"email", ""}, {"role", "Manager"}, {"status", "pending"}});
    // Has neither role nor status, so the row must show the defaults, STAFF and ACTIVE.
    put(memberPath("m2"), {{"name", "Bola"}, {"email", "bola@example.com"}});
    auto screen = open();
    ASSERT_EQ(screen->page(), "members");
    const auto rows = screen->rows();
    // Stops the test on a mismatch; the three are m1, m2 and the owner's own row.
    ASSERT_EQ(rows.size(), 3);
    // Store order is by document id, and the owner's id is the account's random uid: find the
    // rows by id.
    auto rowOf = [&](const std::string& id) {
        for (const auto& row : rows) {
            if (row.toMap()["id"].toString().toStdString() == id)
                return row.toMap();
        }
        // Records the failure without leaving the test, since gtest's fatal macros can't be used
        // in a lambda that returns a value. The empty map makes the checks on that row's texts
        // fail too.
        ADD_FAILURE() << "no row for " << id;
        return QVariantMap();
    };
    const auto m1 = rowOf("m1");
    EXPECT_EQ(m1["title"], "Unnamed User");
    EXPECT_EQ(m1["email"], "No email");
    EXPECT_EQ(m1["roleLine"], "Role: MANAGER");
    EXPECT_EQ(m1["statusLine"], "Status: PENDING");
    EXPECT_EQ(m1["icon"], "manage_accounts");
    EXPECT_TRUE(m1["canManage"].toBool());
    const auto m2 = rowOf("m2");
    EXPECT_EQ(m2["roleLine"], "Role: STAFF");
    EXPECT_EQ(m2["statusLine"], "Status: ACTIVE");
    const auto owner = rowOf(ownerUid);
    EXPECT_EQ(owner["icon"], "workspace_premium");
    EXPECT_FALSE(owner["canManage"].toBool());

    // A member sees the same list without actions.
    put("users/" + ownerUid, {{"companyId", userstest::kCompany}, {"role", "staff"}});
    // The account's role was changed in the store after the screen opened, so the list is loaded
    // again before the rights are checked.
    testsupport::await(screen->_loadCompanyUsers());
    EXPECT_FALSE(screen->_canManageUsers());
    for (const auto& row : screen->rows())
        EXPECT_FALSE(row.toMap()["canManage"].toBool());
}

// The first three values after the case name are inputs; id and shownName are the workplace
// expected from them.
struct WorkplaceCase {
    const char* name;
    const char* branchId;
    const char* branchName;
    const char* companyName;  // stored company name
    const char* id;
    const char* shownName;
};

// The fixture is already a gtest test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class InitialWorkplace : public userstest::UsersFixture,
                         public ::testing::WithParamInterface<WorkplaceCase> {};

TEST_P(InitialWorkplace, FollowsTheMemberBranch) {
    const auto& c = GetParam();
    seedOwnerCompany();
    // Replaces the seeded company document before the screen opens, so that the screen loads the
    // name of this case.
    put(std::string("companies/") + userstest::kCompany,
        {{"name", c.companyName}, {"ownerId", ownerUid}});
    auto screen = open();
    // The member is built by hand and never stored: initialWorkplace needs only its branch fields
    // and what the screen has loaded.
    ostrel::CompanyUsersScreen::Member m;
    m.branchId = c.branchId;
    m.branchName = c.branchName;
    const auto [id, name] = screen->initialWorkplace(m);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(name, c.shownName);
}

// The company's id, even with spaces around it as in " c1 ", gives the company and its name as
// stored, which may be empty. A known branch shows its current name, so b2 gives "Yaba" and not
// the member's "old". An unknown or empty branch falls back to c1, named by the first text that
// isn't empty: the company name, the member's trimmed branch name, then "Company". The lambda
// turns each case name into a test name suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialWorkplace,
    ::testing::Values(WorkplaceCase{"company", "c1", "x", "Ade Stores", "c1", "Ade Stores"},
                      WorkplaceCase{"companyUnnamed", " c1 ", "x", "", "c1", ""},
                      WorkplaceCase{"branch", "b2", "old", "Ade Stores", "b2", "Yaba"},
                      WorkplaceCase{"goneBranch", "b9", "Old", "Ade Stores", "c1", "Ade Stores"},
                      WorkplaceCase{"goneUnnamed", "b9", " Old ", "", "c1", "Old"},
                      WorkplaceCase{"nothing", "", "", "", "c1", "Company"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
