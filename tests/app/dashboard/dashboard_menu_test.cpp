// The dashboard's mode and role, its menu per role and its navigation.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/dashboard_menu.h"
#include "dashboard_fixture.h"

namespace dashboardtest {
namespace {

using ostrel::DashboardScreen;

// Checks how a dashboard settles its mode and role, which menu entries follow from them, and how
// selecting entries changes the content. The role tests write platformOwners and profile documents
// first, open the screen, then compare its state, console lines and messages. The access tests
// call the menu functions directly, without a backend. The navigation tests use the query count to
// tell a selection that reloads the counters from one that does not. Documents and hooks must be
// in place before the screen is created, because it starts reading at once.
std::vector<int> menuIndexes(const DashboardScreen& screen) {
    std::vector<int> indexes;
    for (const QVariant& entry : screen.menu())
        indexes.push_back(entry.toMap().value("index").toInt());
    return indexes;
}

QStringList menuTitles(const DashboardScreen& screen) {
    QStringList titles;
    for (const QVariant& entry : screen.menu())
        titles.append(entry.toMap().value("title").toString());
    return titles;
}

// Index 8 is absent because no entry carries it, even though canAccessMenu() allows it for an
// owner. The gap means an index is not a position: Settings has index 11 but is the eleventh
// entry, at position 10.
const std::vector<int> kOwnerMenu = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
const std::vector<int> kAdminMenu = {0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<int> kStaffMenu = {0, 1, 2, 3, 4};

// One starting state in the backend and the state the dashboard should settle in.
struct RoleCase {
    const char* name;
    // platformOwners/{uid}: absent, or a document with this role.
    std::optional<std::string> platformOwnerRole;
    // When false no profile is written, and profileRole is then ignored.
    bool hasProfile;
    // With a profile present, nullopt writes it without a role field, which is a different case
    // from having no profile.
    std::optional<std::string> profileRole;
    bool expectPlatformOwner;
    std::string expectRole;
    // Empty when the profile was not read or does not exist, which includes a platform owner who
    // does have a profile.
    std::string expectCompanyId;
    std::vector<int> expectMenu;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RoleCase& c, std::ostream* os) {
    *os << c.name;
}

class RoleMenuTest : public DashboardFixture, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(RoleMenuTest, SettlesModeRoleAndMenu) {
    const RoleCase& c = GetParam();
    const std::string uid = signIn();
    if (c.platformOwnerRole)
        put("platformOwners/" + uid, cloud::Map{{"role", *c.platformOwnerRole}});
    if (c.hasProfile) {
        // The id is stored as " c1 " while the cases expect "c1", so cases that read the profile
        // also check that the id is trimmed.
        cloud::Map profile{{"companyId", std::string(" ") + kCompany + " "}};
        if (c.profileRole)
            profile.set("role", *c.profileRole);
        setProfile(std::move(profile));
    }

    auto screen = openDashboard();

    EXPECT_FALSE(screen->isRoleLoading());
    EXPECT_EQ(screen->isPlatformOwner(), c.expectPlatformOwner);
    EXPECT_EQ(screen->profileRole().toStdString(), c.expectRole);
    EXPECT_EQ(screen->profileCompanyId().toStdString(), c.expectCompanyId);
    EXPECT_EQ(menuIndexes(*screen), c.expectMenu);
    // The index list and the entries given to the view are separate results and have to agree.
    EXPECT_EQ(screen->_visibleMenuIndexes(), c.expectMenu);
    if (c.expectPlatformOwner) {
        EXPECT_EQ(menuTitles(*screen), QStringList{"Platform Owner"});
        EXPECT_EQ(screen->contentScreen(), "PlatformOwnerScreen");
        EXPECT_TRUE(console.contains("PLATFORM OWNER: true"));
        EXPECT_TRUE(console.containsBlock({QString(42, '='), "PLATFORM OWNER LOADED",
                                           "EMAIL: owner@example.com",
                                           "UID: " + QString::fromStdString(uid),
                                           QString(42, '=')}));
        EXPECT_TRUE(console.contains("INDEPENDENT PLATFORM OWNER INITIALIZED"));
        EXPECT_TRUE(console.contains("SKIPPING COMPANY DATA LOADS"));
        // Only platformOwners/{uid} was read: no profile, no company records.
        EXPECT_EQ(hooks().callCount("get"), 1);
        // With a single get and no query, the profile could not have been consulted, not even in
        // platformOwnerWinsOverProfile, where one exists.
        EXPECT_EQ(hooks().callCount("query"), 0);
    } else {
        EXPECT_EQ(screen->contentScreen(), "home");
        EXPECT_TRUE(console.contains("PLATFORM OWNER: false"));
    }
    // A platform owner skips the company loads, so a missing profile causes no message there. For
    // noProfileIsStaff the same absence gives exactly one message, although several loads ran.
    if (c.hasProfile || c.expectPlatformOwner)
        EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
    else  // the counters need a profile
        EXPECT_EQ(shownMessages, QStringList{"Could not load dashboard data."});
}

// In roleTrimmedAndLowerCased, "  Manager " becomes "manager" and gets indexes 0 to 7. In
// otherPlatformRoleIsCompanyMember, a platformOwners document exists but its role is "admin", so
// the profile decides and the owner menu appears. An absent role becomes staff, whereas the
// unknown role "guest" is kept as it is and gets an empty menu. The case names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Roles, RoleMenuTest,
    ::testing::Values(
        RoleCase{"owner", {}, true, "owner", false, "owner", kCompany, kOwnerMenu},
        RoleCase{"admin", {}, true, "admin", false, "admin", kCompany, kAdminMenu},
        RoleCase{"manager", {}, true, "manager", false, "manager", kCompany, kAdminMenu},
        RoleCase{"staff", {}, true, "staff", false, "staff", kCompany, kStaffMenu},
        RoleCase{"roleTrimmedAndLowerCased", {}, true, "  Manager ", false, "manager", kCompany,
                 kAdminMenu},
        RoleCase{"roleAbsentIsStaff", {}, true, std::nullopt, false, "staff", kCompany,
                 kStaffMenu},
        RoleCase{"unknownRoleGetsNoMenu", {}, true, "guest", false, "guest", kCompany, {}},
        RoleCase{"noProfileIsStaff", {}, false, std::nullopt, false, "staff", "", kStaffMenu},
        RoleCase{"platformOwner", "platform_owner", false, std::nullopt, true, "platform_owner",
                 "", {0}},
        RoleCase{"platformOwnerTrimmedAndLowerCased", " Platform_OWNER ", false, std::nullopt,
                 true, "platform_owner", "", {0}},
        RoleCase{"platformOwnerWinsOverProfile", "platform_owner", true, "owner", true,
                 "platform_owner", "", {0}},
        RoleCase{"otherPlatformRoleIsCompanyMember", "admin", true, "owner", false, "owner",
                 kCompany, kOwnerMenu}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored role is " Admin " and the block shows "admin", so the line is written from the
// normalised value. containsBlock() needs the six lines to be consecutive, so a line logged in
// between would fail the test.
TEST_F(DashboardFixture, LoadedRoleIsWrittenAsFramedBlock) {
    member(" Admin ");
    auto screen = openDashboard();
    EXPECT_TRUE(console.containsBlock({QString(42, '='), "USER ROLE LOADED",
                                       "EMAIL: owner@example.com", "ROLE: admin",
                                       "COMPANY ID: c1", QString(42, '=')}))
        << console.lines().join("\n").toStdString();
}

TEST_F(DashboardFixture, FailedRoleReadFallsBackToStaffWithoutMessage) {
    member("owner");
    // Fails one get, and only under platformOwners, so the later profile reads by the other loads
    // still succeed.
    hooks().failNext("get", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "platformOwners");
    auto screen = openDashboard();

    EXPECT_FALSE(screen->isPlatformOwner());
    EXPECT_EQ(screen->profileRole(), "staff");
    // The profile does hold "owner" and "c1", but the failed read ends the role load before either
    // is taken over.
    EXPECT_EQ(screen->profileCompanyId(), "");
    EXPECT_EQ(menuIndexes(*screen), kStaffMenu);
    EXPECT_EQ(console.lineStartingWith("USER ROLE ERROR: "),
              "USER ROLE ERROR: [unavailable] The service is unavailable.");
    // The counters still load (they read the profile themselves).
    EXPECT_TRUE(shownMessages.isEmpty()) << shownMessages.join(" | ").toStdString();
}

// The role load and the business name load each log the missing profile under their own prefix.
TEST_F(DashboardFixture, MissingProfileIsLogged) {
    signIn();
    auto screen = openDashboard();
    EXPECT_TRUE(console.contains("USER ROLE: USER PROFILE NOT FOUND"));
    EXPECT_TRUE(console.contains("BUSINESS NAME: USER PROFILE NOT FOUND"));
    // The counters need a profile.
    EXPECT_EQ(shownMessages, QStringList{"Could not load dashboard data."});
}

// With nobody signed in there is no uid to look up, so no get is issued at all. The role load
// still ends, leaving "staff", and the counters report their failure.
TEST_F(DashboardFixture, SignedOutLeavesDefaultRole) {
    auto screen = openDashboard();
    EXPECT_FALSE(screen->isRoleLoading());
    EXPECT_EQ(screen->profileRole(), "staff");
    EXPECT_EQ(hooks().callCount("get"), 0);
    EXPECT_EQ(shownMessages, QStringList{"Could not load dashboard data."});
}

TEST_F(DashboardFixture, UntilRoleIsKnownMenuWaitsAndHomeShowsStaffCounters) {
    member("owner");
    // Holding the first role read freezes the screen in its initial state, where the role is still
    // the default.
    auto gate = hooks().deferNext("get", "platformOwners");
    // openDashboard() would wait here for loads that cannot end before the gate is released.
    auto screen = std::make_unique<DashboardScreen>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.reached(); }));

