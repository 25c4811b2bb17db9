// Repayments on a credit account.
#include <cmath>
#include <limits>
#include <vector>

#include "transactions_fixture.h"

#include "models/credit_payment.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::CreditPayment;
using ostrel::DateTime;
using testsupport::await;

// The messages are compared in full, so a change of wording in the service has to be repeated
// here.
constexpr const char* kAboveBalance = "Payment cannot be greater than the outstanding balance.";
constexpr const char* kNoBalance = "This credit account has no outstanding balance.";
constexpr const char* kNotPositive = "Payment amount must be greater than zero.";

class PaymentTest : public testsupport::TransactionsFixture {
protected:
    void SetUp() override { signInOwner(); }

    // The totals are passed as Value rather than double, so that a test can store integers, nulls,
    // NaN or text. Both timestamps come from the fixture's stopped clock, which lets a test notice
    // when the service rewrites one.
    void putAccount(Value totalCredit, Value totalPaid) {
        put(accountPath(), {{"id", "cust1"},
                            {"customerId", "cust1"},
                            {"customerName", "Ada Obi"},
                            {"customerPhone", kPhone},
                            {"branchId", "b1"},
                            {"totalCredit", totalCredit},
                            {"totalPaid", totalPaid},
                            {"createdAt", Value(saleClock().toTimestamp())},
                            {"updatedAt", Value(saleClock().toTimestamp())}});
    }

    // Customer and branch match putAccount(). Tests that record two payments must pass different
    // ids, because the id becomes the document name.
    static CreditPayment payment(double amount, const std::string& id = "1741167000250123",
                                 const std::string& accountId = "cust1") {
        return CreditPayment(CreditPayment::Fields{
            .id = id,
            .creditAccountId = accountId,
            .customerId = "cust1",
            .customerName = "Ada Obi",
            .branchId = "b1",
            .amount = amount,
            .date = DateTime::parse("2025-03-05T10:00:00.000250"),
            .note = "cash at the counter",
        });
    }
    std::string paymentPath(const std::string& id = "1741167000250123") const {
        return accountPath() + "/payments/" + id;
    }
};

TEST_F(PaymentTest, RecordsThePaymentAndAddsItToTheAccount) {
    // The paid total starts as an integer on purpose: 100 + 150.25 must come out as the real
    // 250.25.
    putAccount(Value(500.0), Value(100));
    const Map before = read(accountPath());
    await(service.recordCreditPayment(payment(150.25)));

    // Comparing whole maps shows that the payment is stored just as the model writes it, with no
    // field added or lost.
    EXPECT_EQ(read(paymentPath()), payment(150.25).toMap());
    const Map after = read(accountPath());
    EXPECT_EQ(after.get("totalPaid"), Value(250.25)) << "stored as a real";
    EXPECT_TRUE(after.get("updatedAt").isTimestamp());
    // The clock is stopped at the seeded time, so a service that wrote its own clock would leave
    // the value unchanged and fail here.
    EXPECT_NE(after.get("updatedAt"), before.get("updatedAt"))
        << "the store's time, not the device clock";
    for (const char* key : {"id", "customerId", "customerName", "customerPhone", "branchId",
                            "totalCredit", "createdAt"})
        EXPECT_EQ(after.get(key), before.get(key)) << key;
}

