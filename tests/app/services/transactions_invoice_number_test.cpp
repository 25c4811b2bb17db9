// Drawing invoice numbers from the account's counter.
#include <limits>
#include <optional>
#include <set>

#include "transactions_fixture.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::ClockOverride;
using ostrel::DateTime;
using testsupport::await;

// These draws run for an account that has no profile and so no company. Their numbers come from
// the counter under the user's own path, while the company tests further down use one under the
// company's path.
class InvoiceNumberTest : public testsupport::TransactionsFixture {
protected:
    void SetUp() override { uid = signIn(); }  // the draw needs no profile
    std::string counterPath() const { return userPath("settings/invoice"); }
};

TEST_F(InvoiceNumberTest, AnAccountWithoutCounterGetsNumberOneOfTheClocksYear) {
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000001");
    Map counter = read(counterPath());
    EXPECT_EQ(counter.get("lastNumber"), Value(1));
    EXPECT_TRUE(counter.get("updatedAt").isTimestamp()) << counter.get("updatedAt").debugString();
    // The whole key list is compared, so a draw that stored any further field in a new counter
    // would fail here.
    EXPECT_EQ(counter.keys(), (std::vector<std::string>{"lastNumber", "updatedAt"}));
}

TEST_F(InvoiceNumberTest, TheCounterContinuesWhateverTheStoredForm) {
    struct Case {
        const char* name;
        std::optional<Map> counter;  // none: no counter document
        const char* expected;
        // The counter holds the last number given out, not the next one: storing 41 yields 42, and
        // 42 is what remains stored.
        int64_t storedAfter;
    };
    const Case cases[] = {
        {"no document", std::nullopt, "INV-2025-000001", 1},
        {"document without lastNumber", Map{{"other", 5}}, "INV-2025-000001", 1},
        {"lastNumber none", Map{{"lastNumber", nullptr}}, "INV-2025-000001", 1},
        {"integer 41", Map{{"lastNumber", 41}}, "INV-2025-000042", 42},
        {"real 41.0", Map{{"lastNumber", 41.0}}, "INV-2025-000042", 42},
        {"real 41.7 truncated", Map{{"lastNumber", 41.7}}, "INV-2025-000042", 42},
        {"text restarts", Map{{"lastNumber", "41"}}, "INV-2025-000001", 1},
        {"truth value restarts", Map{{"lastNumber", true}}, "INV-2025-000001", 1},
        {"six digits in full", Map{{"lastNumber", 999998}}, "INV-2025-999999", 999999},
        {"seven digits past 999999", Map{{"lastNumber", 999999}}, "INV-2025-1000000", 1000000},
        {"other fields kept", Map{{"lastNumber", 7}, {"note", "x"}}, "INV-2025-000008", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a counter skips the write, which keeps a missing document apart from one
        // that exists but has no lastNumber.
        if (c.counter)
            put(counterPath(), *c.counter);
        EXPECT_EQ(await(service.generateInvoiceNumber()), c.expected);
        Map after = read(counterPath());
        EXPECT_EQ(after.get("lastNumber"), Value(c.storedAfter));
        // A draw may change only its own fields. The row with a note proves that it updates the
        // document instead of replacing it.
        if (c.counter && c.counter->contains("note")) {
            EXPECT_EQ(after.get("note"), Value("x"));
        }
        // Clearing the counter keeps each row independent of the one before, so rows can be added
        // or reordered freely.
        await(db.doc(counterPath()).remove());
    }
}

// A counter that cannot be continued is refused, never restarted: a restart would repeat
// numbers already printed.
TEST_F(InvoiceNumberTest, ACounterThatCannotBeContinuedIsRefusedAndKept) {
    // Each value fails for its own reason. NaN and infinity have no integer form, 1e30 lies far
    // beyond the int64 range of about 9.2e18, and -5 is no count of drawn numbers. The int64
    // maximum is itself a valid integer, but adding one to it would overflow.
    const Value values[] = {Value(std::numeric_limits<double>::quiet_NaN()),
                            Value(std::numeric_limits<double>::infinity()), Value(1e30), Value(-5),
                            Value(std::numeric_limits<int64_t>::max())};
    for (const auto& v : values) {
        SCOPED_TRACE(v.debugString());
        put(counterPath(), {{"lastNumber", v}});
        EXPECT_SERVICE_ERROR(service.generateInvoiceNumber(),
                             "The invoice counter holds an invalid value.");
        // The stored value must come back unchanged. For the NaN row this needs a Value comparison
        // that treats NaN as equal to itself.
        EXPECT_EQ(read(counterPath()), (Map{{"lastNumber", v}}));
    }
}

TEST_F(InvoiceNumberTest, TheYearComesFromTheClockAndTheCounterNeverRestarts) {
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000001");
    {
        // The override lasts until the end of this block, so it is gone before the next one is
        // set. Only the year in the text changes, and the count goes on from 1 to 2.
        ClockOverride newYear(DateTime::parse("2026-01-01T00:00:01"));
        EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2026-000002");
    }
    // This is the last microsecond of 2026. Rounding the time to whole seconds would already give
    // 2027.
    ClockOverride yearEnd(DateTime::parse("2026-12-31T23:59:59.999999"));
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2026-000003");
}

TEST_F(InvoiceNumberTest, TwoConcurrentDrawsGetDistinctNumbers) {
    // The count of begun transactions is checked below, so anything counted earlier has to be
    // dropped first.
    hooks().resetCounts();
    auto first = service.generateInvoiceNumber();
    auto second = service.generateInvoiceNumber();
    // Either draw may win, so the results are compared as a set. Two equal numbers would collapse
    // into one element and fail the comparison.
    std::set<std::string> numbers{await(std::move(first)), await(std::move(second))};
    EXPECT_EQ(numbers, (std::set<std::string>{"INV-2025-000001", "INV-2025-000002"}));
    EXPECT_EQ(read(counterPath()).get("lastNumber"), Value(2));
    // Both read the missing counter; the loser ran again.
    EXPECT_EQ(hooks().callCount("transaction.begin"), 3);
}

TEST_F(InvoiceNumberTest, EachAccountHasItsOwnCounter) {
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000001");
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000002");
    // The same service object now acts for another account. That account starts at 1, although the
    // first one already stands at 2.
    signIn("second@example.com");
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000001");
}

}  // namespace