    EXPECT_TRUE(screen->isRoleLoading());
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->contentScreen(), "home");
    EXPECT_EQ(screen->cards().size(), 3);  // no "Expenses" while the role reads as staff

    gate.release();
    waitForLoads(*screen);
    // Once the role is known to be owner, the "Expenses" card joins the other three.
    EXPECT_EQ(screen->cards().size(), 4);
}

// Probes the access rule on its own, apart from the table of entries. The platform owner flag
// outranks the role: {true, "staff"} may open everything, while {false, "platform_owner"} may open
// nothing.
TEST(DashboardAccess, CanAccessMenuByRole) {
    struct Case {
        bool platformOwner;
        const char* role;
        std::vector<int> allowed;  // of the indexes 0..12
    };
    // Includes 8 and 12, which have no menu entry: the rule grants an owner every index and leaves
    // it to the table whether an entry exists.
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {true, "platform_owner", all},
        {true, "staff", all},
        {false, "owner", all},
        {false, "admin", {0, 1, 2, 3, 4, 5, 6, 7}},
        {false, "manager", {0, 1, 2, 3, 4, 5, 6, 7}},
        {false, "staff", {0, 1, 2, 3, 4}},
        {false, "Staff", {}},  // compared exactly: readers lower-case first
        {false, "", {}},
        {false, "platform_owner", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> allowed;
        // Runs one past the last entry's index, 11, to show that the limits for admin, manager and
        // staff hold above the table too.
        for (int index = 0; index <= 12; ++index) {
            if (ostrel::dashboard::canAccessMenu(c.platformOwner, c.role, index))
                allowed.push_back(index);
        }
        EXPECT_EQ(allowed, c.allowed) << c.role << " platform owner " << c.platformOwner;
    }
}

