/*
 * Builds records from a few arguments, writes them under the company's paths through the models'
 * own toMap, and opens screens that read them back. A test seeds first, then calls openBook or
 * openDetails, which come back after the first load. Actions on a details screen finish later on
 * the event loop, so settled has to run before their results are checked. Messages from all
 * screens collect in one list until the test clears it.
 */
#pragma once

// The credit screens over a fresh embedded backend: an owner of one company, a fixed clock,
// seeded credit accounts, entries and payments, and the transient messages the screens show.

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include "credit/credit_account_details_screen.h"
#include "credit/credit_book_screen.h"
#include "message_recorder.h"
#include "models/credit_account.h"
#include "models/credit_entry.h"
#include "models/credit_payment.h"
#include "models/customer.h"
#include "support/await.h"
#include "transactions_fixture.h"
#include "ui/transient_messages.h"

namespace credittest {

class CreditFixture : public testsupport::TransactionsFixture {
protected:
    // Signs the owner in before the test body starts, so screens can be opened straight away.
    CreditFixture() : service_(std::make_shared<ostrel::DatabaseService>(db, auth)) {
        signInOwner();
    }
    // Creates a new user each time; the counter keeps the addresses apart when the same role and
    // branch are used twice in one test.
    void signInAs(const std::string& role, const std::string& branchId) {
        signOut();
        uid = signIn(role + branchId + std::to_string(++m_accounts) + "@example.com");
        setProfile({{"companyId", kCompany}, {"role", role}, {"branchId", branchId}});
    }

public:
    // Makes the object without storing it. The id also serves as the customer id, so
    // putCustomerAddress with the same id gives this account its address.
    static ostrel::CreditAccount account(const std::string& id, const std::string& name,
                                         const std::string& phone, double credit, double paid,
                                         const std::string& branch = "b1") {
        return ostrel::CreditAccount(ostrel::CreditAccount::Fields{
            .id = id,
            .customerId = id,
            .customerName = name,
            .customerPhone = phone,
            .branchId = branch,
            .totalCredit = credit,
            .totalPaid = paid,
            .createdAt = saleClock(),
            .updatedAt = saleClock(),
        });
    }

protected:
    // Hands the account back so that a test can seed it and open its screen in one expression.
    ostrel::CreditAccount putAccount(const ostrel::CreditAccount& a) {
        put(accountPath(a.id()), a.toMap());
        return a;
    }
    ostrel::CreditAccount putAccount(const std::string& id, const std::string& name,
                                     const std::string& phone, double credit, double paid,
                                     const std::string& branch = "b1") {
        return putAccount(account(id, name, phone, credit, paid, branch));
    }
    // The stored account as the screens would read it.
    ostrel::CreditAccount storedAccount(const std::string& id = "cust1") {
        return ostrel::CreditAccount::fromMap(read(accountPath(id)));
    }
    // The entry does not change the account's totals; the test has to seed totals that fit. The
    // same holds for putPayment.
    void putEntry(const std::string& accountId, ostrel::CreditEntry::Fields f) {
        put(accountPath(accountId) + "/entries/" + f.id, ostrel::CreditEntry(f).toMap());
    }
    void putPayment(const std::string& accountId, ostrel::CreditPayment::Fields f) {
        put(accountPath(accountId) + "/payments/" + f.id, ostrel::CreditPayment(f).toMap());
    }
    size_t paymentCount(const std::string& accountId = "cust1") {
        return count(accountPath(accountId) + "/payments");
    }
    void putCustomerAddress(const std::string& id, const std::string& address) {
        put(companyPath("customers/" + id),
            ostrel::Customer(
                ostrel::Customer::Fields{.id = id, .name = "Ada Obi", .address = address})
                .toMap());
    }

    // A book whose first load has finished.
    std::unique_ptr<ostrel::CreditBookScreen> openBook() {
        auto book = std::make_unique<ostrel::CreditBookScreen>(service_, true);
        // On a timeout the test is marked as failed but the book is still returned, because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(testsupport::waitUntil([&] { return book->status() != "loading"; }));
        return book;
    }
    // A details screen whose lists and address have loaded.
    std::unique_ptr<ostrel::CreditAccountDetailsScreen> openDetails(ostrel::CreditAccount a) {
        auto details =
            std::make_unique<ostrel::CreditAccountDetailsScreen>(service_, std::move(a), true);
        EXPECT_TRUE(settled(*details));
        return details;
    }
    // Waits until nothing of the screen runs any more and both lists have finished.
    bool settled(ostrel::CreditAccountDetailsScreen& details) {
        const bool done = testsupport::waitUntil([&] {
            return details.runningTasks() == 0 && details.entriesStatus() != "loading" &&
                   details.paymentsStatus() != "loading";
        });
        testsupport::drainEvents();  // the address read and the queued messages
        return done;
    }

    QStringList shown;

    // Keeps a reference to the list. Members are built in the order written and destroyed in
    // reverse, so the list exists for as long as the recorder does.
    testsupport::MessageRecorder recorder{shown};  // after `shown`
    std::shared_ptr<ostrel::DatabaseService> service_;

private:
    int m_accounts = 0;
};

}  // namespace credittest