// Balances are compared in whole kobo, so that the balance a customer is shown can be paid.
TEST_F(PaymentTest, TheAmountMayReachButNotPassTheOutstandingBalance) {
    // Adding the price three times leaves a sum slightly below 299.97, the amount a customer would
    // be shown and would pay.
    const double threeSales = 99.99 + 99.99 + 99.99;  // 299.96999999999997
    // Guards the example itself: if the sum came out exact, the cases built on it would no longer
    // exercise rounding.
    ASSERT_NE(threeSales, 299.97);
    struct Case {
        const char* name;
        Value credit;
        Value paid;
        double amount;
        const char* error;  // nullptr: accepted
    };
    // In kobo, 299.96999999999997 and 299.97 both round to 29997, so the payment is accepted,
    // while 299.98 is 29998 and is refused. A balance of 0.004 is 0.4 kobo and rounds to 0, which
    // counts as no balance. The balance is judged before the amount: an overpaid account (100 -
    // 150) reports kNoBalance, not kAboveBalance. 1e300 does not fit an integer count of kobo, yet
    // must still get the ordinary refusal.
    const Case cases[] = {
        {"equal to the balance", Value(100.0), Value(0.0), 100.0, nullptr},
        {"one kobo more", Value(100.0), Value(0.0), 100.01, kAboveBalance},
        {"three sales of 99.99 paid with 299.97", Value(threeSales), Value(0.0), 299.97, nullptr},
        {"three sales of 99.99, one kobo more", Value(threeSales), Value(0.0), 299.98,
         kAboveBalance},
        {"rest of a part-paid account", Value(100.0), Value(40.1), 59.9, nullptr},
        {"part-paid, one kobo more", Value(100.0), Value(40.1), 59.91, kAboveBalance},
        {"integer totals", Value(100), Value(30), 70.0, nullptr},
        {"missing total paid", Value(100.0), Value(), 100.0, nullptr},
        {"far too much", Value(100.0), Value(0.0), 1e300, kAboveBalance},
        {"paid in full", Value(100.0), Value(100.0), 1.0, kNoBalance},
        {"overpaid", Value(100.0), Value(150.0), 1.0, kNoBalance},
        {"balance below half a kobo", Value(0.004), Value(0.0), 0.004, kNoBalance},
        {"nothing bought", Value(), Value(), 1.0, kNoBalance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the account for every case, which drops the total left by an accepted payment.
        putAccount(c.credit, c.paid);
        // A missing total counts as zero, so a first payment of 100.0 is expected to store 100.0.
        const double paidBefore = c.paid.isNull() ? 0.0 : c.paid.asNumber();
        if (c.error) {
            EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(c.amount)), c.error);
            // Compared with the seeded Value itself, so a refusal must not even turn a null total
            // into 0.
            EXPECT_EQ(read(accountPath()).get("totalPaid"), c.paid);
            EXPECT_FALSE(exists(paymentPath()));
        } else {
            await(service.recordCreditPayment(payment(c.amount)));
            // Kobo are used for the comparison only; the stored total is the plain sum of the
            // doubles, not a rounded one.
            EXPECT_EQ(read(accountPath()).get("totalPaid"), Value(paidBefore + c.amount));
            EXPECT_TRUE(exists(paymentPath()));
            // Every case uses the same payment id, so a leftover document would break the check
            // that a refused payment wrote nothing.
            await(db.doc(paymentPath()).remove());
        }
    }
}

TEST_F(PaymentTest, AnAccountPaidInFullRefusesFurtherPayments) {
    putAccount(Value(99.99 + 99.99 + 99.99), Value(0.0));
    // Paying 299.97 leaves the account a tiny fraction below zero. That rounds to a balance of 0
    // kobo, so even 0.01 more is refused as kNoBalance.
    await(service.recordCreditPayment(payment(299.97, "p1")));
    EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(0.01, "p2")), kNoBalance);
    EXPECT_FALSE(exists(paymentPath("p2")));
}

TEST_F(PaymentTest, AnAmountThatIsNotAPositiveNumberIsRefusedBeforeTheAccountIsRead) {
    putAccount(Value(100.0), Value(0.0));
    // -0.0 equals zero, so a comparison with zero covers it. NaN makes every ordering comparison
    // false, so a check for "amount <= 0" alone would let it pass; positive infinity would pass it
    // too.
    const double amounts[] = {0.0,
                              -0.0,
                              -5.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double amount : amounts) {
        SCOPED_TRACE(amount);
        hooks().resetCounts();
        EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(amount)), kNotPositive);
        // No transaction may have begun, which shows that the amount is checked before the store
        // is involved.
        EXPECT_EQ(hooks().callCount("transaction.begin"), 0);
        EXPECT_EQ(hooks().callCount("transaction.get"), 0);
    }
    EXPECT_EQ(read(accountPath()).get("totalPaid"), Value(0.0));
    EXPECT_EQ(count(accountPath() + "/payments"), 0u);
}

TEST_F(PaymentTest, AMissingOrEmptyAccountIsReported) {
    EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(10.0)),
                         "Credit account could not be found.");
    // A document without fields is treated like a missing one, and the refusal must leave it
    // empty.
    put(accountPath(), {});
    EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(10.0)),
                         "Credit account could not be found.");
    EXPECT_FALSE(exists(paymentPath()));
    EXPECT_EQ(read(accountPath()), Map{});
}

