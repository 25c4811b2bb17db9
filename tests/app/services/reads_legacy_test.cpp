// Copies of the legacy per-account products, customers and expenses into the company.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reads_support.h"

namespace testsupport {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Le;

// Checks the copying that a list read does on the side: it brings the account's legacy records
// into the company collection and notes the company's id on each legacy document, in the array
// named here. That mark makes the copy happen once per company, so later edits and deletions in
// the company are not undone. The tests seed legacy documents, trigger the copy through a service
// read and then inspect both sides, using the hooks to count, hold or fail backend calls.
constexpr const char* kMarker = "copiedToCompanyIds";

// Works on its own copy of the map, so the caller's stays complete for later comparisons. Calls
// can be nested to drop several keys.
cloud::Map without(cloud::Map map, const char* key) {
    map.erase(key);
    return map;
}

// A product is copied only if its branch is not blank once read as text: " b1 " becomes "b1" and
// the number 12 becomes "12", while a missing or blank branch leaves the product where it is.
TEST_F(ReadsFixture, LegacyProductsWithABranchAreCopiedWithItTrimmed) {
    profile("owner", std::nullopt);
    auto padded = productMap("p1", " b1 ");
    put(legacy("products/p1"), padded);
    put(legacy("products/p2"), without(productMap("p2", ""), "branchId"));
    put(legacy("products/p3"), productMap("p3", "   "));
    auto numbered = productMap("p4", "");
    numbered.set("branchId", 12);
    put(legacy("products/p4"), numbered);

    EXPECT_EQ(sorted(idsOf(await(service.getProducts()))), (std::vector<std::string>{"p1", "p4"}));
    // Comparing whole maps proves that the trimmed branch is the only difference from the legacy
    // record.
    auto expected = padded;
    expected.set("branchId", "b1");
    EXPECT_EQ(read(company("products/p1")), expected);
    EXPECT_EQ(read(company("products/p4")).get("branchId"), cloud::Value("12"));
    EXPECT_FALSE(exists(company("products/p2")));
    EXPECT_FALSE(exists(company("products/p3")));
    // The legacy documents stay; only the copied ones carry the mark.
    EXPECT_EQ(without(read(legacy("products/p1")), kMarker), padded);
    // A skipped record stays unmarked, so it is not taken for one already copied.
    EXPECT_FALSE(read(legacy("products/p3")).contains(kMarker));
}

// The trimmed id field names the company document, and the legacy document's own id stands in when
// that field is blank or missing: d1 stays "d1", d2 with " k-7 " becomes "k-7", and d3 stays "d3".
TEST_F(ReadsFixture, LegacyCustomersAreCopiedUnderTheirIdField) {
    profile("owner", std::nullopt);
    auto blankId = customerMap("  ", " b1 ");
    put(legacy("customers/d1"), blankId);
    put(legacy("customers/d2"), customerMap(" k-7 ", "b2"));
    put(legacy("customers/d3"), without(without(customerMap("", ""), "id"), "branchId"));

    EXPECT_EQ(sorted(idsOf(await(service.getCustomers()))),
              (std::vector<std::string>{"d1", "d3", "k-7"}));
    auto expected = blankId;
    expected.set("id", "d1");
    expected.set("branchId", "b1");
    EXPECT_EQ(read(company("customers/d1")), expected);
    EXPECT_EQ(read(company("customers/k-7")).get("id"), cloud::Value("k-7"));
    EXPECT_FALSE(exists(company("customers/d2")));
    // Missing id and branch are added, the branch as "".
    auto d3 = read(company("customers/d3"));
    // Added fields go to the end of the map, the id before the branch.
    EXPECT_EQ(d3.keys().back(), "branchId");
    EXPECT_EQ(d3.get("branchId"), cloud::Value(""));
    EXPECT_EQ(d3.get("id"), cloud::Value("d3"));
}

// The copy follows what the caller may see. For a manager of b1, k2 with " b2" is neither copied
// nor marked, which leaves it for the owner's read at the end.
TEST_F(ReadsFixture, ManagersCopyTheirOwnBranchsLegacyCustomersOnly) {
    profile("manager", "b1");
    put(legacy("customers/k1"), customerMap("k1", "b1"));
    put(legacy("customers/k2"), customerMap("k2", " b2"));

    EXPECT_THAT(idsOf(await(service.getCustomers())), ElementsAre("k1"));
    EXPECT_FALSE(exists(company("customers/k2")));
    EXPECT_FALSE(read(legacy("customers/k2")).contains(kMarker));

    // A staff member without a branch selects nothing and does not even read the legacy list.
    profile("staff", std::nullopt);
    // Counting starts after the profile has been written, so only the read itself is measured.
    hooks().resetCounts();
    EXPECT_TRUE(await(service.getCustomers()).empty());
    EXPECT_EQ(hooks().callCount("query"), 0);

    // The record left behind still reaches the company once the account may see it.
    profile("owner", std::nullopt);
    EXPECT_EQ(sorted(idsOf(await(service.getCustomers()))), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(read(company("customers/k2")).get("branchId"), cloud::Value("b2"));
}

// Unlike products, an expense without a branch is copied too, with "" as its branch. A number
// becomes text, 5 giving "5", but text is kept as stored, blanks included.
TEST_F(ReadsFixture, LegacyExpensesAreCopiedWhateverTheirBranch) {
    profile("owner", std::nullopt);
    put(legacy("expenses/e1"), without(expenseMap("e1", ""), "branchId"));
    put(legacy("expenses/e2"), expenseMap("e2", " b2 "));
    auto numbered = expenseMap("e3", "");
    numbered.set("branchId", 5);
    put(legacy("expenses/e3"), numbered);

    EXPECT_EQ(sorted(idsOf(await(service.getExpenses()))),
              (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_EQ(read(company("expenses/e1")).get("branchId"), cloud::Value(""));
    EXPECT_EQ(read(company("expenses/e2")).get("branchId"), cloud::Value(" b2 "));  // not trimmed
    EXPECT_EQ(read(company("expenses/e3")).get("branchId"), cloud::Value("5"));
}

// --- Copies never undo later changes -------------------------------------------------------

struct Kind {
    // Both the collection's name and the suffix of the test's name.
    const char* collection;
    // Builds a valid record from an id and a branch.
    cloud::Map (*make)(const std::string& id, const std::string& branch);
    // A text field of the record that the tests overwrite to tell the company's version from the
    // legacy one.
    const char* changedField;
    // Runs the kind's list read to its end and gives the ids it returned.
    std::vector<std::string> (*read)(ostrel::DatabaseService&);
};

// GoogleTest finds this by argument lookup and prints the collection's name for a failing
// parameter.
void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.collection;
}

// customerMap takes a further, defaulted parameter, which a plain function pointer cannot leave
// out, hence the lambda around it.
const Kind kKinds[] = {
    {"products", productMap, "name",
     [](ostrel::DatabaseService& s) { return idsOf(await(s.getProducts())); }},
    {"customers", [](const std::string& id, const std::string& b) { return customerMap(id, b); },
     "name", [](ostrel::DatabaseService& s) { return idsOf(await(s.getCustomers())); }},
    {"expenses", expenseMap, "title",
     [](ostrel::DatabaseService& s) { return idsOf(await(s.getExpenses())); }},
};

class LegacyOnceTest : public ReadsFixture, public ::testing::WithParamInterface<Kind> {
protected:
    // Relative to the account or the company: the tests pass the result to legacy() or company().
    std::string path(const std::string& id) {
        return std::string(GetParam().collection) + "/" + id;
    }
};

// Both legacy records still exist after the copy. A read that only looked for absent company
// documents would bring the deleted r2 back, so the mark has to be what decides.
TEST_P(LegacyOnceTest, ChangesAndDeletionsInTheCompanySurviveLaterReads) {
    const Kind& k = GetParam();
    profile("owner", std::nullopt);
    put(legacy(path("r1")), k.make("r1", "b1"));
    put(legacy(path("r2")), k.make("r2", "b1"));
    EXPECT_EQ(sorted(k.read(service)), (std::vector<std::string>{"r1", "r2"}));

    auto changed = read(company(path("r1")));
    changed.set(k.changedField, "changed later");
    put(company(path("r1")), changed);
    await(db.doc(company(path("r2"))).remove());

    // Drops the calls made by the test's own edit and removal, so that the sum below covers the
    // second read alone.
    hooks().resetCounts();
    EXPECT_THAT(k.read(service), ElementsAre("r1"));
    EXPECT_EQ(read(company(path("r1"))), changed);
    EXPECT_FALSE(exists(company(path("r2"))));
    // Nothing is written again once every legacy record has reached the company.
    EXPECT_EQ(hooks().callCount("transaction.begin") + hooks().callCount("commit"), 0);
}

// A document already in the company wins over the legacy one of the same id. The legacy record is
// marked all the same, which settles it for later reads.
TEST_P(LegacyOnceTest, ACompanyDocumentOfTheSameIdIsKept) {
    const Kind& k = GetParam();
    profile("owner", std::nullopt);
    auto own = k.make("r1", "b1");
    own.set(k.changedField, "the company's own");
    put(company(path("r1")), own);
    put(legacy(path("r1")), k.make("r1", "b1"));

    EXPECT_THAT(k.read(service), ElementsAre("r1"));
    EXPECT_EQ(read(company(path("r1"))), own);
    EXPECT_EQ(read(legacy(path("r1"))).get(kMarker), cloud::Value(cloud::Array{kCompany}));
}

// The collection's name serves as the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, LegacyOnceTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.collection); });

// Marks add up per company: a mark for c1 does not stop the copy into c2, and the array ends as
// c1, c2 in the order of the copies.
TEST_F(ReadsFixture, AnAccountThatMovesCompanyCopiesIntoTheNewOne) {
    profile("owner", std::nullopt, "c1");
    put(legacy("products/p1"), productMap("p1", "b1"));
    EXPECT_THAT(idsOf(await(service.getProducts())), ElementsAre("p1"));
    profile("owner", std::nullopt, "c2");
    EXPECT_THAT(idsOf(await(service.getProducts())), ElementsAre("p1"));
    EXPECT_TRUE(exists("companies/c2/products/p1"));
    EXPECT_EQ(read(legacy("products/p1")).get(kMarker), cloud::Value(cloud::Array{"c1", "c2"}));
}

// A read that planned its copy before another read copied and the record was then changed
// must not write the old values back.
TEST_F(ReadsFixture, ACopyOverlappingAnotherCopyAndAChangeWritesNothingBack) {
    profile("owner", std::nullopt);
    put(legacy("products/p1"), productMap("p1", "b1"));

    // Holds only the next transaction, which belongs to the late read started below.
    auto held = hooks().deferNext("transaction.begin");
    auto late = service.getProducts();
    // Without this wait the second read could run into the hold in place of the late one.
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));

    EXPECT_THAT(idsOf(await(service.getProducts())), ElementsAre("p1"));
    auto restocked = read(company("products/p1"));
    restocked.set("stockQuantity", 1);
    // The change falls between the finished copy and the late transaction; the legacy record still
    // has the old stock.
    put(company("products/p1"), restocked);

    held.release();
    auto products = await(std::move(late));
    ASSERT_EQ(products.size(), 1u);
    // The late read returns the company's present stock and not the values it had planned to copy.
    EXPECT_EQ(products[0].stockQuantity(), 1);
    // The company is listed once although two reads tried the copy.
    EXPECT_EQ(read(legacy("products/p1")).get(kMarker), cloud::Value(cloud::Array{kCompany}));
}

// Copy and mark stand or fall together: after the failed commit neither is there, so the next read
// finds the record still to be copied and does it.
TEST_F(ReadsFixture, AFailedCopyFailsTheReadAndIsDoneByTheNextOne) {
    profile("owner", std::nullopt);
    put(legacy("expenses/e1"), expenseMap("e1", "b1"));
    hooks().failNext("transaction.commit",
                     cloud::Exception("unavailable", "The service is unavailable."));
    EXPECT_FAILS_WITH(service.getExpenses(), "The service is unavailable.");
    EXPECT_FALSE(exists(company("expenses/e1")));
    EXPECT_FALSE(read(legacy("expenses/e1")).contains(kMarker));
    EXPECT_THAT(idsOf(await(service.getExpenses())), ElementsAre("e1"));
}

// --- Batches and invalid ids ---------------------------------------------------------------

// Records how many writes each commit (batch or transaction) carries.
class CommitSizes : public cloud::DocumentBackend {
public:
    explicit CommitSizes(std::shared_ptr<cloud::DocumentBackend> inner)
        : m_inner(std::move(inner)) {}
    // One entry per commit in the order they were asked for, including those the inner backend
    // then refuses.
    std::vector<size_t> sizes;

