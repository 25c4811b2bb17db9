// The rules of the expenses screen: what "Save" accepts, the categories, and what each role
// may choose as the expense's branch.
#include <gtest/gtest.h>

#include "expenses_fixture.h"

using expensestest::ExpensesFixture;
using ostrel::ExpensesScreen;

namespace {

// ---- "Save" ----------------------------------------------------------------------------

struct SaveCase {
    const char* title;
    const char* amount;
    const char* branchId;
    const char* expected;  // "" when accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SaveCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << "title \"" << c.title << "\", amount \"" << c.amount << "\", branch \"" << c.branchId
        << '"';
}

class SaveRules : public ::testing::TestWithParam<SaveCase> {};

// The check is a static function of three texts, so this suite needs no fixture, store or screen.
TEST_P(SaveRules, AcceptsOrRefusesWithItsMessage) {
    const SaveCase& c = GetParam();
    EXPECT_EQ(ExpensesScreen::_checkExpense(c.title, c.amount, c.branchId), QString(c.expected));
}

// An empty text stands for "accepted", the same convention that saveAddDialog() follows.
constexpr const char* kOk = "";
constexpr const char* kInvalid = ExpensesScreen::kInvalidInput;
constexpr const char* kNoBranch = ExpensesScreen::kBranchRequired;

// Numbers are taken in plain notation: "1e3" passes as 1000, while "1,000" with its separator and
// the hexadecimal "0x10" are refused. "1e999" has the form of a number but is too large for a
// double. The last two rows fix the order of the checks: with two things wrong, the message about
// title and amount wins.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveRules,
    ::testing::Values(SaveCase{"Diesel", "100", "b1", kOk},
                      SaveCase{"  Diesel  ", " 12.50 ", "b1", kOk},
                      SaveCase{"Diesel", "0.5", "b1", kOk},
                      SaveCase{"Diesel", "1e3", "b1", kOk},
                      SaveCase{"", "100", "b1", kInvalid},
                      SaveCase{"   ", "100", "b1", kInvalid},
                      SaveCase{"Diesel", "", "b1", kInvalid},
                      SaveCase{"Diesel", "abc", "b1", kInvalid},
                      SaveCase{"Diesel", "1,000", "b1", kInvalid},
                      SaveCase{"Diesel", "0", "b1", kInvalid},
                      SaveCase{"Diesel", "-0", "b1", kInvalid},
                      SaveCase{"Diesel", "-5", "b1", kInvalid},
                      // Not finite: would turn the total into NaN or infinity.
                      SaveCase{"Diesel", "nan", "b1", kInvalid},
                      SaveCase{"Diesel", "NaN", "b1", kInvalid},
                      SaveCase{"Diesel", "inf", "b1", kInvalid},
                      SaveCase{"Diesel", "Infinity", "b1", kInvalid},
                      SaveCase{"Diesel", "1e999", "b1", kInvalid},
                      SaveCase{"Diesel", "0x10", "b1", kInvalid},
                      // The branch is checked after the title and amount.
                      SaveCase{"Diesel", "100", "", kNoBranch},
                      SaveCase{"", "100", "", kInvalid},
                      SaveCase{"Diesel", "0", "", kInvalid}));

TEST(ExpenseAmount, IsTheTrimmedNumber) {
    EXPECT_EQ(ExpensesScreen::_parseAmount(" 12.50 "), 12.5);
    EXPECT_EQ(ExpensesScreen::_parseAmount("0.5"), 0.5);
    // Zero gives no value at all, not 0.0. A caller therefore can't tell "not a number" from "not
    // positive", and one message covers both.
    EXPECT_EQ(ExpensesScreen::_parseAmount("0"), std::nullopt);
}

TEST(ExpenseCategories, AreTheEightInOrder) {
    // The order matters beyond the display: chooseCategory() takes an index into this list, so
    // moving an entry changes what 2 (Rent), 4 (Fuel) and 7 (Other) mean elsewhere.
    EXPECT_EQ(ExpensesScreen::expenseCategories(),
              QStringList({"Transport", "Electricity", "Rent", "Salary", "Fuel", "Repairs",
                           "Internet", "Other"}));
}

// ---- Roles and branches ----------------------------------------------------------------

struct RoleCase {
    const char* role;
    const char* branchId;
    const char* branchName;
    // Also decides whether the branches are read at all: without the choice the list stays empty.
    bool canChoose;
    const char* preselected;  // the dialog's branch when it opens
    const char* label;        // the read-only field's text
};

void PrintTo(const RoleCase& c, std::ostream* os) {
    *os << "role \"" << c.role << "\", branch \"" << c.branchId << '"';
}

// WithParamInterface and not TestWithParam, because ExpensesFixture already brings in the test
// base class and a second one would make the type ambiguous.
class RoleRules : public ExpensesFixture, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(RoleRules, DecideTheBranchChoicesAndThePreselection) {
    const RoleCase& c = GetParam();
    // Stores the company and its branches, one of them without a usable name, before the screen
    // loads. Roles that may not choose get the same data, so an empty list shows that the role
    // decides and not a lack of branches.
    seedBranches();
    member(c.role, c.branchId, c.branchName);
    auto screen = open();
    EXPECT_EQ(screen->canChooseBranch(), c.canChoose);
    using Choice = ExpensesScreen::BranchChoice;
    // The company itself comes first, under its own id, followed by the branches. That first entry
    // is what owners and admins find preselected.
    const std::vector<Choice> ownerChoices{
        {"c1", "Mama Nkechi"}, {"b1", "Ikeja"}, {"b2", "Unnamed Branch"}};
    EXPECT_EQ(screen->branches(), c.canChoose ? ownerChoices : std::vector<Choice>{})
        << "only owners and admins read the branches";
    EXPECT_EQ(screen->assignedBranchLabel(), QString(c.label));

