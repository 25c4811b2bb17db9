// Soft deletion with a reason, who sees which action, and the owner's deleted customers with
// restore.
#include <gtest/gtest.h>

#include "customers_fixture.h"

using customerstest::customer;
using ostrel::CustomersScreen;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CustomersDeletionTest : public customerstest::CustomersFixture {};

// Runs one customer past four roles. The actions are called whatever the role, so the test shows
// that the screen itself refuses them rather than a view merely hiding the buttons.
TEST_F(CustomersDeletionTest, RightsPerRole) {
    struct Case {
        const char* role;
        bool canDelete;
        bool isOwner;
    };
    for (const Case c : {Case{"staff", false, false}, Case{"manager", true, false},
                         Case{"admin", true, false}, Case{"owner", true, true}}) {
        // The member signs in before the screen opens, since the screen's rights come from that
        // profile. The signOut at the end of the turn clears the way for the next role.
        member(c.role);
        seed(customer("1", "Ada"));
        auto screen = open();
        EXPECT_EQ(screen->canDelete(), c.canDelete) << c.role;
        EXPECT_EQ(screen->isOwner(), c.isOwner) << c.role;
        // For staff this leaves the dialog closed, and the cancelDelete below must then do no
        // harm.
        screen->_deleteCustomer(0);
        EXPECT_EQ(screen->deleteDialog()["open"].toBool(), c.canDelete) << c.role;
        screen->cancelDelete();
        screen->_showDeletedCustomers();
        settle(*screen);
        EXPECT_EQ(screen->deletedDialog()["open"].toBool(), c.isOwner) << c.role;
        signOut();
    }
}

TEST_F(CustomersDeletionTest, BlankReasonKeepsTheDialogAndADeletionReloads) {
    // The empty third argument goes with the "Branch: Not assigned" expected below, even though
    // the profile does hold branch b1.
    member("manager", "b1", "");
    // The padded name must reach the dialog trimmed. The profile is rewritten next to point at
    // this member through memberId, and both writes come before the screen opens.
    put("companies/c1/members/m1", {{"name", " Member Name "}});
    put("users/" + uid, {{"companyId", "c1"}, {"role", "manager"}, {"branchId", "b1"},
                         {"memberId", "m1"}});
    seed(customer("1", "Ada"));
    seed(customer("2", "Bola"));
    auto screen = open();
    // Row indexes start at 0, so 1 is Bola.
    screen->_deleteCustomer(1);
    const auto dialog = screen->deleteDialog();
    EXPECT_EQ(dialog["customerName"], "Bola");
    EXPECT_EQ(dialog["accountName"], "Member Name");
    EXPECT_EQ(dialog["email"], "manager@example.com");
    EXPECT_EQ(dialog["roleLine"], "Role: manager");
    EXPECT_EQ(dialog["branchLine"], "Branch: Not assigned");
    // Spaces and a line break count as blank: the dialog stays open and the customer is not
    // touched.
    screen->confirmDelete("  \n ");
    EXPECT_TRUE(screen->deleteDialog()["open"].toBool());
    screen->confirmDelete("  moved away ");
    settle(*screen);
    // One message per attempt, in order: the refusal of the blank reason, then the success.
    EXPECT_EQ(messages(), (QStringList{CustomersScreen::kReasonRequired, CustomersScreen::kDeleted}));
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
    // The document is still there after the deletion, flagged and with the reason trimmed.
    const auto stored = read(customerPath("2"));
    EXPECT_TRUE(stored.get("isDeleted").asBool());
    EXPECT_EQ(stored.get("deletionReason").asString(), "moved away");
    // Offline the deleted customer does not come back from the page cache.
    const auto page = cachedPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->customers.size(), 1u);
    EXPECT_EQ(page->customers[0].name(), "Ada");
}

TEST_F(CustomersDeletionTest, DataServiceRefusalShowsWithoutPrefix) {
    member("manager", "b1");
    seed(customer("1", "Ada", "b1"));
    auto screen = open();
    // Moved to another branch by someone else after the list was read.
    put(customerPath("1"), customer("1", "Ada", "b2").toMap());
    screen->_deleteCustomer(0);
    screen->confirmDelete("duplicate");
    settle(*screen);
    EXPECT_EQ(messages(), QStringList{"You can only delete customers in your assigned branch."});
    // A refused deletion must leave the stored customer unflagged.
    EXPECT_FALSE(read(customerPath("1")).get("isDeleted").asBool());
}

TEST_F(CustomersDeletionTest, OwnerRestoresFromTheDeletedList) {
    member("owner", "");
    seed(customer("1", "Ada", "c1"));
    // Starts from a normal customer's map and adds the deletion fields, so the record is complete
    // apart from the flag, name and reason set here.
    auto deleted = customer("2", "Bola", "c1").toMap();
    deleted.set("isDeleted", true);
    deleted.set("deletedByName", "Kemi");
    deleted.set("deletionReason", "duplicate");
    put(customerPath("2"), std::move(deleted));
    auto screen = open();
    // The main list leaves out flagged customers; Bola turns up in the deleted list alone until
    // restored.
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
    screen->_showDeletedCustomers();
    settle(*screen);
    const auto rows = screen->deletedDialog()["rows"].toList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap()["deletedBy"], "Deleted by: Kemi");
    EXPECT_EQ(rows[0].toMap()["reason"], "Reason: duplicate");
    screen->requestRestore(0);
    EXPECT_EQ(screen->restoreDialog()["text"], "Restore Bola?");
    // Cancelling must write nothing, which the stored flag confirms. The request is then made
    // again, because confirmRestore acts on the customer last asked about.
    screen->cancelRestore();
    EXPECT_TRUE(read(customerPath("2")).get("isDeleted").asBool());
    screen->requestRestore(0);
    screen->confirmRestore();
    settle(*screen);
    EXPECT_EQ(messages(), QStringList{CustomersScreen::kRestored});
    // Success closes the deleted list and reloads the main one, where Bola is back.
    EXPECT_FALSE(screen->deletedDialog()["open"].toBool());
    EXPECT_EQ(names(*screen), (QStringList{"Ada", "Bola"}));
    const auto stored = read(customerPath("2"));
    EXPECT_FALSE(stored.get("isDeleted").asBool());
    const auto page = cachedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->customers.size(), 2u) << "the restored customer is in the offline page";
    // Restoring clears the reason as well as the flag, so no trace of "duplicate" stays on an
    // active customer.
    EXPECT_EQ(stored.get("deletionReason").asString(), "");
}

TEST_F(CustomersDeletionTest, FailedRestoreKeepsTheDialog) {
    member("owner", "");
    auto deleted = customer("2", "Bola", "c1").toMap();
    deleted.set("isDeleted", true);
    put(customerPath("2"), std::move(deleted));
    auto screen = open();
    screen->_showDeletedCustomers();
    settle(*screen);
    // Restored elsewhere meanwhile.
    put(customerPath("2"), customer("2", "Bola", "c1").toMap());
    screen->requestRestore(0);
    screen->confirmRestore();
    settle(*screen);
    EXPECT_EQ(messages(),
              QStringList{"Error restoring customer: Exception: This customer is not deleted."});
    // The list stays open after the error, unlike after a successful restore, so the owner keeps
    // their place.
    EXPECT_TRUE(screen->deletedDialog()["open"].toBool());
}

}  // namespace
