// Loading (store, page cache), search and rows, adding online and queued, and editing.
#include <gtest/gtest.h>

#include "customers_fixture.h"

using customerstest::customer;
using ostrel::CustomersScreen;

namespace {

class CustomersFlowTest : public customerstest::CustomersFixture {};

// The same error has two outcomes in these tests: an add is queued for later, while an edit is
// reported as failed and taken back.
cloud::Exception unavailable() {
    return cloud::Exception(cloud::codes::kUnavailable, "The service is unavailable.");
}

TEST_F(CustomersFlowTest, OwnerLoadFillsChoicesRowsAndStoresThePage) {
    member("owner", "");
    put("companies/c1", {{"companyName", "  Ostrel Stores "}});
    put("companies/c1/branches/b1", {{"name", "Ikeja"}});
    seed(customer("1", "ada", "b1"));
    // An empty name gives the badge "?", and an empty branch id reads "Not assigned". That differs
    // from customer 3 below, whose branch id is set but has no branch record and so reads "Unknown
    // branch".
    seed(customer("2", "", ""));
    seed(customer("3", "Chi", "gone"));
    auto screen = open();
    EXPECT_FALSE(screen->loading());
    // The company itself is the first choice, so one branch record gives two. Its text comes from
    // companyName with the outer spaces removed.
    ASSERT_EQ(screen->branchChoices().size(), 2u);
    EXPECT_EQ(screen->branchChoices()[0].get("name").asString(), "Ostrel Stores");
    const auto rows = screen->rows();
    ASSERT_EQ(rows.size(), 3);
    QStringList badges, branches;
    for (const auto& r : rows) {
        badges << r.toMap()["badge"].toString();
        branches << r.toMap()["branchLine"].toString();
    }
    EXPECT_EQ(badges, (QStringList{"A", "?", "C"}));
    EXPECT_EQ(branches,
              (QStringList{"Branch: Ikeja", "Branch: Not assigned", "Branch: Unknown branch"}));
    // The load also writes the page for offline use, with the role and the branch choices beside
    // the customers, so that a later start without a network can show the same screen.
    const auto page = cachedPage();
    ASSERT_TRUE(page) << page.problem();
    EXPECT_EQ(page->customers.size(), 3u);
    EXPECT_EQ(page->scope.role, "owner");
    EXPECT_EQ(page->scope.branches.size(), 2u);
}

TEST_F(CustomersFlowTest, SearchMatchesValuesAndNullFalseMatchEveryone) {
    member("manager");
    seed(customer("1", "Ada"));
    seed(customer("2", "Bola"));
    auto screen = open();
    EXPECT_EQ(screen->customerCount(), 2);
    // The search looks through all the values of a record, and a customer who is not deleted has
    // both false and null among them. These words therefore match every row instead of none, in
    // upper case as well.
    for (const char* everyone : {"null", " FALSE "}) {
        screen->setSearchText(everyone);
        EXPECT_EQ(screen->rows().size(), 2) << everyone;
    }
    // Only Bola's phone, 080 plus the id 2, contains this text.
    screen->setSearchText("0802");
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows()[0].toMap()["name"], "Bola");
    screen->setSearchText("nobody");
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_EQ(screen->customerCount(), 2);  // the empty page looks at the whole list
    screen->clearSearch();
    EXPECT_EQ(screen->rows().size(), 2);
}

TEST_F(CustomersFlowTest, OfflineStartShowsStoredPageWithoutNetwork) {
    member("manager");
    seed(customer("1", "Ada"));
    { auto first = open(); }
    goOffline();
    // The connectivity flag and the backend are switched off separately. The counts are then reset
    // so that the zero expected below covers the second screen alone, not the first load or the
    // seeding.
    hooks().setOffline(true);
    hooks().resetCounts();
    auto screen = open();
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
    EXPECT_EQ(screen->role(), "manager");
    EXPECT_EQ(screen->branchId(), "b1");
    // The role and the branch come back with the stored page, but the account name stays empty on
    // this path.
    EXPECT_TRUE(screen->accountName().empty());
    EXPECT_EQ(hooks().callCount("get") + hooks().callCount("query"), 0);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CustomersFlowTest, FailedListReadKeepsTheGoodSnapshot) {
    member("manager");
    seed(customer("1", "Ada"));
    { auto first = open(); }
    // The failure is tied to the customers collection, so the profile is still read and the load
    // gets as far as the list. That is why the message speaks of customers and not of customer
    // information.
    hooks().failNext("query", unavailable(), 1, "companies/c1/customers");
    auto screen = open();
    EXPECT_TRUE(screen->customers().empty());
    EXPECT_EQ(messages(),
              QStringList{"Error loading customers: [unavailable] The service is unavailable."});
    // The failed load must not write its empty list over the page that the first screen stored, or
    // the next offline start would show no customers.
    const auto page = cachedPage();
    ASSERT_TRUE(page) << page.problem();
    ASSERT_EQ(page->customers.size(), 1u);
    EXPECT_EQ(page->customers[0].name(), "Ada");
}

