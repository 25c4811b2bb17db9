// Activity records: exact shape per action, performer fields and their fallbacks, the
// best-effort sale records and the restock checks.
#include <functional>

#include "writes_support.h"

namespace testsupport {
namespace {

using ostrel::ClockOverride;
using ostrel::DateTime;

// One fixed instant serves both as the service's clock and as the expected timestamp, so records
// can be compared exactly.
const DateTime kNow = DateTime::fromMicrosecondsSinceEpoch(1741183629120450);

class ActivityRecordTest : public WritesFixture {
protected:
    void SetUp() override {
        WritesFixture::SetUp();
        // The spaces and capitals are deliberate. Records must hold trimmed values and a
        // lower-case role, so " Owner " becomes "owner", while the email keeps its capitals.
        profile(" Owner ", " b1 ",
                {{"name", " Ada Obi "}, {"email", " Ada@Example.com "}, {"branchName", " Lagos "}});
        put("companies/c1/branches/b2", {{"name", " Abuja "}});
    }

    // The performer fields of the profile above, after `head`, with the given workplace.
    cloud::Map withPerformer(cloud::Map head, const std::string& branchId = "b1",
                             const std::string& branchName = "Lagos") {
        // Callers add the reason and the timestamp themselves after this call, because those
        // follow the performer fields in a record.
        head.set("performedByUserId", uid);
        head.set("performedByName", "Ada Obi");
        head.set("performedByEmail", "Ada@Example.com");
        head.set("performedByRole", "owner");
        head.set("performedByBranchId", branchId);
        head.set("performedByBranchName", branchName);
        return head;
    }