    std::string generateId() override { return m_inner->generateId(); }
    QCoro::Task<cloud::DocumentData> getDocument(cloud::ResourcePath path) override {
        return m_inner->getDocument(std::move(path));
    }
    QCoro::Task<std::vector<cloud::DocumentData>> runQuery(cloud::QuerySpec query) override {
        return m_inner->runQuery(std::move(query));
    }
    QCoro::Task<void> commit(std::vector<cloud::Write> writes) override {
        // The size has to be taken before the writes are moved on.
        sizes.push_back(writes.size());
        return m_inner->commit(std::move(writes));
    }
    // Wraps the session, because a transaction commits through it and would otherwise bypass the
    // count.
    QCoro::Task<std::unique_ptr<cloud::TransactionSession>> beginTransaction() override {
        auto inner = co_await m_inner->beginTransaction();
        co_return std::make_unique<Session>(std::move(inner), &sizes);
    }
    std::unique_ptr<cloud::WatchHandle> watchQuery(
        cloud::QuerySpec query, std::function<void(std::vector<cloud::DocumentData>)> onResult,
        std::function<void(const cloud::Exception&)> onError) override {
        return m_inner->watchQuery(std::move(query), std::move(onResult), std::move(onError));
    }
    std::unique_ptr<cloud::WatchHandle> watchDocument(
        cloud::ResourcePath path, std::function<void(cloud::DocumentData)> onResult,
        std::function<void(const cloud::Exception&)> onError) override {
        return m_inner->watchDocument(std::move(path), std::move(onResult), std::move(onError));
    }

private:
    class Session : public cloud::TransactionSession {
    public:
        Session(std::unique_ptr<cloud::TransactionSession> inner, std::vector<size_t>* sizes)
            : m_inner(std::move(inner)), m_sizes(sizes) {}
        QCoro::Task<cloud::DocumentData> get(cloud::ResourcePath path) override {
            return m_inner->get(std::move(path));
        }
        QCoro::Task<void> commit(std::vector<cloud::Write> writes) override {
            m_sizes->push_back(writes.size());
            return m_inner->commit(std::move(writes));
        }
        QCoro::Task<void> rollback() override { return m_inner->rollback(); }