TEST_F(PaymentTest, AnAccountWithoutAUsableBalanceIsRefused) {
    // 1e20 is finite, but in kobo it is 1e22, beyond the 64-bit limit of about 9.2e18, so it is
    // refused together with NaN and infinity.
    const Value totals[] = {Value(std::numeric_limits<double>::quiet_NaN()),
                            Value(std::numeric_limits<double>::infinity()), Value(1e20)};
    for (const auto& total : totals) {
        SCOPED_TRACE(total.debugString());
        putAccount(total, Value(0.0));
        EXPECT_SERVICE_ERROR(service.recordCreditPayment(payment(10.0)),
                             "This credit account holds an invalid balance.");
        EXPECT_FALSE(exists(paymentPath()));
    }
    putAccount(Value("lots"), Value(0.0));
    // Text in a total surfaces as a TypeError from reading the field, not as a ServiceError with a
    // message for the user.
    EXPECT_THROW(await(service.recordCreditPayment(payment(10.0))), ostrel::TypeError);
}

TEST_F(PaymentTest, TwoConcurrentPaymentsCannotOverpay) {
    // Either payment of 60 fits the balance of 100, but together they make 120, so exactly one may
    // succeed.
    putAccount(Value(100.0), Value(0.0));
    auto first = service.recordCreditPayment(payment(60.0, "pa"));
    auto second = service.recordCreditPayment(payment(60.0, "pb"));
    std::vector<std::string> errors;
    // Tasks can be moved but not copied, so the loop goes over pointers and moves each task into
    // await().
    for (auto* task : {&first, &second}) {
        try {
            await(std::move(*task));
        } catch (const ostrel::ServiceError& e) {
            // Errors are collected rather than tied to one task, so the test does not depend on
            // which payment wins.
            errors.push_back(e.message());
        }
    }
    // The loser has to be judged against the updated account: 100 - 60 leaves 40, and 60 is above
    // that. A check against the balance it first read would have accepted it.
    EXPECT_EQ(errors, (std::vector<std::string>{kAboveBalance}));
    EXPECT_EQ(read(accountPath()).get("totalPaid"), Value(60.0));
    EXPECT_EQ(count(accountPath() + "/payments"), 1u);
}

TEST_F(PaymentTest, AFailedCommitWritesNothing) {
    putAccount(Value(100.0), Value(0.0));
    // The failure strikes at the commit, after the balance check has passed, so it shows that the
    // payment document and the new total are written together or not at all.
    hooks().failNext("transaction.commit", cloud::Exception(cloud::codes::kUnavailable, "offline"));
    EXPECT_CLOUD_ERROR(service.recordCreditPayment(payment(50.0)), cloud::codes::kUnavailable);
    EXPECT_EQ(read(accountPath()).get("totalPaid"), Value(0.0));
    EXPECT_FALSE(exists(paymentPath()));
}

TEST_F(PaymentTest, IdsThatAreNotOnePathSegmentAreRefusedBeforeReading) {
    putAccount(Value(100.0), Value(0.0));
    struct Case {
        CreditPayment payment;
        const char* error;
    };
    // The ids become parts of a document path. A "/" would add a segment, so "cust1/payments"
    // would point below the account instead of at it; an empty id leaves a segment blank, and "."
    // is a reserved document name.
    const Case cases[] = {
        {payment(10.0, "p/1"), "Invalid payment ID: the id \"p/1\" contains \"/\"."},
        {payment(10.0, ""), "Invalid payment ID: an id must not be empty."},
        {payment(10.0, "p1", "cust1/payments"),
         "Invalid credit account ID: the id \"cust1/payments\" contains \"/\"."},
        {payment(10.0, "p1", "."), "Invalid credit account ID: the id \".\" is not allowed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        hooks().resetCounts();
        EXPECT_SERVICE_ERROR(service.recordCreditPayment(c.payment), c.error);
        // The ids must be refused before a transaction begins, so no path is ever built from them
        // there.
        EXPECT_EQ(hooks().callCount("transaction.begin"), 0);
    }
    EXPECT_EQ(read(accountPath()).get("totalPaid"), Value(0.0));
}

}  // namespace
