// The record reads: soft deletion, the activity log, branches, credit lists, invoices and
// conversion failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "models/record_errors.h"
#include "reads_support.h"

namespace testsupport {
namespace {

using ostrel::DateTime;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests compare these texts in full, so a reworded message in the service fails them.
constexpr const char* kOwnerOnly = "Only the company owner can view deleted customers.";
constexpr const char* kNoLogRights = "You do not have permission to view the Activity Log.";

TEST_F(ReadsFixture, SoftDeletedCustomersAreListedOnlyForTheOwner) {
    profile("owner", std::nullopt);
    put(company("customers/k1"), customerMap("k1", "b1"));
    put(company("customers/k2"), customerMap("k2", "b2", /*deleted=*/true));
    // Only the truth value true deletes: the text "true" does not.
    auto textTrue = customerMap("k3", "b1");
    textTrue.set("isDeleted", "true");
    put(company("customers/k3"), textTrue);

    // Sorting first fixes which customers are listed and leaves their order open. k3 stays in the
    // list although its isDeleted field is set.
    EXPECT_EQ(sorted(idsOf(await(service.getCustomers()))), (std::vector<std::string>{"k1", "k3"}));
    EXPECT_THAT(idsOf(await(service.getDeletedCustomers())), ElementsAre("k2"));

    // Even an admin, who may read the whole activity log, is refused here. The refusal must be an
    // error: an empty list would suggest that nothing was deleted.
    for (const char* role : {"admin", "manager", "staff"}) {
        SCOPED_TRACE(role);
        profile(role, "b1");
        EXPECT_FAILS_WITH(service.getDeletedCustomers(), kOwnerOnly);
    }
}

// The staff profile belongs to b1 while k2 belongs to b2 and is deleted, so this one read shows
// that neither the branch nor the deletion mark hides a customer asked for by id.
TEST_F(ReadsFixture, CustomerByIdIsNotScopedAndReturnsDeletedOnes) {
    profile("staff", "b1");
    put(company("customers/k2"), customerMap("k2", "b2", /*deleted=*/true));
    // A document that exists but holds no fields must read like a missing one, as an empty result
    // and not as a conversion error.
    put(company("customers/empty"), cloud::Map{});

    auto deleted = await(service.getCustomerById("k2"));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(deleted->isDeleted());
    EXPECT_EQ(deleted->branchId(), "b2");
    EXPECT_FALSE(await(service.getCustomerById("missing")).has_value());
    EXPECT_FALSE(await(service.getCustomerById("empty")).has_value());
}

TEST_F(ReadsFixture, IdArgumentsThatAreNoPathSegmentFailBeforeTheStore) {
    profile("owner", std::nullopt);
    // Clears the counts of the set-up, so that the totals below come from the three failing calls
    // alone.
    hooks().resetCounts();
    EXPECT_FAILS_WITH(service.getCustomerById("a/b"),
                      "Invalid customer id \"a/b\": the id \"a/b\" contains \"/\".");
    EXPECT_FAILS_WITH(service.getCreditEntries(".."),
                      "Invalid credit account id \"..\": the id \"..\" is not allowed.");
    EXPECT_FAILS_WITH(service.getCreditPayments(""),
                      "Invalid credit account id \"\": an id must not be empty.");
    // The credit reads would show up here as queries if they went on with a bad id.
    EXPECT_EQ(hooks().callCount("query"), 0);
    // A fourth document read would mean that getCustomerById had fetched the customer before
    // checking its id.
    EXPECT_EQ(hooks().callCount("get"), 3);  // the three profile reads only
}

// --- Activity log --------------------------------------------------------------------------

class ActivityLogTest : public ReadsFixture {
protected:
    // The four entries differ in what scope and order depend on: a1 and a2 have different
    // branches, a3 has no branch and a4 has no timestamp. Newest first they read a3, a2, a1, a4,
    // which is not the order of their ids, so an unsorted result is noticed.
    void SetUp() override {
        profile("owner", std::nullopt);
        put(company("activityLogs/a1"), {{"action", "customer_deleted"},
                                         {"customerBranchId", "b1"},
                                         {"timestamp", "2025-03-05T10:00:00.000"}});
        put(company("activityLogs/a2"), {{"action", "product_added"},
                                         {"customerBranchId", "b2"},
                                         {"timestamp", "2025-03-06T09:00:00.000"}});
        // A restore carries no scope key.
        put(company("activityLogs/a3"),
            {{"action", "customer_restored"}, {"timestamp", "2025-03-07T08:00:00.000"}});
        // An entry without a timestamp is still listed, after the dated ones.
        put(company("activityLogs/a4"),
            {{"action", "transaction_created"}, {"customerBranchId", "b1"}});
    }
};

TEST_F(ActivityLogTest, RightsAndScopePerRole) {
    struct Case {
        // No value stands for a profile without a role, which is refused just as staff is.
        std::optional<std::string> role;
        std::optional<std::string> branch;
        std::vector<std::string> ids;  // newest first
        // Null means that the read succeeds and returns exactly the ids above, in that order.
        const char* error;
    };
    // Role and branch are compared without surrounding blanks, and the role without regard to
    // case, so " ADMIN " sees all four entries and " b2 " finds a2. A branch on the owner's
    // profile does not narrow the list. A manager of b1 gets a1 and a4 but not a3, which names no
    // branch. A manager without a branch gets an empty list and no error.
    const Case cases[] = {
        {"owner", "b2", {"a3", "a2", "a1", "a4"}, nullptr},
        {" ADMIN ", std::nullopt, {"a3", "a2", "a1", "a4"}, nullptr},
        {"manager", "b1", {"a1", "a4"}, nullptr},
        {"manager", " b2 ", {"a2"}, nullptr},
        {"manager", std::nullopt, {}, nullptr},
        {"staff", "b1", {}, kNoLogRights},
        {std::nullopt, "b1", {}, kNoLogRights},
        {"platform_owner", std::nullopt, {}, kNoLogRights},
        {"cashier", "b1", {}, kNoLogRights},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.value_or("(missing)") + " / " + c.branch.value_or("(none)"));
        profile(c.role, c.branch);
        // Counting starts again for each row, after its profile is written, so the query check
        // below concerns this row alone.
        hooks().resetCounts();
        if (c.error) {
            EXPECT_FAILS_WITH(service.getActivityLogs(), c.error);
        } else {
            EXPECT_EQ(idsOf(await(service.getActivityLogs())), c.ids);
        }
        // A refused role and a manager without a branch are settled from the profile, so the log
        // itself must not be queried.
        if (c.error || c.ids.empty()) {
            EXPECT_EQ(hooks().callCount("query"), 0);
        }
    }
}

TEST_F(ActivityLogTest, IdIsTheDocumentIdInPlaceOrAddedLast) {
    // This replaces the whole a1 document from SetUp, which is why customerBranchId is absent from
    // the keys expected below.
    put(company("activityLogs/a1"), {{"id", "stale"},
                                     {"action", "customer_deleted"},
                                     {"timestamp", "2025-03-05T10:00:00.000"}});
    auto logs = await(service.getActivityLogs());
    ASSERT_EQ(logs.size(), 4u);
    // The order is a3, a2, a1, a4, so a1 stands at index 2 and a3 at index 0.
    const cloud::Map& replaced = logs[2];
    // A map keeps its keys in the order they were added. The stale id is overwritten where it
    // stands and so remains the first key.
    EXPECT_EQ(replaced.keys(), (std::vector<std::string>{"id", "action", "timestamp"}));
    EXPECT_EQ(replaced.get("id"), cloud::Value("a1"));
    const cloud::Map& added = logs[0];
    EXPECT_EQ(added.keys().back(), "id");
    EXPECT_EQ(added.get("id"), cloud::Value("a3"));
}

// --- Branches ------------------------------------------------------------------------------

TEST_F(ReadsFixture, BranchesCarryTheirDocumentIdAndANameInScope) {
    // One branch has an outdated id field, one has neither id nor name, and one has a number as
    // its name.
    put(company("branches/b1"), {{"id", "stale"}, {"name", "North"}, {"status", "inactive"}});
    put(company("branches/b2"), {{"address", "x"}});
    put(company("branches/b3"), {{"name", 7}});

    profile("owner", std::nullopt);
    auto all = await(service.getCompanyBranches());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (cloud::Map{{"id", "b1"}, {"name", "North"}, {"status", "inactive"}}));
    // Missing fields are appended after the stored ones, the id before the placeholder name.
    EXPECT_EQ(all[1], (cloud::Map{{"address", "x"}, {"id", "b2"}, {"name", "Unnamed Branch"}}));
    // A name that is not text is turned into text, so the number 7 reads as "7".
    EXPECT_EQ(all[2].get("name"), cloud::Value("7"));