    private:
        std::unique_ptr<cloud::TransactionSession> m_inner;
        // Points into the backend that made the session, which therefore has to outlive it.
        std::vector<size_t>* m_sizes;
    };
    std::shared_ptr<cloud::DocumentBackend> m_inner;
};

// Writes all records in a single batch through the given database. Padding the number to four
// digits, as in "r0007", makes the text order of the ids match their numeric order.
void seedLegacy(cloud::Firestore& db, const std::string& base, int count,
                cloud::Map (*make)(const std::string&, const std::string&)) {
    auto batch = db.batch();
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "r%04d", i);
        batch.set(db.doc(base + "/" + id), make(id, "b1"));
    }
    await(batch.commit());
}

TEST_F(ReadsFixture, ManyLegacyRecordsAllArriveInCommitsOfAtMost500Writes) {
    // Sits on top of the fixture's own backend, so both see the same documents, but only calls
    // made through `spied` are counted; the seeding is not.
    auto spy = std::make_shared<CommitSizes>(db.backend());
    ostrel::DatabaseService spied(cloud::Firestore(spy), auth);
    profile("owner", std::nullopt);
    seedLegacy(db, legacy("products"), 1201, productMap);

    EXPECT_EQ(await(spied.getProducts()).size(), 1201u);
    EXPECT_EQ(count(company("products")), 1201u);
    // 2,402 writes at no more than 500 each need at least five commits, since four carry only
    // 2,000.
    ASSERT_GE(spy->sizes.size(), 5u);  // 1,201 copies and 1,201 marks
    EXPECT_THAT(spy->sizes, Each(Le(500u)));

    spy->sizes.clear();
    // With every record marked, a second read has nothing to commit.
    EXPECT_EQ(await(spied.getProducts()).size(), 1201u);
    EXPECT_TRUE(spy->sizes.empty());
}

