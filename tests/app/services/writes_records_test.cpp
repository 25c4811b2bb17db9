// Record writes: where the company id comes from and which message each profile state gives,
// merge versus plain set, whole-list batches, and ids that cannot be one path segment.
#include <functional>

#include "writes_support.h"

namespace testsupport {
namespace {

using ostrel::DatabaseService;
using Operation = std::function<QCoro::Task<void>(DatabaseService&)>;

// Selects which expected message of a StateCase applies to an operation, as the two ways of
// finding the company id report the same profile state differently.
enum class Source { CurrentProfile, CompanyId };

struct OperationCase {
    const char* name;
    Source source;
    Operation run;
};

// The arguments are well formed, with plain ids and a non-blank reason, so that the profile state
// is what makes each call fail. A new operation belongs here with the source it really uses, since
// a wrong source shows up in the NoProfile and ProfileWithoutFields rows.
const OperationCase kOperations[] = {
    {"saveCustomer", Source::CurrentProfile,
     [](DatabaseService& s) { return s.saveCustomer(sampleCustomer("k1")); }},
    {"saveCustomers", Source::CurrentProfile,
     [](DatabaseService& s) { return s.saveCustomers({sampleCustomer("k1")}); }},
    {"deleteCustomer", Source::CurrentProfile,
     [](DatabaseService& s) { return s.deleteCustomer("k1", "dup"); }},
    {"restoreCustomer", Source::CurrentProfile,
     [](DatabaseService& s) { return s.restoreCustomer("k1"); }},
    {"logProductAdded", Source::CurrentProfile,
     [](DatabaseService& s) { return s.logProductAdded(sampleProduct("p1")); }},
    {"logProductRestocked", Source::CurrentProfile,
     [](DatabaseService& s) { return s.logProductRestocked(sampleProduct("p1"), 2); }},
    {"saveProduct", Source::CompanyId,
     [](DatabaseService& s) { return s.saveProduct(sampleProduct("p1")); }},
    {"saveProducts", Source::CompanyId,
     [](DatabaseService& s) { return s.saveProducts({sampleProduct("p1")}); }},
    {"saveExpenses", Source::CompanyId,
     [](DatabaseService& s) { return s.saveExpenses({sampleExpense("e1")}); }},
    {"deleteProduct", Source::CompanyId, [](DatabaseService& s) { return s.deleteProduct("p1"); }},
    {"saveCompanyTransaction", Source::CompanyId,
     [](DatabaseService& s) { return s.saveCompanyTransaction(sampleSale("s1")); }},
};

// NoProfile means no document at all, while ProfileWithoutFields means a stored document that is
// empty; the two give different messages for CurrentProfile operations.
enum class State { SignedOut, NoProfile, ProfileWithoutFields, NoCompany };

struct StateCase {
    const char* name;
    State state;
    const char* currentProfileError;
    const char* companyIdError;
};

// The columns differ in the two middle rows. For an empty profile document, a CurrentProfile
// operation reports a missing company, while a CompanyId operation reports that the profile could
// not be found. Signed out and blank company read the same for both.
const StateCase kStates[] = {
    {"SignedOut", State::SignedOut, ostrel::messages::kNotLoggedIn, ostrel::messages::kNotLoggedIn},
    {"NoProfile", State::NoProfile, ostrel::messages::kProfileNotFound,
     ostrel::messages::kProfileCouldNotBeFound},
    {"ProfileWithoutFields", State::ProfileWithoutFields, ostrel::messages::kCompanyMissing,
     ostrel::messages::kProfileCouldNotBeFound},
    {"NoCompany", State::NoCompany, ostrel::messages::kCompanyMissing,
     ostrel::messages::kCompanyMissing},
};

void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs every operation against every state: 11 operations by 4 states give 44 tests.
class ProfileErrorTest
    : public WritesFixture,
      public ::testing::WithParamInterface<std::tuple<OperationCase, StateCase>> {};

TEST_P(ProfileErrorTest, MessageDependsOnProfileSource) {
    const auto& [op, st] = GetParam();
    // Stored as deleted so that restoreCustomer has a customer it could act on, and its failure
    // comes from the profile rather than from the customer.
    put("companies/c1/customers/k1", {{"name", "Chi"}, {"isDeleted", true}});
    switch (st.state) {
        case State::SignedOut:
            signOut();
            break;
        // Nothing to do: this relies on the fixture starting signed in and without a profile
        // document.
        case State::NoProfile:
            break;
        case State::ProfileWithoutFields:
            setProfile({});
            break;
        case State::NoCompany:
            // The company id is two blanks rather than absent, so the row also shows that a blank
            // id counts as missing.
            setProfile({{"companyId", "  "}, {"role", "owner"}, {"branchId", "b1"}});
            break;
    }
    // For saveCustomer with NoProfile this picks kProfileNotFound; for saveProduct with the same
    // state it picks kProfileCouldNotBeFound.
    EXPECT_FAILS_WITH(op.run(service), op.source == Source::CurrentProfile ? st.currentProfileError
                                                                           : st.companyIdError);
    EXPECT_TRUE(records().empty());
}

INSTANTIATE_TEST_SUITE_P(All, ProfileErrorTest,
                         ::testing::Combine(::testing::ValuesIn(kOperations),
                                            ::testing::ValuesIn(kStates)),
                         [](const auto& info) {
                             // Gives names such as saveCustomer_SignedOut. GoogleTest accepts only
                             // letters, digits and underscores here and needs each name to be
                             // unique.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Every target is seeded with a "note" field that the saved objects do not set. If the note
// survives, the write was a merge; if it is gone, the document was replaced.
TEST_F(WritesFixture, CompanyRecordsAreMergedAccountCopiesReplaced) {
    profile("owner");
    put("companies/c1/customers/k1", {{"note", "kept"}});
    put("companies/c1/products/p1", {{"note", "kept"}});
    put("companies/c1/expenses/e1", {{"note", "kept"}});
    put("users/" + uid + "/transactions/s1", {{"note", "dropped"}});
    put("users/" + uid + "/invoices/s1", {{"note", "dropped"}});

    await(service.saveCustomers({sampleCustomer("k1"), sampleCustomer("k2")}));
    await(service.saveProduct(sampleProduct("p1")));
    await(service.saveExpenses({sampleExpense("e1")}));
    await(service.saveTransactions({sampleSale("s1"), sampleSale("s2")}));
    await(service.saveInvoices({sampleInvoice("s1")}));

    for (const char* path :
         {"companies/c1/customers/k1", "companies/c1/products/p1", "companies/c1/expenses/e1"})
        EXPECT_EQ(read(path).get("note"), cloud::Value("kept")) << path;
    EXPECT_EQ(ostrel::Customer::fromMap(read("companies/c1/customers/k2")), sampleCustomer("k2"));
    // Comparing the whole map is what proves replacement: a leftover "note" would make the two
    // maps differ.
    EXPECT_EQ(read("users/" + uid + "/transactions/s1"), sampleSale("s1").toMap());
    EXPECT_EQ(read("users/" + uid + "/invoices/s1"), sampleInvoice("s1").toMap());
    EXPECT_EQ(count("users/" + uid + "/transactions"), 2u);
}

// No profile is stored, yet both saves succeed, because these copies live under the user id and
// need no company. Being signed in is still required, as the last call shows.
TEST_F(WritesFixture, AccountCopiesNeedNoProfile) {
    await(service.saveTransactions({sampleSale("s1")}));
    await(service.saveInvoices({}));
    EXPECT_TRUE(exists("users/" + uid + "/transactions/s1"));
    signOut();
    EXPECT_FAILS_WITH(service.saveInvoices({sampleInvoice("s1")}), ostrel::messages::kNotLoggedIn);
}

// An empty list must complete without an error and leave the collection empty; the staff role is
// enough to make the call.
TEST_F(WritesFixture, EmptyCustomerListSucceeds) {
    profile("staff");
    await(service.saveCustomers({}));
    EXPECT_EQ(count("companies/c1/customers"), 0u);
}

// A list is one batch: one refused document keeps the whole list out, however long it is.
TEST_F(WritesFixture, ListIsWrittenWholeOrNotAtAll) {
    profile("owner");
    std::vector<ostrel::Product> products;
    for (int i = 0; i < 600; ++i)
        products.push_back(sampleProduct("p" + std::to_string(i)));
    // The refusal is tied to the last of the 600 products, so writing the list in several smaller
    // batches would leave the earlier ones stored and fail the count of 0 below.
    hooks().failNext("commit", cloud::Exception("permission-denied", "refused"), 1,
                     "companies/c1/products/p599");
    EXPECT_FAILS_WITH(service.saveProducts(products), "refused");
    EXPECT_EQ(count("companies/c1/products"), 0u);

    // The counter is read after the refused attempt and compared by difference, so that attempt
    // does not matter: saving 600 products must add exactly one commit.
    const int commits = hooks().callCount("commit");
    await(service.saveProducts(products));
    EXPECT_EQ(count("companies/c1/products"), 600u);
    EXPECT_EQ(hooks().callCount("commit"), commits + 1);
}

TEST_F(WritesFixture, DeleteProductChecksTheIdBeforeReadingAnything) {
    profile("owner");
    put("companies/c1/products/p1", sampleProduct("p1").toMap());
    put("companies/c1/products/p2", sampleProduct("p2").toMap());
    // Must follow the setup and come before the call, so that the count of 0 reads below speaks
    // for deleteProduct alone.
    hooks().resetCounts();
    EXPECT_FAILS_WITH(service.deleteProduct(" \t "), "Invalid product ID.");
    EXPECT_EQ(hooks().callCount("get"), 0);
    // Signed out, the call still reports the id and not the missing login, so the id check comes
    // before the sign-in check as well.
    signOut();
    EXPECT_FAILS_WITH(service.deleteProduct(""), "Invalid product ID.");

    // Signing in again is needed because a deletion with a usable id goes on to look up the
    // company.
    await(auth.signInWithEmailAndPassword(kEmail, "secret123"));
    // The padded id must be trimmed to "p1" and remove that product only; p2 is there to show that
    // nothing else goes.
    await(service.deleteProduct(" p1 "));
    EXPECT_FALSE(exists("companies/c1/products/p1"));
    EXPECT_TRUE(exists("companies/c1/products/p2"));
}

// Ids from stored or queued records that cannot be one path segment fail clearly and write
// nothing of the call.
struct BadIdCase {
    const char* name;
    Operation run;
    const char* collection;  // stays empty; "{uid}" is replaced
    const char* error;
};

// The rows cover four kinds of refused id: one containing "/", the name "..", an empty one and a
// reserved one such as "__x__". Each kind has its own wording after the part that names the record
// type.
const BadIdCase kBadIds[] = {
    {"Customer", [](DatabaseService& s) { return s.saveCustomer(sampleCustomer("a/b")); },
     "companies/c1/customers", "Invalid customer ID: the id \"a/b\" contains \"/\"."},
    {"CustomerList",
     [](DatabaseService& s) {
         // The good id comes first on purpose, here and in the other list rows: a service that
         // wrote items while still checking would leave k1 behind, and the count of 0 would fail.
         return s.saveCustomers({sampleCustomer("k1"), sampleCustomer("a/b")});
     },
     "companies/c1/customers", "Invalid customer ID: the id \"a/b\" contains \"/\"."},
    {"Product", [](DatabaseService& s) { return s.saveProduct(sampleProduct("..")); },
     "companies/c1/products", "Invalid product ID: the id \"..\" is not allowed."},
    {"ProductList",
     [](DatabaseService& s) {
         return s.saveProducts({sampleProduct("p1"), sampleProduct("")});
     },
     "companies/c1/products", "Invalid product ID: an id must not be empty."},
    {"ExpenseList",
     [](DatabaseService& s) {
         return s.saveExpenses({sampleExpense("e1"), sampleExpense("x/y")});
     },
     "companies/c1/expenses", "Invalid expense ID: the id \"x/y\" contains \"/\"."},
    {"CompanySale", [](DatabaseService& s) { return s.saveCompanyTransaction(sampleSale("s/1")); },
     "companies/c1/transactions", "Invalid sale ID: the id \"s/1\" contains \"/\"."},
    {"AccountSales",
     [](DatabaseService& s) {
         return s.saveTransactions({sampleSale("s1"), sampleSale("s/2")});
     },
     "users/{uid}/transactions", "Invalid sale ID: the id \"s/2\" contains \"/\"."},
    {"Invoices",
     [](DatabaseService& s) {
         return s.saveInvoices({sampleInvoice("s1"), sampleInvoice("__x__")});
     },
     "users/{uid}/invoices", "Invalid invoice ID: the id \"__x__\" is reserved."},
    {"DeleteProduct", [](DatabaseService& s) { return s.deleteProduct("p1/x"); },
     "companies/c1/activityLogs", "Invalid product ID: the id \"p1/x\" contains \"/\"."},
    {"DeleteCustomer", [](DatabaseService& s) { return s.deleteCustomer("k1/x", "dup"); },
     "companies/c1/activityLogs", "Invalid customer ID: the id \"k1/x\" contains \"/\"."},
    {"RestoreCustomer", [](DatabaseService& s) { return s.restoreCustomer("k1/x"); },
     "companies/c1/activityLogs", "Invalid customer ID: the id \"k1/x\" contains \"/\"."},
};

void PrintTo(const BadIdCase& c, std::ostream* os) {
    *os << c.name;
}

class BadIdTest : public WritesFixture, public ::testing::WithParamInterface<BadIdCase> {};

TEST_P(BadIdTest, FailsAndWritesNothing) {
    const auto& c = GetParam();
    profile("owner");
    EXPECT_FAILS_WITH(c.run(service), c.error);
    std::string collection = c.collection;
    // The user id is known only once the fixture runs, so the constant table holds a placeholder;
    // 5 is the length of "{uid}". Rows without it are used unchanged.
    if (auto at = collection.find("{uid}"); at != std::string::npos)
        collection.replace(at, 5, uid);
    EXPECT_EQ(count(collection), 0u);
    EXPECT_TRUE(records().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadIdTest, ::testing::ValuesIn(kBadIds),
                         [](const auto& info) { return std::string(info.param.name); });

// A company id is a path segment too: one holding "/" must not address another company's records.
TEST_F(WritesFixture, CompanyIdWithSlashWritesNothing) {
    // Joined into a path unchecked, this id would give companies/x/customers/y/customers/k1, a
    // well-formed document path beneath a customer of company x.
    setProfile({{"companyId", "x/customers/y"}, {"role", "owner"}});
    const char* error = "Invalid company ID: the id \"x/customers/y\" contains \"/\".";
    // The three calls cover both ways of finding the company id: the first and third use the
    // current profile, the second the company id lookup.
    EXPECT_FAILS_WITH(service.saveCustomer(sampleCustomer("k1")), error);
    EXPECT_FAILS_WITH(service.saveProducts({sampleProduct("p1")}), error);
    EXPECT_FAILS_WITH(service.logProductAdded(sampleProduct("p1")), error);
    EXPECT_EQ(count("companies/x/customers"), 0u);
    EXPECT_FALSE(exists("companies/x/customers/y/customers/k1"));
}

}  // namespace
}  // namespace testsupport