namespace {

// The accounts of one company share one counter: whoever draws or records a sale, no number
// is printed twice.
class CompanyInvoiceNumberTest : public testsupport::TransactionsFixture {
protected:
    // The new account stays signed in afterwards. Signing in comes first because the profile call
    // names no user and the member document is keyed by the new id.
    std::string signInMember(const std::string& email, const std::string& role) {
        const std::string id = signIn(email);
        setProfile({{"companyId", kCompany}, {"role", role}, {"branchId", ""}});
        put(companyPath("members/" + id), {{"userId", id}, {"role", role}, {"status", "active"}});
        return id;
    }
    // Returns to an account that signInMember has already created, so its profile, member document
    // and counter stay as they are.
    void switchTo(const std::string& email) {
        await(auth.signInWithEmailAndPassword(email, "secret123"));
    }
    // An owner and a staff member with old counters of their own, signed in as the staff
    // member, and a product in stock; returns the owner's id.
    std::string ownerAndStaff(int64_t ownerCounter, int64_t staffCounter) {
        // The owner is created first and the staff member last, which leaves the staff member
        // signed in when the helper returns.
        const std::string owner = signInMember("owner@example.com", "owner");
        put(std::string("companies/") + kCompany, {{"ownerId", owner}});
        put("users/" + owner + "/settings/invoice", {{"lastNumber", ownerCounter}});
        const std::string staff = signInMember("staff@example.com", "staff");
        put("users/" + staff + "/settings/invoice", {{"lastNumber", staffCounter}});
        putProduct("p1", 100);
        return owner;
    }
};

TEST_F(CompanyInvoiceNumberTest, OwnerAndStaffDrawDistinctNumbersAboveTheirOldCounters) {
    // The old counters stand at 4 and 9. The shared counter therefore starts above 9, and the five
    // draws below give 10 to 14.
    ownerAndStaff(4, 9);

    std::set<std::string> numbers;
    numbers.insert(await(service.generateInvoiceNumber()));
    EXPECT_EQ(*numbers.begin(), "INV-2025-000010") << "above the highest account counter";
    // Plain draws, offline sales and credit sales are mixed across both accounts, so a path that
    // used a counter of its own would repeat a number or leave a gap.
    numbers.insert(await(service.saveOfflineSale(kPhone, sale("s1", 1))));
    switchTo("owner@example.com");
    numbers.insert(await(service.generateInvoiceNumber()));
    numbers.insert(await(service.saveCreditSale(kPhone, std::nullopt, sale("s2", 1))));
    switchTo("staff@example.com");
    numbers.insert(await(service.generateInvoiceNumber()));
    EXPECT_EQ(numbers, (std::set<std::string>{"INV-2025-000010", "INV-2025-000011",
                                              "INV-2025-000012", "INV-2025-000013",
                                              "INV-2025-000014"}));
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(14));
}

// A cash sale draws inside its own transaction, from the same counter and seeds.
TEST_F(CompanyInvoiceNumberTest, ACashSaleStartsTheCompanyCounterAboveTheAccountsCounters) {
    // Here the higher counter, 12, belongs to the owner while the staff member is signed in.
    // Getting 13 shows that the other account's counter is taken into account too.
    const std::string owner = ownerAndStaff(12, 3);

    auto first = await(service.recordOnlineSale(kPhone, sale("s1", 1)));
    EXPECT_EQ(first.invoiceNumber, "INV-2025-000013");
    EXPECT_EQ(first.product.stockQuantity(), 99);
    switchTo("owner@example.com");
    EXPECT_EQ(await(service.recordOnlineSale(kPhone, sale("s2", 1))).invoiceNumber,
              "INV-2025-000014");
    EXPECT_EQ(await(service.generateInvoiceNumber()), "INV-2025-000015");
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(15));
    EXPECT_EQ(read("users/" + owner + "/settings/invoice").get("lastNumber"), Value(12))
        << "the accounts' own counters stay as they were";
}

}  // namespace