    profile("manager", "b2");
    EXPECT_THAT(idsOf(await(service.getCompanyBranches())), ElementsAre("b2"));
    // The company itself has no branch document.
    profile("staff", kCompany);
    // A branch id without a document gives an empty list, not an error.
    EXPECT_TRUE(await(service.getCompanyBranches()).empty());
    profile("staff", "x/y");
    // A malformed branch id is reported; it must not pass for a branch that merely has no
    // document.
    EXPECT_FAILS_WITH(service.getCompanyBranches(),
                      "Invalid branch id \"x/y\": the id \"x/y\" contains \"/\".");
}

// --- Credit lists --------------------------------------------------------------------------

TEST_F(ReadsFixture, CreditEntriesNewestFirstAndPaymentsUnscoped) {
    profile("staff", "b1");
    // Takes a day from 1 to 9, because the leading zero is part of the text: 3 gives "2025-03-03",
    // while 10 would give "2025-03-010".
    const auto day = [](int d) {
        return DateTime::parse("2025-03-0" + std::to_string(d) + "T12:00:00.000");
    };
    put(company("creditAccounts/acc/entries/e1"), creditEntryMap("e1", "b1", day(1)));
    put(company("creditAccounts/acc/entries/e2"), creditEntryMap("e2", "b1", day(3)));
    put(company("creditAccounts/acc/entries/e3"), creditEntryMap("e3", "b1", day(2)));
    // An ISO text date reads as that time.
    auto textDate = creditEntryMap("e4", "b1");
    textDate.set("date", "2025-03-04T12:00:00.000");
    put(company("creditAccounts/acc/entries/e4"), textDate);
    // This entry of another branch has the latest date, so it would come first if the branch scope
    // were not applied.
    put(company("creditAccounts/acc/entries/other"), creditEntryMap("other", "b2", day(9)));
    // The days are 4, 3, 2 and 1 in this order, which matches neither the ids going up nor the ids
    // going down.
    EXPECT_THAT(idsOf(await(service.getCreditEntries("acc"))), ElementsAre("e4", "e2", "e3", "e1"));

    for (int d : {1, 3, 2}) {
        std::string id = "p" + std::to_string(d);
        // The payments belong to b2 while the reader is staff of b1, yet all three must be
        // returned.
        put(company("creditAccounts/acc/payments/" + id),
            ostrel::CreditPayment({.id = id, .branchId = "b2", .date = day(d)}).toMap());
    }
    EXPECT_THAT(idsOf(await(service.getCreditPayments("acc"))), ElementsAre("p3", "p2", "p1"));
}

