// The credit account details: the lists and the account card, the payment dialog's rules, the
// payment flow with its refresh, and a closed screen.
#include <cmath>
#include <limits>
#include <vector>

#include <cloud/exception.h>

#include "credit_fixture.h"

namespace credittest {
namespace {

using ostrel::CreditAccount;
using ostrel::CreditAccountDetailsScreen;
using ostrel::CreditEntry;
using ostrel::CreditPayment;
using ostrel::DateTime;
using testsupport::await;
using Screen = CreditAccountDetailsScreen;

// The check runs as a static call, without a screen or backend. A row can therefore fail only
// through the parsing of the typed text or the comparison with the balance in kobo.
TEST(CreditPaymentCheckTest, AmountRules) {
    struct Case {
        const char* typed;
        // Whole kobo, a hundredth of the amount typed: 10000 is a balance of 100.00, so "100" is
        // accepted and "100.01" is one kobo too much.
        int64_t outstandingKobo;
        const char* error;  // "" when accepted
        // Compared only for accepted rows; the 0 in a refused row is a filler that is never looked
        // at.
        double amount;
    };
    // Adding 99.99 three times in doubles need not give the same double as the literal 299.97.
    // Turning the sum into whole kobo removes that difference, which the last row relies on: typed
    // 299.97 must not count as above the balance.
    const int64_t drift = *ostrel::creditmoney::toKobo(99.99 + 99.99 + 99.99);
    // The balances are picked so that one rule decides each row. "1,000" meets a balance of
    // 1,000,000.00, so its refusal comes from the comma and not from the size. "1e400" does not
    // fit a double and is invalid, while "1e30" is a finite number and is refused for exceeding
    // the balance, although its kobo value would overflow int64_t.
    const Case cases[] = {
        {"0", 10000, Screen::kInvalidAmount, 0},
        {"-5", 10000, Screen::kInvalidAmount, 0},
        {"abc", 10000, Screen::kInvalidAmount, 0},
        {"1,000", 100000000, Screen::kInvalidAmount, 0},
        {"", 10000, Screen::kInvalidAmount, 0},
        {"   ", 10000, Screen::kInvalidAmount, 0},
        {"nan", 10000, Screen::kInvalidAmount, 0},
        {"NaN", 10000, Screen::kInvalidAmount, 0},
        {"inf", 10000, Screen::kInvalidAmount, 0},
        {"Infinity", 10000, Screen::kInvalidAmount, 0},
        {"1e400", 10000, Screen::kInvalidAmount, 0},
        {"0x10", 10000, Screen::kInvalidAmount, 0},
        {"0.001", 10000, Screen::kInvalidAmount, 0},  // no kobo at all
        {" 250.5 ", 30000, "", 250.5},
        {"100", 10000, "", 100},
        {"100.01", 10000, Screen::kAboveOutstanding, 0},
        {"1e2", 10000, "", 100},
        {".5", 10000, "", 0.5},
        {"5.", 10000, "", 5},
        {"+5", 10000, "", 5},
        {"1e30", 10000, Screen::kAboveOutstanding, 0},
        // The balance shown after three sales of 99.99 can be settled with what is shown.
        {"299.97", drift, "", 299.97},
    };
    for (const auto& c : cases) {
        const auto check = Screen::_checkPayment(QString::fromUtf8(c.typed), c.outstandingKobo);
        // The typed text is printed in quotes so that a failing blank row, such as the empty one
        // and the three spaces, can be told apart.
        EXPECT_EQ(check.error.toStdString(), c.error) << '"' << c.typed << '"';
        if (check.error.isEmpty()) {
            // Exact equality is meant: the caller must get the double of the typed text, so
            // "299.97" gives 299.97 and not the drifted sum of the three sales.
            EXPECT_EQ(check.amount, c.amount) << '"' << c.typed << '"';
        }
    }
}

// Adds one step for the common path, from opening the dialog to the end of the refresh. Tests that
// look at the dialog between those points call the screen's methods themselves.
class CreditDetailsTest : public CreditFixture {
protected:
    // The dialog opened and "Save Payment" pressed, then everything it started has finished.
    void pay(Screen& details, const QString& amount, const QString& note = {}) {
        // The dialog must be opened first, because savePayment does nothing while it is closed.
        details._recordPayment();
        // A failed ASSERT in a void helper leaves the helper only; the calling test goes on with
        // its own checks.
        ASSERT_TRUE(details.paymentDialogOpen());
        details.savePayment(amount, note);
        // The payment and the refresh after it run on the event loop, so checks on the store, the
        // card or the messages would come too early without this wait.
        ASSERT_TRUE(settled(details));
    }
};

// Seeds one account with a full and a sparse record of each kind, then checks the texts of the
// card and of every row after a single load.
TEST_F(CreditDetailsTest, ShowsTheAccountItsEntriesPaymentsAndAddress) {
    const auto a = putAccount("cust1", "Ada Obi", "0803", 500, 150);
    // The blanks around the address are deliberate; the line shown below must come out trimmed.
    putCustomerAddress("cust1", "  12 Marina Road, Lagos  ");
    // The older entry is stored first, so the newest-first order checked below cannot come from
    // the order of writing.
    putEntry("cust1", {.id = "s1", .invoiceNumber = "INV-2025-000001", .branchId = "b1",
                       .productName = "Rice", .quantity = 2, .unitPrice = 100, .totalAmount = 200,
                       .date = DateTime::parse("2025-03-01T09:00:00"),
                       .dueDate = DateTime::parse("2025-04-01T00:00:00")});
    // Leaves out the invoice number, product name and due date to reach the fallback texts
    // "Invoice: N/A", "Credit Sale" and "Due Date: Not set".
    putEntry("cust1", {.id = "s2", .branchId = "b1", .quantity = 3, .unitPrice = 100,
                       .totalAmount = 300, .date = DateTime::parse("2025-03-05T09:00:00")});
    putPayment("cust1", {.id = "p1", .creditAccountId = "cust1", .amount = 100,
                         .date = DateTime::parse("2025-03-02T10:00:00"), .note = "cash"});
    putPayment("cust1", {.id = "p2", .creditAccountId = "cust1", .amount = 50,
                         .date = DateTime::parse("2025-03-06T10:00:00")});
    auto details = openDetails(a);

    EXPECT_EQ(details->customerName(), "Ada Obi");
    EXPECT_EQ(details->customerPhone(), "0803");
    EXPECT_EQ(details->addressLine(), "Address: 12 Marina Road, Lagos");
    EXPECT_EQ(details->statusText(), "Active");
    EXPECT_EQ(details->totalCreditText(), "₦500.00");
    EXPECT_EQ(details->totalPaidText(), "₦150.00");
    // 500 credit less 150 paid leaves 350. The two seeded payments, 100 and 50, add up to the same
    // 150.
    EXPECT_EQ(details->outstandingText(), "₦350.00");
    EXPECT_TRUE(details->canRecordPayment());

    ASSERT_EQ(details->entriesStatus(), "loaded");
    EXPECT_EQ(details->entriesMessage(), "");
    const QVariantList entries = details->entryRows();
    // Stops the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap newest = entries[0].toMap();  // newest date first
    EXPECT_EQ(newest["title"], "Credit Sale");
    EXPECT_EQ(newest["quantityLine"], "3 × ₦100.00");
    EXPECT_EQ(newest["invoiceLine"], "Invoice: N/A");
    EXPECT_EQ(newest["creditDateLine"], "Credit Date: 05/03/2025");
    EXPECT_EQ(newest["dueDateLine"], "Due Date: Not set");
    EXPECT_EQ(newest["totalText"], "₦300.00");
    const QVariantMap older = entries[1].toMap();
    EXPECT_EQ(older["title"], "Rice");
    EXPECT_EQ(older["invoiceLine"], "Invoice: INV-2025-000001");
    EXPECT_EQ(older["dueDateLine"], "Due Date: 01/04/2025");

    const QVariantList payments = details->paymentRows();
    ASSERT_EQ(payments.size(), 2);
    // Payments are newest first as well: the 50 of 6 March stands before the 100 of 2 March,
    // although it was stored second.
    EXPECT_EQ(payments[0].toMap()["amountText"], "₦50.00");
    EXPECT_EQ(payments[0].toMap()["note"], "");
    EXPECT_EQ(payments[0].toMap()["dateText"], "06/03/2025");
    EXPECT_EQ(payments[1].toMap()["note"], "cash");
    // A load without trouble must not show a message.
    EXPECT_TRUE(shown.isEmpty());
}

// The entries and the payments load side by side; the screen says the records both left out,
// once per load.
TEST_F(CreditDetailsTest, SaysTheEntriesAndPaymentsThatCouldNotBeRead) {
    const auto a = putAccount("cust1", "Ada Obi", "0803", 500, 100);
    putEntry("cust1", {.id = "s1",
                       .branchId = "b1",
                       .quantity = 2,
                       .unitPrice = 100,
                       .totalAmount = 200,
                       .date = DateTime::parse("2025-03-01T09:00:00")});
    putEntry("cust1", {.id = "s2",
                       .branchId = "b1",
                       .quantity = 3,
                       .unitPrice = 100,
                       .totalAmount = 300,
                       .date = DateTime::parse("2025-03-05T09:00:00")});
    // Starts from a readable entry and changes one field to text, so the wrong type of "quantity"
    // is what makes the copy unreadable.
    cloud::Map badEntry = read(accountPath("cust1") + "/entries/s2");
    badEntry.set("quantity", cloud::Value("three"));
    put(accountPath("cust1") + "/entries/s3", badEntry);
    putPayment("cust1", {.id = "p1",
                         .creditAccountId = "cust1",
                         .amount = 100,
                         .date = DateTime::parse("2025-03-02T10:00:00")});
    cloud::Map badPayment = read(accountPath("cust1") + "/payments/p1");
    badPayment.set("amount", cloud::Value("a hundred"));
    put(accountPath("cust1") + "/payments/p2", badPayment);

    auto details = openDetails(a);
    EXPECT_EQ(details->entryRows().size(), 2);
    EXPECT_EQ(details->paymentRows().size(), 1);
    // One entry and one payment were left out, and both lists add to the same count: 1 + 1 = 2.
    // The readable rows stay listed.
    EXPECT_EQ(details->unreadableCount(), 2);
    EXPECT_EQ(details->unreadableNote(), "2 records could not be read.");

    // Loads the same data again. A count carried over from the first load would now be 4.
    details->refresh();
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(details->unreadableCount(), 2) << "a new load counts afresh";

    // Replaces the broken payment with a good copy. The broken entry is then the one record left
    // out, which also checks the singular wording.
    put(accountPath("cust1") + "/payments/p2", read(accountPath("cust1") + "/payments/p1"));
    details->refresh();
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(details->unreadableNote(), "1 record could not be read.");
    // Loading must leave an unreadable record as it was: after three loads the stored map still
    // equals the one put there.
    EXPECT_EQ(read(accountPath("cust1") + "/entries/s3"), badEntry) << "never written";
}

// Goes from empty lists to failed ones on the same screen, because the two cases need different
// texts.
TEST_F(CreditDetailsTest, EmptyAndFailedListsShowTheirCardsOnly) {
    const auto a = putAccount("cust1", "Ada Obi", "", 100, 0);
    auto details = openDetails(a);
    EXPECT_EQ(details->entriesMessage(), "No credit entries found.");
    EXPECT_EQ(details->paymentsMessage(), "No payments recorded yet.");
    EXPECT_EQ(details->addressLine(), "") << "no customer document";

    // The failures are set after the first load has finished; set earlier, they would be used up
    // by openDetails instead of the refresh. Each one hits a single call under its path.
    hooks().failNext("query", cloud::Exception("unavailable", "down"), 1, accountPath() + "/entries");
    hooks().failNext("query", cloud::Exception("unavailable", "down"), 1, accountPath() + "/payments");
    hooks().failNext("get", cloud::Exception("unavailable", "down"), 1, companyPath("customers"));
    // An address now exists, so the empty line below can come only from the failed read and not
    // from a missing document.
    putCustomerAddress("cust1", "Somewhere");
    details->refresh();
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(details->entriesMessage(), "Could not load credit entries.");
    EXPECT_EQ(details->paymentsMessage(), "Could not load payment history.");
    EXPECT_EQ(details->addressLine(), "") << "a failed address read leaves the line out";
    EXPECT_TRUE(details->canRecordPayment()) << "the rest stays usable";
    // Three reads fail but a single message appears; the two lists report their own failure in
    // their cards.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Could not refresh credit account: [unavailable] down");
}

TEST_F(CreditDetailsTest, APaidOrOverpaidAccountOffersNoPayment) {
    // Paid exactly, overpaid by 30, and a rounding case: 0.1 + 0.2 is slightly more than 0.3 as a
    // double, so a plain subtraction would leave a tiny debt and offer a payment of nothing.
    for (const auto& a : {putAccount("cust1", "Ada Obi", "", 100, 100),
                          putAccount("cust2", "Bola Ade", "", 100, 130),
                          putAccount("cust3", "Chidi Eze", "", 0.1 + 0.2, 0.3)}) {
        auto details = openDetails(a);
        EXPECT_EQ(details->statusText(), "Paid") << a.id();
        EXPECT_EQ(details->outstandingText(), "₦0.00") << a.id();
        EXPECT_FALSE(details->canRecordPayment()) << a.id();
        // The list is shared by all rounds of the loop, so the message of the round before has to
        // go.
        shown.clear();
        // Called although the screen offers no payment, to check that the method itself refuses
        // and does not depend on a hidden button.
        details->_recordPayment();
        EXPECT_FALSE(details->paymentDialogOpen());
        // Messages reach the list through the event loop, so it has to run before they are
        // compared.
        testsupport::drainEvents();
        EXPECT_EQ(shown, QStringList{"This credit account is already fully paid."}) << a.id();
    }
}

// A corrupted balance is neither "fully paid" nor payable.
TEST_F(CreditDetailsTest, AnUnusableBalanceOffersNoPayment) {
    // The account is handed straight to the screen and not stored, since the balance is taken from
    // the object given to it.
    auto details =
        openDetails(account("cust1", "Ada Obi", "", std::numeric_limits<double>::quiet_NaN(), 0));
    EXPECT_EQ(details->outstandingText(), "₦NaN");
    // NaN makes every ordered comparison false, so a test such as "balance <= 0" would not catch
    // it. The screen needs a separate check, and it shows the invalid balance message instead of
    // "fully paid".
    EXPECT_FALSE(details->canRecordPayment());
    details->_recordPayment();
    EXPECT_FALSE(details->paymentDialogOpen());
    testsupport::drainEvents();
    EXPECT_EQ(shown, QStringList{Screen::kInvalidBalance});
}

TEST_F(CreditDetailsTest, PaidInFull) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    details->_recordPayment();
    EXPECT_EQ(details->dialogOutstandingText(), "Outstanding: ₦100.00");
    // Blanks around the amount are ignored, and a note made of blanks is stored as an empty one.
    details->savePayment(" 100 ", "   ");
    // Checked before any waiting: an accepted amount closes the dialog at once, not when the store
    // has answered.
    EXPECT_FALSE(details->paymentDialogOpen());
    ASSERT_TRUE(settled(*details));