// The ids have to be checked before the first commit. 300 valid customers need 600 writes with
// their marks, more than one commit holds, so checking each batch as it goes would leave some
// already copied.
TEST_F(ReadsFixture, ALegacyCustomerIdThatIsNoPathSegmentFailsAndWritesNothing) {
    profile("owner", std::nullopt);
    // Enough valid records before the bad one to fill a first commit.
    seedLegacy(db, legacy("customers"), 300,
               [](const std::string& id, const std::string& b) { return customerMap(id, b); });
    const std::pair<const char*, const char*> bad[] = {
        {"a/b", "the id \"a/b\" contains \"/\""},
        {" .. ", "the id \"..\" is not allowed"},
        {"__x__", "the id \"__x__\" is reserved"},
    };
    for (const auto& [id, problem] : bad) {
        SCOPED_TRACE(id);
        // Each pass overwrites the same document, so there is one bad record at a time.
        put(legacy("customers/zz"), customerMap(id, "b1"));
        // The message quotes the id after trimming: " .. " is reported as "..".
        const std::string trimmed = ostrel::docs::trim(id);
        EXPECT_FAILS_WITH(service.getCustomers(), "Invalid customer id \"" + trimmed + "\" in " +
                                                      legacy("customers/zz") + ": " + problem +
                                                      ".");
        EXPECT_EQ(count(company("customers")), 0u);
        // No mark on the first valid record shows that no earlier commit went through.
        EXPECT_FALSE(read(legacy("customers/r0000")).contains(kMarker));
    }
}

}  // namespace
}  // namespace testsupport