    // As a member, the override is in force before SetUp runs and lasts for the whole test, so
    // every record made in between carries this time.
    ClockOverride clock{kNow};
    const std::string ts = kNow.toIsoString();
};

TEST_F(ActivityRecordTest, CustomerDeletedHoldsTextsOnly) {
    // A phone stored as a number still reaches the record as text.
    put("companies/c1/customers/k1",
        {{"name", "Chi"}, {"phone", int64_t{8031234567}}, {"branchId", " b1 "}});
    await(service.deleteCustomer("k1", "  moved away "));
    auto record = onlyRecord();
    // The id is generated when the record is written, so it is copied from the record itself.
    // Every other field is spelled out and really checked.
    auto expected = withPerformer({{"id", record.get("id")},
                                   {"action", "customer_deleted"},
                                   {"entityType", "customer"},
                                   {"entityId", "k1"},
                                   {"entityName", "Chi"},
                                   {"customerPhone", "8031234567"},
                                   {"customerBranchId", "b1"}});
    // The reason was passed with spaces around it and is stored trimmed.
    expected.set("reason", "moved away");
    expected.set("timestamp", ts);
    expectSameRecord(record, expected);
}

TEST_F(ActivityRecordTest, CustomerRestoredHasNoScopeKey) {
    // The customer has no name and no branch. The missing name becomes an empty string, while the
    // branch key is left out of the record altogether.
    put("companies/c1/customers/k1", {{"phone", "0803"}, {"isDeleted", true}});
    await(service.restoreCustomer("k1"));
    auto record = onlyRecord();
    auto expected = withPerformer({{"id", record.get("id")},
                                   {"action", "customer_restored"},
                                   {"entityType", "customer"},
                                   {"entityId", "k1"},
                                   {"entityName", ""},
                                   {"customerPhone", "0803"}});
    expected.set("timestamp", ts);
    expectSameRecord(record, expected);
}

cloud::Map saleHead(const cloud::Value& id, bool credit) {
    cloud::Map head{{"id", id},
                    {"action", "transaction_created"},
                    {"entityType", "transaction"},
                    {"entityId", "s1"},
                    {"entityName", "Chi"},
                    {"customerId", "k1"},
                    {"customerName", "Chi"}};
    // Only the credit form has this key, and its value is empty. The cash form leaves the key out,
    // so the two are not interchangeable in an exact comparison.
    if (credit)
        head.set("customerPhone", "");
    head.set("productId", "p1");
    head.set("productName", "Rice");
    head.set("quantity", 3);     // integer
    head.set("unitPrice", 2.0);  // reals, even when integral
    head.set("totalAmount", 6.0);
    head.set("transactionBranchId", " b2 ");  // the sale's value unchanged
    head.set("customerBranchId", " b2 ");
    return head;
}

TEST_F(ActivityRecordTest, CashSaleRecordTakesTheSaleWorkplace) {
    await(service.saveCompanyTransaction(sampleSale("s1", " b2 ")));
    auto record = onlyRecord();
    // The performer's workplace follows the sale, not the profile: " b2 " is trimmed to find the
    // branch document named Abuja, although the profile says b1 and Lagos. The sale's own branch
    // fields keep their spaces.
    auto expected = withPerformer(saleHead(record.get("id"), false), "b2", "Abuja");
    expected.set("timestamp", ts);
    expectSameRecord(record, expected);
    EXPECT_EQ(read("companies/c1/transactions/s1"), sampleSale("s1", " b2 ").toMap());
}

TEST_F(ActivityRecordTest, CreditSaleRecordCarriesEmptyPhone) {
    // The same sale as in the cash test is logged here in its credit form, and the two expected
    // records differ only in the customerPhone key.
    await(service.logTransactionActivity(sampleSale("s1", " b2 ")));
    auto record = onlyRecord();
    auto expected = withPerformer(saleHead(record.get("id"), true), "b2", "Abuja");
    expected.set("timestamp", ts);
    expectSameRecord(record, expected);
}

// The sales screen's credit path: the same record, written only once the sale is stored.
TEST_F(ActivityRecordTest, CreditSaleWithItsRecordWritesTheCreditRecordAfterTheSale) {
    // Two units are in stock and the sample sale takes 3, so the sale is refused before there is
    // anything to log.
    put("companies/c1/products/p1", sampleProduct("p1", " b2 ", 2).toMap());
    EXPECT_FAILS_WITH(service.saveCreditSaleAndLog("0803", std::nullopt, sampleSale("s1", " b2 ")),
                      "Not enough stock available. Available: 2");
    EXPECT_TRUE(records().empty()) << "a refused sale gets no record";

    // With 10 in stock the same sale goes through under the same id, which also shows that the
    // refusal left nothing behind to block it.
    put("companies/c1/products/p1", sampleProduct("p1", " b2 ", 10).toMap());
    const std::string number =
        await(service.saveCreditSaleAndLog("0803", std::nullopt, sampleSale("s1", " b2 ")));
    EXPECT_EQ(read("users/" + uid + "/invoices/s1").get("invoiceNumber").asString(), number);
    auto record = onlyRecord();
    // The phone passed to the call does not reach the record. The expected credit form still has
    // an empty customerPhone.
    auto expected = withPerformer(saleHead(record.get("id"), true), "b2", "Abuja");
    expected.set("timestamp", ts);
    expectSameRecord(record, expected);
}

TEST_F(ActivityRecordTest, ProductRecords) {
    await(service.logProductAdded(sampleProduct("p1", " b3 ")));
    auto added = onlyRecord();
    // The product's branch is trimmed and written under two keys. The performer's workplace stays
    // that of the profile, b1, unlike in a sale record.
    auto expected = withPerformer({{"id", added.get("id")},
                                   {"action", "product_added"},
                                   {"entityType", "product"},
                                   {"entityId", "p1"},
                                   {"entityName", "Rice"},
                                   {"productBranchId", "b3"},
                                   {"customerBranchId", "b3"}});
    expected.set("timestamp", ts);
    expectSameRecord(added, expected);

    // The first record has to go, because onlyRecord expects to find exactly one.
    await(db.doc("companies/c1/activityLogs/" + added.get("id").asString()).remove());
    // The product passed in already contains the new units. With a stock of 15 and a restock of 5
    // the record must say 15, not 20.
    await(service.logProductRestocked(sampleProduct("p1", " b3 ", 15), 5));
    auto restocked = onlyRecord();
    expected = withPerformer({{"id", restocked.get("id")},
                              {"action", "product_restocked"},
                              {"entityType", "product"},
                              {"entityId", "p1"},
                              {"entityName", "Rice"},
                              {"productBranchId", "b3"},
                              {"customerBranchId", "b3"},
                              {"restockQuantity", 5},
                              {"newStockQuantity", 15}});
    expected.set("timestamp", ts);
    expectSameRecord(restocked, expected);
}

TEST_F(ActivityRecordTest, ProductWithoutBranchIsLoggedWithEmptyScope) {
    // Adding a product accepts an empty branch and still writes both keys. A restock refuses the
    // same product, as the restock cases below show.
    await(service.logProductAdded(sampleProduct("p1", "")));
    auto record = onlyRecord();
    EXPECT_EQ(record.get("productBranchId"), cloud::Value(""));
    EXPECT_EQ(record.get("customerBranchId"), cloud::Value(""));
}

// Performer fields: the same profile as seen by a product record and by a sale record.
struct PerformerCase {
    const char* name;
    cloud::Map profile;  // companyId c1 is added
    // The key "{uid}" stands for an id that is known only once the test has signed in, so the test
    // fills it in before storing the document.
    std::vector<std::pair<std::string, cloud::Map>>
        docs;  // below companies/c1; "{uid}" is replaced
    std::string saleBranch;
    // The values are listed in the order user id, name, email, role, branch id and branch name.
    // Product and sale records are kept apart because they look up name and workplace differently.
    ostrel::activity::Performer product;  // userId is filled in
    ostrel::activity::Performer sale;
};

// Several rows exist to separate the two lookups. With memberId " m7 " the product record finds
// Sam, but the sale record stays nameless. With a blank memberId it is the reverse, and only the
// sale record finds Olu under the user's own id. A missing email falls back to the account's,
// whereas a blank one gives an empty text. The memberId "a/b" cannot name a document and leads to
// an empty name, not to a failure.
const PerformerCase kPerformerCases[] = {
    {"NameEmailRoleAndWorkplaceTrimmed",
     {{"name", " Ada "},
      {"email", " a@x.com "},
      {"role", " Admin "},
      {"branchId", " b1 "},
      {"branchName", " Lagos "}},
     {{"branches/b2", {{"name", " Abuja "}}}},
     "b2",
     {"", "Ada", "a@x.com", "admin", "b1", "Lagos"},
     {"", "Ada", "a@x.com", "admin", "b2", "Abuja"}},
    {"DisplayNameAndAccountEmailFallbacks",
     {{"name", "  "}, {"displayName", " Dee "}, {"role", "manager"}, {"branchId", "b1"}},
     {{"branches/b1", {{"name", "Ikeja"}}}},
     "",  // the sale has no workplace: the profile's branch, named by its branch document
     {"", "Dee", kEmail, "manager", "b1", ""},
     {"", "Dee", kEmail, "manager", "b1", "Ikeja"}},
    {"InvitedMemberNamedByMemberDocumentOnlyInProductRecords",
     {{"role", "staff"},
      {"memberId", " m7 "},
      {"branchId", "b1"},
      {"branchName", "Lagos"},
      {"email", "s@x.com"}},
     {{"members/m7", {{"name", " Sam "}}}},
     "b1",  // no branch document: the profile's branch name
     {"", "Sam", "s@x.com", "staff", "b1", "Lagos"},
     {"", "", "s@x.com", "staff", "b1", "Lagos"}},
    {"OwnerWithoutMemberIdNamedByUidMemberDocument",
     {{"role", "owner"}, {"branchId", "c1"}, {"branchName", "Main Site"}, {"email", "o@x.com"}},
     {{"members/{uid}", {{"name", "Olu"}}}},
     "c1",  // the main branch has no branch document
     {"", "Olu", "o@x.com", "owner", "c1", "Main Site"},
     {"", "Olu", "o@x.com", "owner", "c1", "Main Site"}},
    {"BlankMemberIdReadsNoMemberAndMissingRoleIsStaff",
     {{"memberId", "  "}, {"email", "  "}},
     {{"members/{uid}", {{"name", "Olu"}}}},
     "",
     {"", "", "", "staff", "", ""},
     {"", "Olu", "", "staff", "", ""}},
    {"MemberDocumentWithoutNameOrUnusableKey",
     {{"memberId", "a/b"}, {"role", "staff"}, {"email", "e@x.com"}},
     {{"members/{uid}", {{"role", "owner"}}}, {"branches/b4", {{"status", "active"}}}},
     "b4",  // branch document without a name
     {"", "", "e@x.com", "staff", "", ""},
     {"", "", "e@x.com", "staff", "b4", ""}},
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// struct. Failures then show the name of the case instead of raw bytes.
void PrintTo(const PerformerCase& c, std::ostream* os) {
    *os << c.name;
}

class PerformerTest : public WritesFixture, public ::testing::WithParamInterface<PerformerCase> {
protected:
    ostrel::activity::Performer performerOf(const cloud::Map& record) {
        auto text = [&](const char* key) {
            // A missing or non-text field becomes "?", because an empty string is a valid expected
            // value and would hide the difference.
            return record.get(key).isString() ? record.get(key).asString() : "?";
        };
        return {text("performedByUserId"),   text("performedByName"),
                text("performedByEmail"),    text("performedByRole"),
                text("performedByBranchId"), text("performedByBranchName")};
    }
    // Each test here writes two records, so they are found by action; onlyRecord would not do.
    cloud::Map recordOf(const char* action) {
        for (const auto& doc : records())
            if (doc.data().get("action") == cloud::Value(action))
                return doc.data();
        // ADD_FAILURE marks the test as failed without stopping it. The empty map then turns every
        // performer field into "?", and the comparison fails as well.
        ADD_FAILURE() << "no " << action << " record";
        return {};
    }
};

TEST_P(PerformerTest, FieldsAndFallbacks) {
    const auto& c = GetParam();
    cloud::Map p{{"companyId", kCompany}};
    for (const auto& [k, v] : c.profile)
        p.set(k, v);
    setProfile(p);
    for (const auto& [path, data] : c.docs) {
        std::string full = path;
        // The replaced length of 5 is that of "{uid}" and has to change with it. Paths without the
        // placeholder are used as they stand.
        if (auto at = full.find("{uid}"); at != std::string::npos)
            full.replace(at, 5, uid);
        put("companies/c1/" + full, data);
    }

    // Both records are written from the same profile and documents, so any difference between them
    // comes from the kind of record alone.
    await(service.logProductAdded(sampleProduct("p1")));
    await(service.logTransactionActivity(sampleSale("s1", c.saleBranch)));

    auto product = c.product;
    // The table is built before anyone signs in, so the user id is added to a copy of the expected
    // values.
    product.userId = uid;
    auto sale = c.sale;
    sale.userId = uid;
    EXPECT_EQ(performerOf(recordOf("product_added")), product);
    EXPECT_EQ(performerOf(recordOf("transaction_created")), sale);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PerformerTest, ::testing::ValuesIn(kPerformerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WritesFixture, DeletionRecordNamesInvitedMemberByMemberDocument) {
    // The profile holds a memberId but no name. The name must come from that member document, for
    // the record as well as for the customer's deletedByName.
    profile("manager", "b1", {{"memberId", "m7"}});
    put("companies/c1/members/m7", {{"name", "Mira"}});
    put("companies/c1/customers/k1", sampleCustomer("k1", "b1").toMap());
    await(service.deleteCustomer("k1", "duplicate"));
    EXPECT_EQ(onlyRecord().get("performedByName"), cloud::Value("Mira"));
    EXPECT_EQ(read("companies/c1/customers/k1").get("deletedByName"), cloud::Value("Mira"));
}

// The sale is saved whatever happens to its record; the record's outcome goes to the console.
class SaleRecordTest : public WritesFixture {
protected:
    void SetUp() override {
        WritesFixture::SetUp();
        profile("staff", "b1", {{"name", "Sam"}});
    }
    // Holds the capture open for the length of each test. The tests never use the object by name,
    // since they query the lines through static functions.
    DebugCapture console;
};

TEST_F(SaleRecordTest, SaleSurvivesAFailedRecord) {
    // The failure applies once and only to commits below activityLogs, so the sale itself is
    // stored and just its record is lost.
    hooks().failNext("commit", cloud::Exception("unavailable", "link down"), 1,
                     "companies/c1/activityLogs");
    // The call must finish normally although its record failed. The only trace of the failure is
    // the console line, made of the error code in brackets and the message.
    await(service.saveCompanyTransaction(sampleSale("s1")));
    EXPECT_TRUE(exists("companies/c1/transactions/s1"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(DebugCapture::contains("TRANSACTION ACTIVITY LOG ERROR: [unavailable] link down"));
    EXPECT_FALSE(DebugCapture::contains("TRANSACTION ACTIVITY LOG SUCCESS"));
}

TEST_F(SaleRecordTest, SuccessIsLogged) {
    await(service.saveCompanyTransaction(sampleSale("s1")));
    EXPECT_EQ(records().size(), 1u);
    EXPECT_TRUE(DebugCapture::contains("TRANSACTION ACTIVITY LOG SUCCESS"));
}

TEST_F(SaleRecordTest, FailedSaleWriteReachesCallerAndWritesNoRecord) {
    // The reverse case: the sale's own write fails, the caller sees the error, and no record is
    // attempted, so neither a success nor an error line appears.
    hooks().failNext("commit", cloud::Exception("permission-denied", "refused"), 1,
                     "companies/c1/transactions");
    EXPECT_FAILS_WITH(service.saveCompanyTransaction(sampleSale("s1")), "refused");
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(DebugCapture::hasPrefix("TRANSACTION ACTIVITY LOG"));
}

TEST_F(SaleRecordTest, CreditSaleRecordNeverFails) {
    // The steps build on each other and their order matters. The company is removed from the
    // profile first, and signing out comes last because nothing signs in again afterwards.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] {
             setProfile({{"role", "owner"}});
         },
         "Exception: Company information is missing."},
        {[&] { hooks().setOffline(true); }, "[unavailable] "},
        {[&] { signOut(); }, "Exception: No user is currently logged in."},
    };
    for (const auto& [arrange, error] : cases) {
        SCOPED_TRACE(error);
        arrange();
        // Earlier lines are dropped, since an error line from the previous step could otherwise
        // satisfy the check for this one.
        DebugCapture::lines().clear();
        EXPECT_NO_THROW(await(service.logTransactionActivity(sampleSale("s1"))));
        EXPECT_TRUE(DebugCapture::hasPrefix("TRANSACTION ACTIVITY LOG ERROR: " + error));
        // Only the second step goes offline, and the connection must be back before the next step
        // and the final look at the records.
        hooks().setOffline(false);
    }
    EXPECT_TRUE(records().empty());
}

struct RestockCase {
    const char* name;
    std::string companyId;
    std::string productBranch;
    int64_t quantity;
    const char* error;  // nullptr: written
};

// The first two rows break several rules at once, so the message tells which check runs first:
// company, then branch, then quantity. A branch of blanks counts as missing, and 1 is the smallest
// quantity accepted.
const RestockCase kRestockCases[] = {
    {"CompanyFirst", "", "", 0, "Company information is missing."},
    {"BranchBeforeQuantity", "c1", "  ", 0, "Product branch information is missing."},
    {"Zero", "c1", "b1", 0, "Restock quantity must be greater than zero."},
    {"Negative", "c1", "b1", -3, "Restock quantity must be greater than zero."},
    {"One", "c1", "b1", 1, nullptr},
};

void PrintTo(const RestockCase& c, std::ostream* os) {
    *os << c.name;
}

class RestockTest : public WritesFixture, public ::testing::WithParamInterface<RestockCase> {};

TEST_P(RestockTest, ChecksInOrder) {
    const auto& c = GetParam();
    setProfile({{"companyId", c.companyId}, {"role", "owner"}});
    // The call stands outside any expectation. A refusal therefore has to arrive through the
    // returned task and not be thrown by the call itself.
    auto task = service.logProductRestocked(sampleProduct("p1", c.productBranch, 11), c.quantity);
    if (c.error) {
        EXPECT_FAILS_WITH(std::move(task), c.error);
        // A refused restock must also leave no record, so the checks come before the write.
        EXPECT_TRUE(records().empty());
    } else {
        await(std::move(task));
        EXPECT_EQ(onlyRecord().get("restockQuantity"), cloud::Value(c.quantity));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RestockTest, ::testing::ValuesIn(kRestockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testsupport