    EXPECT_EQ(shown, QStringList{"Credit payment recorded successfully."});
    const auto stored = await(service_->getCreditPayments("cust1"));
    ASSERT_EQ(stored.size(), 1u);
    // The whole record is compared, so a field filled wrongly shows up. The id is the clock's time
    // in microseconds, which can be predicted because the fixture holds the clock still; the
    // customer and branch come from the account.
    EXPECT_EQ(stored[0], CreditPayment(CreditPayment::Fields{
                             .id = std::to_string(saleClock().microsecondsSinceEpoch()),
                             .creditAccountId = "cust1",
                             .customerId = "cust1",
                             .customerName = "Ada Obi",
                             .branchId = "b1",
                             .amount = 100,
                             .date = saleClock(),
                             .note = "",
                         }));
    // The payment record and the account's total must both change; a record alone would leave the
    // debt standing.
    EXPECT_EQ(storedAccount().totalPaid(), 100);
    // The card follows the refreshed account.
    EXPECT_EQ(details->statusText(), "Paid");
    EXPECT_EQ(details->outstandingText(), "₦0.00");
    EXPECT_FALSE(details->canRecordPayment());
    ASSERT_EQ(details->paymentRows().size(), 1);
    EXPECT_EQ(details->paymentRows()[0].toMap()["note"], "") << "a blank note is stored empty";
}

// Two payments in a row, where the second must be checked against the balance left by the first
// and not the one the screen opened with.
TEST_F(CreditDetailsTest, PartialThenTheRestCheckedAgainstTheRefreshedBalance) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 500, 100));
    pay(*details, "150.25", " cash at the counter ");
    EXPECT_EQ(shown, QStringList{"Credit payment recorded successfully."});
    // 100 + 150.25 = 250.25 paid, which leaves 249.75 of 500. These values are exact in binary, so
    // comparing for equality is sound.
    EXPECT_EQ(storedAccount().totalPaid(), 250.25);
    EXPECT_EQ(details->outstandingText(), "₦249.75");
    EXPECT_EQ(details->statusText(), "Active");
    ASSERT_EQ(details->paymentRows().size(), 1);
    EXPECT_EQ(details->paymentRows()[0].toMap()["note"], "cash at the counter");

    shown.clear();
    // Payment ids come from the clock. Without moving it, the second payment would get the id of
    // the first and could not stand beside it as a second record.
    ostrel::ClockOverride later(DateTime::parse("2025-03-05T11:00:00"));
    details->_recordPayment();
    EXPECT_EQ(details->dialogOutstandingText(), "Outstanding: ₦249.75");
    // One kobo above the balance of 249.75, the smallest amount that has to be refused.
    details->savePayment("249.76", "");
    EXPECT_TRUE(details->paymentDialogOpen()) << "refused: the dialog stays open";
    EXPECT_EQ(details->paymentDialogError(), Screen::kAboveOutstanding);
    details->savePayment("249.75", "");
    ASSERT_TRUE(settled(*details));
    // No new opening was needed between the two tries: the refusal comes first, then the success
    // from the same dialog.
    EXPECT_EQ(shown, (QStringList{Screen::kAboveOutstanding, Screen::kRecorded}));
    EXPECT_EQ(paymentCount(), 2u);
    EXPECT_EQ(details->statusText(), "Paid");
    EXPECT_EQ(details->paymentRows().size(), 2);
}