TEST_F(CustomersFlowTest, ProfileProblemsReportAsCustomerInformation) {
    // Signs in without writing a profile. The load must still end, with loading() false, and
    // report the problem once.
    signIn();
    auto screen = open();
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(messages(), QStringList{"Error loading customer information: Exception: User "
                                      "profile could not be found."});
}

TEST_F(CustomersFlowTest, OnlineAddStoresOneCustomerAndUpdatesThePage) {
    member("manager");
    seed(customer("1", "Ada"));
    auto screen = open();
    screen->_addCustomer();
    // The blank name is refused and leaves the dialog open, which is why the next save works
    // without another _addCustomer(). The two messages are then checked in that order.
    screen->saveCustomerDialog("  ", "", "", "");
    screen->saveCustomerDialog(" Bola ", " 0803 ", "b@x.com", "");
    settle(*screen);
    EXPECT_EQ(messages(), (QStringList{CustomersScreen::kNameRequired, CustomersScreen::kSaved}));
    EXPECT_FALSE(screen->customerDialog()["open"].toBool());
    ASSERT_EQ(names(*screen), (QStringList{"Ada", "Bola"}));
    // The new customer stands at the end of the list. Its phone was typed as " 0803 " and is
    // stored trimmed, and its branch is the manager's own.
    const auto added = screen->customers()[1];
    EXPECT_EQ(added.branchId(), "b1");
    EXPECT_EQ(added.phone(), "0803");
    EXPECT_EQ(read(customerPath(added.id())).get("name").asString(), "Bola");
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(cachedPage()->customers.size(), 2u);
}

TEST_F(CustomersFlowTest, OfflineFlagAndLostConnectionQueueTheCustomer) {
    member("manager");
    auto screen = open();
    // A lost connection during the online save.
    hooks().failNext("commit", unavailable());
    screen->_addCustomer();
    screen->saveCustomerDialog("Ada", "", "", "");
    settle(*screen);
    // Offline flag: no store call at all.
    goOffline();
    // The failed commit of the first save may already be counted, so the counts start again before
    // the save that must not reach the store.
    hooks().resetCounts();
    screen->_addCustomer();
    screen->saveCustomerDialog("Bola", "", "", "");
    settle(*screen);
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_EQ(messages(), (QStringList{CustomersScreen::kSavedOffline,
                                       CustomersScreen::kSavedOffline}));
    // Operations are kept in the order they were saved: Ada from the lost connection first, then
    // Bola from the offline flag. Each carries the uid of the member who made it.
    const auto ops = queued();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].get("type").asString(), "CUSTOMER_CREATE");
    EXPECT_EQ(ops[0].get("userId").asString(), uid);
    EXPECT_EQ(ops[1].get("data").asMap().get("name").asString(), "Bola");
    EXPECT_EQ(names(*screen), (QStringList{"Ada", "Bola"}));
    // Both customers are on the screen, yet neither is in the store: one commit failed and the
    // other was not sent.
    EXPECT_EQ(count("companies/c1/customers"), 0u);
}

TEST_F(CustomersFlowTest, FailedAddRemovesTheUnsavedCustomer) {
    member("manager");
    seed(customer("1", "Ada"));
    auto screen = open();
    // A refusal is not a lost connection, so nothing may be queued. The row shown for the new
    // customer is taken out again, and the dialog stays open with the error reported.
    hooks().failNext("commit",
                     cloud::Exception(cloud::codes::kPermissionDenied, "Missing permissions."));
    screen->_addCustomer();
    screen->saveCustomerDialog("Bola", "", "", "");
    settle(*screen);
    EXPECT_EQ(messages(),
              QStringList{"Error saving customer: [permission-denied] Missing permissions."});
    EXPECT_TRUE(screen->customerDialog()["open"].toBool());
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
    EXPECT_TRUE(queued().empty());
}

// (The edit rule for a customer without a branch is in the rules table: such a manager's list
// holds no customer to edit.)
TEST_F(CustomersFlowTest, ManagerWithoutBranchCannotAdd) {
    // Without a branch in the profile the save is refused before a row is added or a record
    // written.
    member("manager", "");
    auto screen = open();
    screen->_addCustomer();
    screen->saveCustomerDialog("Bola", "", "", "");
    settle(*screen);
    EXPECT_EQ(messages(), QStringList{CustomersScreen::kOwnBranchMissing});
    EXPECT_TRUE(screen->customerDialog()["open"].toBool());
    EXPECT_TRUE(screen->customers().empty());
    EXPECT_EQ(count("companies/c1/customers"), 0u);
}

