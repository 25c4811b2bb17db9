// Soft deletion and restore of customers: rights, branch rules, the customer document they
// leave, and that the change and its activity record are written together or not at all.
#include <optional>

#include "writes_support.h"

namespace testsupport {
namespace {

using ostrel::ClockOverride;
using ostrel::Customer;
using ostrel::DateTime;

// The instant ends in a 120 ms fraction, so the exact comparison of deletedAt with its ISO text
// also covers the part below a second.
const DateTime kNow = DateTime::fromMicrosecondsSinceEpoch(1741183629120000);
// Has to agree with the default company "c1" in staffProfile, the id in customerDoc and the "k1"
// passed to the service; changing one alone makes the service look for a different document.
const char* kCustomerPath = "companies/c1/customers/k1";

// A row whose error is null runs the success checks, which read the customer, so such a row must
// hold one.
struct DeleteCase {
    const char* name;
    cloud::Map profile;
    // An empty map is not the same as none: it is stored as a document without fields. Both are
    // expected to give the "could not be found" message.
    std::optional<cloud::Map> customer;  // none: no document
    // For a successful row, write this without outer blanks, because the test pads it before the
    // call and expects exactly this text to be stored.
    const char* reason;
    const char* error;  // nullptr: deleted
};

// Both parameters are raw cloud values, so a row can store what a well-formed customer would not
// have, such as the text "true" for isDeleted or a padded branch id.
cloud::Map customerDoc(const cloud::Value& branchId, const cloud::Value& isDeleted = false) {
    return {{"id", "k1"},
            {"name", "Chi"},
            {"phone", "0803"},
            {"branchId", branchId},
            {"isDeleted", isDeleted}};
}

cloud::Map staffProfile(const char* role, const char* branchId = "b1",
                        const char* companyId = "c1") {
    return {{"companyId", companyId}, {"role", role}, {"branchId", branchId}};
}

// Several rows break two rules at once to pin which message wins. CompanyBeforeReason has a blank
// company and a blank reason and expects the company message; ReasonBeforeRights has a role
// without the right and an empty reason and expects the reason message;
// BranchRuleBeforeDeletedState has a foreign branch and a deleted customer and expects the branch
// message. Reordering the checks in the service therefore shows up here.
const DeleteCase kDeleteCases[] = {
    {"OwnerBlankReason", staffProfile("owner"), customerDoc("b1"), "   ",
     "A deletion reason is required."},
    {"CompanyBeforeReason", staffProfile("owner", "b1", " "), customerDoc("b1"), " ",
     "Company information is missing."},
    {"ReasonBeforeRights", staffProfile("staff"), customerDoc("b1"), "",
     "A deletion reason is required."},
    {"Staff", staffProfile("staff"), customerDoc("b1"), "dup",
     "You do not have permission to delete customers."},
    {"MissingRoleIsStaff",
     {{"companyId", "c1"}, {"branchId", "b1"}},
     customerDoc("b1"),
     "dup",
     "You do not have permission to delete customers."},
    {"PlatformOwner", staffProfile("platform_owner"), customerDoc("b1"), "dup",
     "You do not have permission to delete customers."},
    {"Owner", staffProfile(" Owner ", ""), customerDoc("b9"), "dup", nullptr},
    {"AdminAnyBranch", staffProfile("admin", "b1"), customerDoc(""), "dup", nullptr},
    {"ManagerOwnBranch", staffProfile("manager", " b1 "), customerDoc(" b1"), "dup", nullptr},
    {"ManagerWithoutBranch", staffProfile("manager", "  "), customerDoc(""), "dup",
     "You can only delete customers in your assigned branch."},
    {"ManagerOtherBranch", staffProfile("manager", "b1"), customerDoc("b2"), "dup",
     "You can only delete customers in your assigned branch."},
    {"CustomerMissing", staffProfile("owner"), std::nullopt, "dup", "Customer could not be found."},
    {"CustomerWithoutFields", staffProfile("owner"), cloud::Map{}, "dup",
     "Customer could not be found."},
    {"BranchRuleBeforeDeletedState", staffProfile("manager", "b1"), customerDoc("b2", true), "dup",
     "You can only delete customers in your assigned branch."},
    {"AlreadyDeleted", staffProfile("owner"), customerDoc("b1", true), "dup",
     "This customer has already been deleted."},
    {"DeletedTextIsNotDeleted", staffProfile("owner"), customerDoc("b1", "true"), "dup", nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type; failures then show the row name instead of raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface is used rather than TestWithParam because WritesFixture is already a test
// class of its own, as the TEST_F cases below show.
class DeleteCustomerTest : public WritesFixture,
                           public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCustomerTest, Rules) {
    const auto& c = GetParam();
    // Must be in place before the call, since deletedAt is later compared with kNow exactly.
    ClockOverride clock(kNow);
    setProfile(c.profile);
    if (c.customer)
        put(kCustomerPath, *c.customer);

    // A refused deletion must leave no trace: no activity record, and a stored customer equal to
    // the one put in.
    if (c.error) {
        EXPECT_FAILS_WITH(service.deleteCustomer("k1", c.reason), c.error);
        EXPECT_TRUE(records().empty());
        if (c.customer) {
            EXPECT_EQ(read(kCustomerPath), *c.customer);
        }
        // The checks after this point dereference the customer, which CustomerMissing does not
        // have.
        return;
    }
    // The added blanks prove trimming: "dup" is sent as " dup " and must be stored as "dup" in
    // both the customer and the record.
    await(service.deleteCustomer("k1", std::string(" ") + c.reason + " "));
    auto doc = read(kCustomerPath);
    const auto& p = c.profile;
    EXPECT_EQ(doc.get("isDeleted"), cloud::Value(true));
    EXPECT_EQ(doc.get("deletedAt"), cloud::Value(kNow.toIsoString()));
    EXPECT_EQ(doc.get("deletedByUserId"), cloud::Value(uid));
    EXPECT_EQ(doc.get("deletedByEmail"), cloud::Value(kEmail));
    // Role and branch are expected through the service's own helpers, so rows may hold padded
    // profile values such as " Owner " or " b1 ".
    EXPECT_EQ(doc.get("deletedByRole"), cloud::Value(ostrel::DatabaseService::roleOf(p)));
    EXPECT_EQ(doc.get("deletedByBranchId"), cloud::Value(ostrel::DatabaseService::branchIdOf(p)));
    EXPECT_EQ(doc.get("deletionReason"), cloud::Value(c.reason));
    EXPECT_EQ(doc.get("name"), cloud::Value("Chi")) << "other fields stay";

    auto record = onlyRecord();
    EXPECT_EQ(record.get("action"), cloud::Value("customer_deleted"));
    // The customer and its record must carry the same time.
    EXPECT_EQ(record.get("timestamp"), doc.get("deletedAt"));
    EXPECT_EQ(record.get("reason"), cloud::Value(c.reason));
    // This is the customer's branch, not that of the person deleting. In the Owner row the profile
    // has an empty branch and the customer "b9", so the record must say "b9".
    EXPECT_EQ(record.get("customerBranchId"),
              cloud::Value(ostrel::activity::trimmedText(c.customer->get("branchId"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteCustomerTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RestoreCase {
    const char* name;
    cloud::Map profile;
    std::optional<cloud::Map> customer;
    const char* error;
};

// CompanyFirst combines an empty company with a role that may not restore, which pins the company
// check ahead of the rights check. DeletedText shows that only a boolean true counts as deleted,
// the same reading the delete table expects.
const RestoreCase kRestoreCases[] = {
    {"Owner", staffProfile("owner"), customerDoc("b1", true), nullptr},
    {"CompanyFirst", staffProfile("admin", "b1", ""), customerDoc("b1", true),
     "Company information is missing."},
    {"Admin", staffProfile("admin"), customerDoc("b1", true),
     "Only the company owner can restore customers."},
    {"Manager", staffProfile("manager"), customerDoc("b1", true),
     "Only the company owner can restore customers."},
    {"Missing", staffProfile("owner"), std::nullopt, "Customer could not be found."},
    {"NotDeleted", staffProfile("owner"), customerDoc("b1", false),
     "This customer is not deleted."},
    {"DeletedText", staffProfile("owner"), customerDoc("b1", "true"),
     "This customer is not deleted."},
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreCustomerTest : public WritesFixture,
                            public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreCustomerTest, Rules) {
    const auto& c = GetParam();
    setProfile(c.profile);
    if (c.customer)
        put(kCustomerPath, *c.customer);
    if (c.error) {
        EXPECT_FAILS_WITH(service.restoreCustomer("k1"), c.error);
        EXPECT_TRUE(records().empty());
        if (c.customer) {
            EXPECT_EQ(read(kCustomerPath), *c.customer);
        }
        return;
    }
    // Only the action is checked here; the fields a restore resets are checked in the round trip
    // below.
    await(service.restoreCustomer("k1"));
    EXPECT_EQ(onlyRecord().get("action"), cloud::Value("customer_restored"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreCustomerTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WritesFixture, DeleteThenRestoreLeavesAnUndeletedCustomer) {
    profile("owner", "b1", {{"name", "Ada"}, {"branchName", "Lagos"}});
    put(kCustomerPath, sampleCustomer("k1").toMap());
    await(service.deleteCustomer("k1", "wrong number"));
    await(service.restoreCustomer("k1"));

    auto doc = read(kCustomerPath);
    EXPECT_EQ(doc.get("isDeleted"), cloud::Value(false));
    // The key has to be present and hold null; testing the value alone would not state that the
    // key is still there.
    ASSERT_TRUE(doc.contains("deletedAt"));
    EXPECT_TRUE(doc.get("deletedAt").isNull());
    for (const char* key : {"deletedByUserId", "deletedByName", "deletedByEmail", "deletedByRole",
                            "deletedByBranchId", "deletedByBranchName", "deletionReason"})
        EXPECT_EQ(doc.get(key), cloud::Value("")) << key;
    // As the readers see it: the customer is listed again.
    EXPECT_EQ(Customer::fromMap(doc), sampleCustomer("k1"));
    // One record for the deletion and one for the restore: restoring does not remove the earlier
    // one.
    EXPECT_EQ(records().size(), 2u);
}

// Whichever of its two documents the store refuses, neither the customer change nor its
// record is written.
TEST_F(WritesFixture, ChangeAndRecordCommitTogether) {
    profile("owner");
    for (const char* refused : {"companies/c1/customers", "companies/c1/activityLogs"}) {
        SCOPED_TRACE(refused);
        // Each pass ends with a deleted customer from the restore half, so the undeleted one is
        // put back before deleting again.
        put(kCustomerPath, customerDoc("b1"));
        hooks().failNext("commit", cloud::Exception("unavailable", "link down"), 1, refused);
        EXPECT_FAILS_WITH(service.deleteCustomer("k1", "dup"), "link down");
        EXPECT_EQ(read(kCustomerPath), customerDoc("b1"));
        EXPECT_TRUE(records().empty());

        // Restore needs a deleted customer; otherwise it would stop with "This customer is not
        // deleted." and never reach the commit that is meant to fail.
        put(kCustomerPath, customerDoc("b1", true));
        hooks().failNext("commit", cloud::Exception("unavailable", "link down"), 1, refused);
        EXPECT_FAILS_WITH(service.restoreCustomer("k1"), "link down");
        EXPECT_EQ(read(kCustomerPath), customerDoc("b1", true));
        EXPECT_TRUE(records().empty());
    }
}

// A customer removed between the read and the commit is not brought back by the update.
TEST_F(WritesFixture, CustomerRemovedBeforeCommitIsNotRecreated) {
    profile("owner");
    put(kCustomerPath, customerDoc("b1"));
    // The gate has to be set before the call starts. Once it is reached, the service has read the
    // customer and is held at its commit, so the removal below falls exactly between the two.
    auto gate = hooks().deferNext("commit");
    auto task = service.deleteCustomer("k1", "dup");
    ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
    await(db.doc(kCustomerPath).remove());
    gate.release();
    // The task is move-only, so it is handed over here and cannot be used afterwards.
    EXPECT_CLOUD_ERROR(std::move(task), "not-found");
    EXPECT_FALSE(exists(kCustomerPath));
    EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace testsupport