TEST_F(CreditDetailsTest, RefusedAmountsKeepTheDialogOpenAndStoreNothing) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    details->_recordPayment();
    const QStringList refused = {"100.01", "nan", "inf", "-Infinity", "1e400", "0", "abc"};
    // The dialog stays open after each refusal, so one opening serves all seven tries. Their
    // messages must arrive in the same order as the tries.
    for (const auto& typed : refused)
        details->savePayment(typed, "note");
    EXPECT_TRUE(details->paymentDialogOpen());
    // Keeps the event loop running for a while, so that a write started by mistake would have time
    // to reach the store before the count below.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(shown, (QStringList{Screen::kAboveOutstanding, Screen::kInvalidAmount,
                                  Screen::kInvalidAmount, Screen::kInvalidAmount,
                                  Screen::kInvalidAmount, Screen::kInvalidAmount,
                                  Screen::kInvalidAmount}));
    EXPECT_EQ(paymentCount(), 0u);
    EXPECT_EQ(storedAccount().totalPaid(), 0);

    details->cancelPayment();
    EXPECT_FALSE(details->paymentDialogOpen());
    details->savePayment("50", "");  // the dialog is gone: nothing happens
    ASSERT_TRUE(settled(*details));
    EXPECT_EQ(paymentCount(), 0u);
}