// --- Invoices ------------------------------------------------------------------------------

TEST_F(ReadsFixture, InvoicesNeedNoProfile) {
    signIn();
    // The account has no profile document, and the read still returns an empty list instead of a
    // profile error.
    EXPECT_TRUE(await(service.getInvoices()).empty());
    auto item = ostrel::InvoiceItem({.productId = "p1", .quantity = 2});
    put("users/" + service._userId() + "/invoices/s1",
        ostrel::Invoice({.id = "s1", .invoiceNumber = "INV-2025-000001", .items = {item}}).toMap());
    auto invoices = await(service.getInvoices());
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].invoiceNumber(), "INV-2025-000001");
    // An invoice can be stored below a user document that does not exist. This confirms that the
    // test ran without a profile and that the read created none.
    EXPECT_FALSE(exists("users/" + service._userId()));
}

// --- Conversion ----------------------------------------------------------------------------

TEST_F(ReadsFixture, TheIdComesFromTheStoredField) {
    profile("owner", std::nullopt);
    // The product keeps the id stored in its fields, p-9, and not the document id d1. Activity
    // logs and branches do the reverse.
    put(company("products/d1"), productMap("p-9", "b1"));
    EXPECT_THAT(idsOf(await(service.getProducts())), ElementsAre("p-9"));
}