    screen->_addExpense();
    EXPECT_TRUE(screen->addDialogOpen());
    EXPECT_EQ(screen->addDialogBranchId(), c.preselected);
    EXPECT_EQ(screen->addDialogCategory(), "Transport");
    // The index points into branches(). Where that list is empty it is -1, even if a branch id is
    // set from the profile.
    EXPECT_EQ(screen->addDialogBranchIndex(), c.canChoose ? 0 : -1);
}

// Roles are compared without regard to blanks and capitals, hence " Owner ". The admin has b2 in
// the profile but still starts on c1, and only the label shows Yaba. A branch id without a name,
// as for the staff member in b2, falls back to the general label. A role that is not known, such
// as cashier, is treated like staff.
INSTANTIATE_TEST_SUITE_P(
    Table, RoleRules,
    ::testing::Values(RoleCase{"owner", "", "", true, "c1", "Your assigned branch"},
                      RoleCase{" Owner ", "", "", true, "c1", "Your assigned branch"},
                      RoleCase{"admin", "b2", "Yaba", true, "c1", "Yaba"},
                      RoleCase{"manager", "b1", "Ikeja", false, "b1", "Ikeja"},
                      RoleCase{"manager", "", "", false, "", "Your assigned branch"},
                      RoleCase{"staff", "b2", "", false, "b2", "Your assigned branch"},
                      RoleCase{"cashier", "b1", "Ikeja", false, "b1", "Ikeja"}));

TEST_F(ExpensesFixture, ACompanyWithoutDocumentOrNameIsTheMainSite) {
    member("owner");
    // Nothing was stored for the company. The missing document is no load failure here: the
    // company stays a choice under its id, with a stand-by name.
    auto screen = open();
    ASSERT_EQ(screen->branches().size(), 1u);
    EXPECT_EQ(screen->branches()[0], (ExpensesScreen::BranchChoice{"c1", "Main Site"}));
    // A name made of blanks is as good as none, so the second screen shows the same name as the
    // first.
    put("companies/c1", {{"companyName", "   "}});
    auto again = open();
    ASSERT_EQ(again->branches().size(), 1u);
    EXPECT_EQ(again->branches()[0].name, "Main Site");
}

TEST_F(ExpensesFixture, TheChosenBranchAndCategoryGoIntoTheExpense) {
    seedBranches();
    member("owner");
    auto screen = open();
    screen->_addExpense();
    // The choices are c1, b1, b2, so index 1 is b1. Category 4 is Fuel.
    screen->chooseBranch(1);
    screen->chooseCategory(4);
    // An index outside the list leaves the earlier choice in place instead of clearing it or being
    // clamped to the last entry, so the checks below still find 1 and 4.
    screen->chooseBranch(7);    // out of range: ignored
    screen->chooseCategory(-1);  // likewise
    EXPECT_EQ(screen->addDialogBranchIndex(), 1);
    EXPECT_EQ(screen->addDialogCategoryIndex(), 4);
    EXPECT_EQ(screen->saveAddDialog("Diesel", "2500", ""), QString());
    settle(*screen);
    ASSERT_EQ(screen->expenses().size(), 1u);
    const auto& saved = screen->expenses().front();
    EXPECT_EQ(saved.branchId(), "b1");
    EXPECT_EQ(saved.category(), "Fuel");
    EXPECT_EQ(stored(saved.id()), saved);
}

TEST_F(ExpensesFixture, AManagerWithoutBranchOpensTheDialogButCannotSave) {
    member("manager");
    auto screen = open();
    screen->_addExpense();
    EXPECT_TRUE(screen->addDialogOpen());
    // The refusal reaches the user twice over: as the return value for the dialog and as a
    // message.
    EXPECT_EQ(screen->saveAddDialog("Diesel", "2500", ""), QString(ExpensesScreen::kBranchRequired));
    // The role may not choose, so the call changes nothing and the next save is refused for the
    // same reason.
    screen->chooseBranch(0);  // not theirs to choose
    EXPECT_EQ(screen->saveAddDialog("Diesel", "2500", ""), QString(ExpensesScreen::kBranchRequired));
    settle(*screen);
    EXPECT_TRUE(screen->addDialogOpen());
    EXPECT_TRUE(screen->expenses().empty());
    EXPECT_TRUE(storedIds().empty());
    // One message for each refused save. The ignored choice of a branch adds none.
    EXPECT_EQ(messages(), QStringList({ExpensesScreen::kBranchRequired,
                                       ExpensesScreen::kBranchRequired}));
}

TEST_F(ExpensesFixture, ARefusedSaveKeepsTheDialogAndWritesNothing) {
    member("manager", "b1", "Ikeja");
    auto screen = open();
    screen->_addExpense();
    // The branch is set through the profile, so only the amount can be the reason for the refusal.
    EXPECT_EQ(screen->saveAddDialog("Diesel", "inf", "x"), QString(ExpensesScreen::kInvalidInput));
    EXPECT_EQ(screen->saveAddDialog("Diesel", "-1", "x"), QString(ExpensesScreen::kInvalidInput));
    settle(*screen);
    EXPECT_TRUE(screen->addDialogOpen());
    EXPECT_TRUE(screen->expenses().empty());
    EXPECT_TRUE(storedIds().empty());
    // Had "inf" got through, the sum would be infinite from then on. A refused save never touches
    // the list, so the total stays at zero.
    EXPECT_EQ(screen->totalText(), "\u20a60.00");
}

}  // namespace