TEST_F(CreditDetailsTest, AFailedPaymentIsShownAndNothingIsClaimed) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    // Fails at the commit, after the transaction's work is prepared. Neither the payment nor the
    // new total may remain in the store.
    hooks().failNext("transaction.commit", cloud::Exception("unavailable", "connection lost"));
    pay(*details, "40");
    EXPECT_EQ(shown, QStringList{"Payment failed: [unavailable] connection lost"});
    EXPECT_EQ(paymentCount(), 0u);
    EXPECT_EQ(storedAccount().totalPaid(), 0);
    EXPECT_EQ(details->outstandingText(), "₦100.00");

    // Another till took 70 meanwhile: the store refuses what the screen still allows.
    shown.clear();
    // Changes the store without telling the screen, which still shows 100 outstanding. The typed
    // 40 passes the screen's check, but the store has only 100 - 70 = 30 left and must refuse it
    // in its own check.
    putAccount("cust1", "Ada Obi", "0803", 100, 70);
    pay(*details, "40");
    EXPECT_EQ(shown, QStringList{"Payment failed: Exception: Payment cannot be greater than the "
                                 "outstanding balance."});
    EXPECT_EQ(paymentCount(), 0u);
    EXPECT_EQ(storedAccount().totalPaid(), 70);
}