TEST_F(CustomersFlowTest, OwnerWithOnlyTheCompanyGetsAFixedBranch) {
    member("owner", "");
    seed(customer("1", "Ada", "old"));
    auto screen = open();
    screen->_addCustomer();
    // With no branch records the company is the only choice, so the dialog fixes it and the new
    // customer gets the company's id, c1, as its branch.
    EXPECT_EQ(screen->customerDialog()["branchMode"], "fixed");
    EXPECT_EQ(screen->customerDialog()["fixedBranchName"], CustomersScreen::kMainSite);
    screen->saveCustomerDialog("Bola", "", "", "");
    settle(*screen);
    screen->_editCustomer(0);
    screen->saveCustomerDialog("Ada B", "", "", "");
    settle(*screen);
    EXPECT_EQ(screen->customers()[1].branchId(), "c1");
    // The edited customer keeps the branch it had, although "old" is not among the choices. An
    // edit that applied the fixed branch would move it to c1.
    EXPECT_EQ(read(customerPath("1")).get("branchId").asString(), "old");
}

// The edit writes only the edited customer's own fields: another till's change to a second
// customer survives, and a customer soft-deleted elsewhere stays deleted.
TEST_F(CustomersFlowTest, EditWritesOnlyThatCustomerAndNeverItsDeletion) {
    member("owner", "");
    seed(customer("1", "Idris"));
    seed(customer("2", "Bola"));
    seed(customer("3", "Chi"));
    auto screen = open();
    put(customerPath("2"), customer("2", "Bola (other till)").toMap());
    {
        auto deleted = customer("3", "Chi").toMap();
        deleted.set("isDeleted", true);
        deleted.set("deletionReason", "duplicate");
        deleted.set("deletedByName", "Other till");
        put(customerPath("3"), std::move(deleted));
    }
    // With a search active, the second shown row is customer 3.
    screen->setSearchText("I");
    // The letter occurs in Idris and Chi but in none of Bola's values. Shown row 1 is therefore
    // customers()[2], and the edit has to translate the shown index, or it would change Bola.
    ASSERT_EQ(screen->rows().size(), 2);
    screen->_editCustomer(1);
    EXPECT_EQ(screen->customerDialog()["name"], "Chi");
    screen->saveCustomerDialog("Chioma", "", "", "");
    settle(*screen);
    EXPECT_EQ(messages(), QStringList{CustomersScreen::kUpdated});
    // The screen still shows Bola as first loaded, because saving an edit does not read the other
    // customers again.
    EXPECT_EQ(names(*screen), (QStringList{"Idris", "Bola", "Chioma"}));
    const auto third = read(customerPath("3"));
    EXPECT_EQ(third.get("name").asString(), "Chioma");
    EXPECT_TRUE(third.get("isDeleted").asBool());
    EXPECT_EQ(third.get("deletionReason").asString(), "duplicate");
    EXPECT_EQ(read(customerPath("2")).get("name").asString(), "Bola (other till)");
    // The page offline shows the edit too.
    EXPECT_EQ(cachedPage()->customers[2].name(), "Chioma");
}

TEST_F(CustomersFlowTest, FailedEditPutsThePreviousVersionBack) {
    member("staff");
    seed(customer("1", "Ada"));
    auto screen = open();
    hooks().failNext("commit", unavailable());
    screen->_editCustomer(0);
    screen->saveCustomerDialog("Ada Obi", "", "", "");
    settle(*screen);
    EXPECT_EQ(messages(),
              QStringList{"Error updating customer: [unavailable] The service is unavailable."});
    EXPECT_TRUE(screen->customerDialog()["open"].toBool());
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
    EXPECT_EQ(read(customerPath("1")).get("name").asString(), "Ada");
}

TEST_F(CustomersFlowTest, EditOfACustomerRemovedElsewhereFailsAndRestoresTheRow) {
    member("staff");
    seed(customer("1", "Ada"));
    auto screen = open();
    // Removes the record behind the screen's back, so the row is still shown and can be edited.
    testsupport::await(db.doc(customerPath("1")).remove());
    screen->_editCustomer(0);
    screen->saveCustomerDialog("Ada Obi", "", "", "");
    settle(*screen);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Error updating customer: [not-found]"));
    // The edit must fail on a missing record. A write that creates what it does not find would
    // bring the removed customer back.
    EXPECT_FALSE(exists(customerPath("1")));
    EXPECT_EQ(names(*screen), QStringList{"Ada"});
}

TEST_F(CustomersFlowTest, ClosedScreenChangesNothingAndShowsNothing) {
    member("manager");
    auto screen = open();
    auto deferred = hooks().deferNext("commit");
    screen->_addCustomer();
    screen->saveCustomerDialog("Ada", "", "", "");
    // The screen may be closed only once the commit is under way; closed earlier, the test would
    // not cover a save that finishes after its screen is gone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    screen.reset();
    deferred.release();
    // Gives the late completion time to run, so that anything it still did for the closed screen
    // would show up in the messages.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(count("companies/c1/customers"), 1u);  // the store write goes on
}

}  // namespace