TEST(DashboardAccess, MenuTableTitlesAndIcons) {
    const auto entries = ostrel::dashboard::menuItems(false, "owner");
    QStringList titles, icons;
    for (const auto& e : entries) {
        titles.append(e.title);
        icons.append(e.icon);
    }
    // The extra parentheses are needed: braces do not shield commas from the preprocessor, which
    // would split the list into several macro arguments.
    EXPECT_EQ(titles, (QStringList{"Dashboard", "Customers", "Products", "Transactions",
                                   "Credit Book", "Expenses", "Reports", "Activity Log",
                                   "Company Users", "Branches", "Settings"}));
    EXPECT_EQ(icons, (QStringList{"dashboard", "people", "inventory_2", "receipt_long",
                                  "account_balance_wallet", "money_off", "bar_chart", "history",
                                  "manage_accounts", "store", "settings"}));
    const auto console = ostrel::dashboard::menuItems(true, "platform_owner");
    // Must stop the test on a mismatch, since the next line indexes the first element.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].icon, "admin_panel_settings");
}

// The limit is inclusive and fractional widths count: 799.5 is still narrow, so the width is not
// rounded to 800 before the comparison.
TEST(DashboardAccess, WideLayoutFrom800) {
    EXPECT_FALSE(DashboardScreen::isWideLayout(799));
    EXPECT_FALSE(DashboardScreen::isWideLayout(799.5));
    EXPECT_TRUE(DashboardScreen::isWideLayout(800));
    EXPECT_TRUE(DashboardScreen::isWideLayout(1280));
}