// One malformed document is left out of its list and counted in the read's tally; the others
// are read, and nothing is written.
TEST_F(ReadsFixture, OneMalformedDocumentIsLeftOutAndTheRestAreRead) {
    profile("owner", std::nullopt);
    using Tally = ostrel::DatabaseService::UnreadableTally;
    struct Case {
        const char* path;
        cloud::Map good;
        const char* field;
        cloud::Value bad;  // null: remove the field
        std::function<size_t(Tally)> read;
        int unreadable;  // in the collection once the bad one is stored
    };
    // The rows share one company and run in order, so documents of earlier rows still count. In
    // the second row the products are p1, p3 and q1 plus the unreadable p2 and q2, hence an
    // unreadable count of 2.
    const Case cases[] = {
        {"products/p", productMap("p2", "b1"), "stockQuantity", cloud::Value("ten"),
         [&](Tally t) { return await(service.getProducts(t)).size(); }, 1},
        {"products/q", productMap("q2", "b1"), "description", cloud::Value(),
         [&](Tally t) { return await(service.getProducts(t)).size(); }, 2},
        {"transactions/s", saleMap("s2", "b1"), "date", cloud::Value("5 March"),
         [&](Tally t) { return await(service.getCompanyTransactions(t)).size(); }, 1},
        {"transactions/r", saleMap("r2", "b1"), "quantity", cloud::Value("two"),
         [&](Tally t) { return await(service.getRecentTransactions(50, t)).size(); }, 2},
        {"customers/k", customerMap("k2", "b1"), "name", cloud::Value(5),
         [&](Tally t) { return await(service.getCustomers(t)).size(); }, 1},
        {"creditAccounts/a", creditAccountMap("a2", "b1"), "totalCredit", cloud::Value("lots"),
         [&](Tally t) { return await(service.getCreditAccounts(t)).size(); }, 1},
        {"creditAccounts/acc/entries/e", creditEntryMap("e2", "b1"), "quantity",
         cloud::Value("many"),
         [&](Tally t) { return await(service.getCreditEntries("acc", t)).size(); }, 1},
        {"expenses/x", expenseMap("x2", "b1"), "amount", cloud::Value("much"),
         [&](Tally t) { return await(service.getExpenses(t)).size(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        put(company(std::string(c.path) + "1"), c.good);
        cloud::Map bad = c.good;
        if (c.bad.isNull()) {
            // Removing the field tests a missing value, which differs from a stored null.
            bad.erase(c.field);
        } else {
            bad.set(c.field, c.bad);
        }
        put(company(std::string(c.path) + "2"), bad);
        // The tally is passed on by value and read here afterwards, so its copies share one count.
        const Tally tally;
        const size_t before = c.read(tally);
        EXPECT_GE(before, 1u) << "the good record is read";
        EXPECT_EQ(tally.count(), c.unreadable);
        EXPECT_EQ(read(company(std::string(c.path) + "2")), bad) << "the bad one is left as it is";
        // Another good one shows too; a tally counts what the reads given it left out.
        put(company(std::string(c.path) + "3"), c.good);
        // In the first row this goes from 1 to 2, since p1 and p3 are both listed although their
        // stored ids are equal.
        EXPECT_EQ(c.read(tally), before + 1);
        // The second read meets the same bad documents again and adds them to the same tally: 2
        // becomes 4 in the second row.
        EXPECT_EQ(tally.count(), 2 * c.unreadable);
        // A new tally starts at zero, whatever other tallies have counted.
        EXPECT_EQ(Tally().count(), 0);
    }

    // A new account has no other invoices, so an empty list means that the incomplete one was left
    // out without failing the read.
    signIn("other@example.com");
    put("users/" + service._userId() + "/invoices/s1",
        cloud::Map{{"id", "s1"}, {"date", "2025-03-05T10:00:00.000"}});
    EXPECT_TRUE(await(service.getInvoices()).empty());
}

}  // namespace
}  // namespace testsupport
