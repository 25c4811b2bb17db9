// The customers screen's rules without a store: the add/edit checks, which failures mean a lost
// connection, and the search text.
#include <gtest/gtest.h>

#include <cloud/exception.h>

#include "customers_fixture.h"

using ostrel::CustomersScreen;

namespace {

// One row of the branch rules. The text in `what` also becomes the test's name, and `branch` is
// compared only when `error` is empty, so refused cases leave it blank.
struct CheckCase {
    const char* what;
    bool editing;
    std::string role;
    QString name;
    // The chosen branch counts only for the owner. For other roles an add uses screenBranch, and
    // an edit uses customerBranch first and screenBranch when that is empty.
    std::string chosen, screenBranch, customerBranch;
    QString error;
    std::string branch;
};

class CustomerCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CustomerCheckTest, DecidesBranchOrRefuses) {
    const auto& c = GetParam();
    const auto got = CustomersScreen::_checkCustomer(c.editing, c.role, c.name, c.chosen,
                                                     c.screenBranch, c.customerBranch);
    EXPECT_EQ(got.error, c.error);
    if (c.error.isEmpty()) {
        EXPECT_EQ(got.branchId, c.branch);
    }
}

const QString kName = CustomersScreen::kNameRequired;
const QString kOwn = CustomersScreen::kOwnBranchMissing;
const QString kCust = CustomersScreen::kCustomerBranchMissing;

// An error given as {} is an empty text and means the save is accepted. For example, a staff edit
// with screen branch b1 and customer branch b2 keeps b2, while an owner who chose nothing gets an
// empty branch even though the screen has b1.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomerCheckTest,
    ::testing::Values(
        CheckCase{"blank name", false, "owner", "   ", "b1", "", "", kName, ""},
        CheckCase{"blank name on edit", true, "staff", "\t", "", "b1", "b1", kName, ""},
        CheckCase{"owner takes the chosen branch", false, "owner", "Ada", "b2", "b1", "", {}, "b2"},
        CheckCase{"owner may save without a branch", false, "owner", "Ada", "", "b1", "", {}, ""},
        CheckCase{"owner edit keeps the chosen", true, "owner", "Ada", "b3", "b1", "b3", {}, "b3"},
        // A choice means nothing for another role: its own branch counts.
        CheckCase{"admin adds for its branch", false, "admin", "Ada", "b9", "b1", "", {}, "b1"},
        CheckCase{"manager without branch", false, "manager", "Ada", "", "", "", kOwn, ""},
        CheckCase{"staff without branch", false, "staff", "Ada", "b1", "", "", kOwn, ""},
        CheckCase{"edit keeps customer branch", true, "staff", "Ada", "", "b1", "b2", {}, "b2"},
        CheckCase{"edit falls back to screen", true, "manager", "Ada", "", "b1", "", {}, "b1"},
        CheckCase{"edit with no branch at all", true, "manager", "Ada", "", "", "", kCust, ""},
        // Exact comparison: only "owner" chooses.
        CheckCase{"Owner is not owner", false, "Owner", "Ada", "b2", "", "", kOwn, ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "blank name on edit"
        // becomes blank_name_on_edit. Two descriptions that differ only in other characters would
        // clash.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(CustomerOfflineDecision, OnlyLostConnectionCodesQueue) {
    struct Case {
        std::exception_ptr error;
        bool queues;
    };
    // The decision goes by the type and code of the error, not its text: "unavailable" as the
    // message of an internal error or of a ServiceError does not queue.
    const Case cases[] = {
        {std::make_exception_ptr(cloud::Exception(cloud::codes::kUnavailable, "down")), true},
        {std::make_exception_ptr(cloud::Exception(cloud::codes::kDeadlineExceeded, "slow")), true},
        {std::make_exception_ptr(cloud::Exception(cloud::codes::kPermissionDenied, "no")), false},
        {std::make_exception_ptr(cloud::Exception(cloud::codes::kInternal, "unavailable")), false},
        {std::make_exception_ptr(ostrel::ServiceError("unavailable")), false},
        {std::make_exception_ptr(std::runtime_error("deadline-exceeded")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomersScreen::_isConnectionLoss(c.error), c.queues) << async::describe(c.error);
}

TEST(CustomerSearchText, JoinsEveryValueInKeyOrder) {
    // Upper case in the name, branch and time comes out in lower case. The trailing spaces belong
    // to the expected text, so the joined text is not trimmed.
    const auto c = customerstest::customer("17", "Ada OBI", "B1");
    EXPECT_EQ(CustomersScreen::_searchTextOf(c).toStdString(),
              "17 ada obi 08017 17@example.com lagos 2026-03-05t10:00:00.000 b1 false null" +
                  std::string(7, ' '));
}

}  // namespace
