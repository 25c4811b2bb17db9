// The screen's pure rules: what a branch card shows, the heading, the dialog's starting status
// and what each role may do.
#include <QVariantList>

#include <gtest/gtest.h>

#include "branches_fixture.h"

using ostrel::BranchesScreen;

namespace {

// Checks the rules at two levels. The card and status tests pass hand-made maps straight to static
// functions of BranchesScreen, with no store involved. The heading and role tests sign in a
// member, open a screen through BranchesFixture and compare its state with what was seeded. Store
// changes reach an open screen later, so those tests wait for the cards or settle the screen
// before they read a result. CardCase and RoleCase are table rows, and each row becomes a test of
// its own.
struct CardCase {
    const char* label;
    // The fields as stored. A missing key and an empty string are separate cases, and both must
    // leave the detail out.
    cloud::Map branch;
    QString name;
    QString status;
    // True for a missing status as well as for "active"; "Inactive" and "closed" both give false.
    bool active;
    // Order counts, because whole lists are compared: address first, then phone, then email.
    QStringList infoRows;  // "icon:text"
};

class BranchCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(BranchCardTest, ShowsNameStatusAndOnlyTheFilledDetails) {
    const CardCase& c = GetParam();
    const QVariantMap card = BranchesScreen::_buildBranchCard("b1", c.branch, false);
    EXPECT_EQ(card["id"].toString(), "b1");
    EXPECT_EQ(card["name"].toString(), c.name);
    EXPECT_EQ(card["status"].toString(), c.status);
    EXPECT_EQ(card["active"].toBool(), c.active);
    EXPECT_EQ(card["hint"].toString(), "Click branch to view details");
    QStringList rows;
    // Joining icon and text into one string lets a single comparison cover the number, order and
    // content of the rows. A phone of "0802" alone becomes the list "phone:0802".
    for (const auto& row : card["infoRows"].toList())
        rows << row.toMap()["icon"].toString() + ":" + row.toMap()["text"].toString();
    EXPECT_EQ(rows, c.infoRows);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The "closed" row shows that an unknown status keeps its own text in capitals and
// counts as not active, rather than being turned into "INACTIVE".
INSTANTIATE_TEST_SUITE_P(
    Cards, BranchCardTest,
    ::testing::Values(CardCase{"full",
                               {{"name", "Ikeja"},
                                {"address", "1 Allen Ave"},
                                {"phone", "0801"},
                                {"email", "ikeja@example.com"},
                                {"status", "active"}},
                               "Ikeja",
                               "ACTIVE",
                               true,
                               {"location_on:1 Allen Ave", "phone:0801",
                                "email:ikeja@example.com"}},
                      CardCase{"noStatusIsActive", {{"name", "Yaba"}}, "Yaba", "ACTIVE", true, {}},
                      CardCase{"capitalInactiveIsGrey",
                               {{"name", "Yaba"}, {"status", "Inactive"}},
                               "Yaba",
                               "INACTIVE",
                               false,
                               {}},
                      CardCase{"otherStatusIsGrey",
                               {{"name", "Yaba"}, {"status", "closed"}},
                               "Yaba",
                               "CLOSED",
                               false,
                               {}},
                      CardCase{"noNameIsUnnamed",
                               {{"phone", "0802"}},
                               "Unnamed Branch",
                               "ACTIVE",
                               true,
                               {"phone:0802"}},
                      CardCase{"blankDetailsGiveNoRows",
                               {{"name", "Lekki"}, {"address", ""}, {"phone", ""}, {"email", ""}},
                               "Lekki",
                               "ACTIVE",
                               true,
                               {}},
                      CardCase{"onlyEmail",
                               {{"name", "Lekki"}, {"email", "l@example.com"}},
                               "Lekki",
                               "ACTIVE",
                               true,
                               {"email:l@example.com"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Neither case nor a trailing space matters: "INACTIVE " still gives 1. A branch without a status
// gives 0, in line with its card showing "ACTIVE".
TEST(BranchStatusChoice, StartsAtTheStoredStatusInAnyCase) {
    const std::pair<cloud::Map, int> cases[] = {
        {{}, 0},
        {{{"status", "active"}}, 0},
        {{{"status", "inactive"}}, 1},
        {{{"status", "Inactive"}}, 1},
        {{{"status", "INACTIVE "}}, 1},
        // Outside the two choices the list starts at "Active" (it has no other entry).
        {{{"status", "closed"}}, 0},
    };
    // The rows have no names, so a failure prints the stored status to tell which one broke.
    for (const auto& [branch, index] : cases)
        EXPECT_EQ(BranchesScreen::statusIndexOf(branch), index)
            << branch.get("status").debugString();
    // One index serves both lists, so they must keep the same order: index 1 is the label
    // "Inactive" and the value "inactive".
    EXPECT_EQ(BranchesScreen::statusLabels(), (QStringList{"Active", "Inactive"}));
    EXPECT_EQ(BranchesScreen::statusValues(), (QStringList{"active", "inactive"}));
}

// ---- Over the store ----

class BranchesHeadingTest : public branchestest::BranchesFixture {};

// The screen is opened before any branch exists, so both cards have to arrive as live updates to
// the same screen.
TEST_F(BranchesHeadingTest, OneBranchIsSingularAndMoreArePlural) {
    member("owner");
    auto screen = open();
    EXPECT_EQ(screen->listState(), "empty");
    seedBranch("b1", "Ikeja", 1);
    // Stops the test if the card never arrives, since the heading would then say nothing about the
    // singular form.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 1; }));
    EXPECT_EQ(screen->heading(), "1 Branch");
    seedBranch("b2", "Yaba", 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 2; }));
    EXPECT_EQ(screen->heading(), "2 Branches");
}

struct RoleCase {
    // Written to the store exactly as given, spaces and capitals included; " Owner " must still
    // count as the owner.
    const char* storedRole;
    // The one expected answer for every gate in the test: the permission, the card's flag, the
    // empty text, both dialogs and the deletion itself.
    bool manages;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class BranchesRoleTest : public branchestest::BranchesFixture,
                         public ::testing::WithParamInterface<RoleCase> {};

// Only the owner gets the controls, and the screen itself refuses the others' actions; every
// role sees the list and opens overviews.
TEST_P(BranchesRoleTest, OnlyTheOwnerManagesAndEveryoneSeesTheOverview) {
    const RoleCase& c = GetParam();
    member(c.storedRole);
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    ASSERT_EQ(cardNames(*screen), QStringList{"Ikeja"});
    EXPECT_EQ(screen->_canManageBranches(), c.manages);
    EXPECT_EQ(screen->cards().at(0).toMap()["canManage"].toBool(), c.manages);
    // Read while the list holds a branch, which shows that the wording follows the role and not
    // the number of cards.
    EXPECT_EQ(screen->emptyText(), c.manages
                                       ? "Create your first branch to get started."
                                       : "No branches have been created for this company yet.");

    // Calls the methods directly, without the view, so hidden buttons cannot account for a
    // refusal. Closing follows in either case and must do no harm when nothing was opened.
    screen->_showBranchDialog();
    EXPECT_EQ(screen->branchDialog()["open"].toBool(), c.manages);
    screen->closeBranchDialog();
    screen->_showBranchDialog("b1");
    EXPECT_EQ(screen->branchDialog()["open"].toBool(), c.manages);
    screen->closeBranchDialog();
    screen->_deleteBranch("b1");
    EXPECT_EQ(screen->deleteDialog()["open"].toBool(), c.manages);
    // Called for every role. Where the delete dialog was refused there is nothing to confirm, and
    // the branch must survive.
    screen->confirmDelete();
    settle(*screen);
    // The two values must differ: for the owner the branch is gone (false against true), for the
    // others it remains (true against false).
    EXPECT_TRUE(exists(branchPath("b1")) != c.manages);

    // The owner has just deleted b1, so only the other roles still have a branch whose overview
    // can be opened.
    if (!c.manages) {
        screen->_showBranchOverview("b1");
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
        EXPECT_EQ(screen->overview()["name"].toString(), "Ikeja");
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, BranchesRoleTest,
                         ::testing::Values(RoleCase{"owner", true}, RoleCase{" Owner ", true},
                                           RoleCase{"admin", false}, RoleCase{"manager", false},
                                           RoleCase{"staff", false}, RoleCase{"", false}),
                         [](const auto& info) {
                             // Test names allow no spaces and may not be empty, so only letters
                             // are kept and the row's index is added. " Owner " becomes "Owner1",
                             // apart from "owner0", and the empty role becomes "none".
                             std::string name;
                             // The cast matters because std::isalpha is undefined for negative
                             // char values other than EOF.
                             for (char ch : std::string(info.param.storedRole))
                                 if (std::isalpha(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name.empty() ? std::string("none")
                                                 : name + std::to_string(info.index);
                         });

}  // namespace