TEST_F(CreditDetailsTest, AFailedRefreshAfterAPaymentIsShownFirst) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    // Hits the account query of the refresh that follows the payment. The payment itself goes
    // through, so 30 is stored.
    hooks().failNext("query", cloud::Exception("unavailable", "down"), 1,
                     companyPath("creditAccounts"));
    pay(*details, "30");
    // The success message comes after the refresh has ended, whether it worked or not, which is
    // why the refresh error stands first.
    EXPECT_EQ(shown, (QStringList{"Could not refresh credit account: [unavailable] down",
                                  "Credit payment recorded successfully."}));
    EXPECT_EQ(storedAccount().totalPaid(), 30);
    // The store holds 30 paid, yet the card still shows 100.00 because the account could not be
    // read again.
    EXPECT_EQ(details->outstandingText(), "₦100.00") << "the last known values stay";
}

TEST_F(CreditDetailsTest, RefreshTakesTheFreshAccountOrKeepsTheOldOne) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    putAccount("cust1", "Ada Obi", "0803", 250, 20);
    // Waits on the refresh itself, so the new account values can be checked straight away.
    await(details->_refresh());
    EXPECT_EQ(details->totalCreditText(), "₦250.00");
    EXPECT_EQ(details->outstandingText(), "₦230.00");

    // Gone from the scope list: the card stays, the lists and the address are read again.
    testsupport::await(db.doc(accountPath()).remove());
    putEntry("cust1", {.id = "s1", .branchId = "b1", .productName = "Rice", .quantity = 1,
                       .unitPrice = 5, .totalAmount = 5, .date = saleClock()});
    putCustomerAddress("cust1", "Ikeja");
    await(details->_refresh());
    ASSERT_TRUE(settled(*details));
    // The 250 comes from the refresh before the removal: a missing account must not blank the
    // card.
    EXPECT_EQ(details->totalCreditText(), "₦250.00");
    EXPECT_EQ(details->entryRows().size(), 1);
    EXPECT_EQ(details->addressLine(), "Address: Ikeja");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(CreditDetailsTest, ClosingDuringAPaymentStoresItAndShowsNothing) {
    auto details = openDetails(putAccount("cust1", "Ada Obi", "0803", 100, 0));
    // Holds the commit until it is released, which gives a fixed moment to close the screen with
    // the payment half done.
    auto commit = hooks().deferNext("transaction.commit");
    details->_recordPayment();
    details->savePayment("60", "");
    // Closing before the commit is reached would test a payment that may not have started.
    ASSERT_TRUE(testsupport::waitUntil([&] { return commit.reached(); }));
    details.reset();
    commit.release();
    // There is no screen left to wait on, so the store is polled until the payment arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] { return paymentCount() == 1; }));
    // Gives a late message time to show up, so the empty list below means something.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(storedAccount().totalPaid(), 60);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(CreditDetailsTest, ClosingWhileLoadingTouchesNothing) {
    // Must be set before the screen is built, because the first load starts with it.
    auto entries = hooks().deferNext("query", accountPath() + "/entries");
    // Built by hand, since openDetails waits for the lists and would run into its time limit while
    // the entries query is held.
    auto details = std::make_unique<Screen>(service_, putAccount("cust1", "Ada", "", 10, 0), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return entries.reached(); }));
    // The refresh is still running when the screen is destroyed, so it must end without using the
    // screen any more. Awaiting it after the release shows that it does finish.
    auto refreshing = details->_refresh();
    details.reset();
    entries.release();
    await(std::move(refreshing));
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace credittest