class NavigationTest : public DashboardFixture {
protected:
    // Counts from the start of the backend, including the queries made while opening the
    // dashboard, so tests compare it with an earlier value or with zero.
    int queries() const { return backend->hooks().callCount("query"); }
};

TEST_F(NavigationTest, TapSelectsAndShowsTheEntrysScreen) {
    member("owner");
    auto screen = openDashboard();

    EXPECT_TRUE(screen->selectMenuItem(2));
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_EQ(screen->contentScreen(), "ProductsScreen");
    EXPECT_EQ(screen->contentTitle(), "Products");

    EXPECT_TRUE(screen->selectMenuItem(1));
    EXPECT_EQ(screen->contentScreen(), "CustomersScreen");

    EXPECT_TRUE(screen->selectMenuItem(11));
    EXPECT_EQ(screen->contentScreen(), "settings");
    EXPECT_EQ(screen->contentTitle(), "Settings");

    // No entry has index 8, although the owner may open every index.
    EXPECT_FALSE(screen->selectMenuItem(8));
    // A refused selection returns false and leaves the previous entry, Settings, in place.
    EXPECT_EQ(screen->selectedIndex(), 11);
}

// Index 4 is the last one staff may open and 5 the first refused, so both sides of the limit are
// covered. The refused calls leave 4 selected.
TEST_F(NavigationTest, StaffCannotOpenEntriesBeyondTheirMenu) {
    member("staff");
    auto screen = openDashboard();
    EXPECT_TRUE(screen->selectMenuItem(4));
    EXPECT_FALSE(screen->selectMenuItem(5));
    EXPECT_FALSE(screen->selectMenuItem(11));
    EXPECT_EQ(screen->selectedIndex(), 4);
}

TEST_F(NavigationTest, TappingDashboardReloadsCountersButBackDoesNot) {
    member("owner");
    auto screen = openDashboard();
    // Written after the counters have loaded, so the screen keeps showing 0 customers until
    // something makes it count again.
    put(companyPath("customers/100"), ostrel::Customer({.id = "100", .name = "New"}).toMap());

    ASSERT_TRUE(screen->selectMenuItem(1));
    // Taken after moving to Customers, so that only queries caused by going back can change the
    // number.
    const int before = queries();
    EXPECT_TRUE(screen->handleBackRequest());
    EXPECT_EQ(screen->selectedIndex(), 0);
    // A reload started by the back request would issue its queries here, before the count is
    // compared.
    testsupport::drainEvents();
    EXPECT_EQ(queries(), before);
    EXPECT_EQ(screen->totalCustomers(), 0);

    // On the home page a back request is not intercepted.
    EXPECT_FALSE(screen->handleBackRequest());

    EXPECT_TRUE(screen->selectMenuItem(0));
    // Loading is already reported when the call returns; waitForLoads() would otherwise be
    // satisfied before the reload began.
    EXPECT_TRUE(screen->isLoading());
    waitForLoads(*screen);
    EXPECT_GT(queries(), before);
    // The count goes from 0 to 1, so the reload picked up the customer added above.
    EXPECT_EQ(screen->totalCustomers(), 1);
}

TEST_F(NavigationTest, PlatformOwnerTapLoadsNothing) {
    const std::string uid = signIn();
    // The role document has to exist before the screen opens, as the role is read during its
    // loads.
    put("platformOwners/" + uid, cloud::Map{{"role", "platform_owner"}});
    auto screen = openDashboard();
    EXPECT_TRUE(screen->selectMenuItem(0));
    EXPECT_FALSE(screen->isLoading());
    testsupport::drainEvents();
    // Covers both opening the dashboard and the tap, since nothing has been subtracted from the
    // count.
    EXPECT_EQ(queries(), 0);
    EXPECT_FALSE(screen->handleBackRequest());
}

}  // namespace
}  // namespace dashboardtest
