// Credit sales and replayed offline sales: stock, idempotence per sale, atomicity, and the
// documents they write.
#include <set>

#include "transactions_fixture.h"

#include "models/credit_account.h"
#include "models/credit_entry.h"
#include "models/invoice.h"

namespace {

using cloud::Map;
using cloud::Value;
using ostrel::BusinessTransaction;
using ostrel::ClockOverride;
using ostrel::DateTime;
using testsupport::await;
using testsupport::SaleKind;

// Behaviour both sale kinds share.
class SaleTest : public testsupport::TransactionsFixture,
                 public ::testing::WithParamInterface<SaleKind> {
protected:
    void SetUp() override { signInOwner(); }
    SaleKind kind() const { return GetParam(); }
    // The two kinds differ only in the wording of this error, so the shared tests ask here for the
    // text that fits.
    const char* partialMessage() const {
        return kind() == SaleKind::Credit ? "This credit sale was already partially recorded."
                                          : "This offline sale was already partially recorded.";
    }
};

TEST_P(SaleTest, WritesTheSaleTheInvoiceAndTheCounter) {
    putProduct("p1", 10);
    // The sale id is also the document key of both transaction copies and of the invoice, which is
    // how a replay of the same sale is recognised.
    auto s = sale("1741167000250", 3);
    EXPECT_EQ(await(submit(kind(), s)), "INV-2025-000001");

    EXPECT_EQ(stockOf(), 7);
    EXPECT_EQ(read(productPath()).get("name"), Value("Rice")) << "an update keeps the other fields";
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(1));
    EXPECT_EQ(read(userPath("transactions/1741167000250")), s.toMap());
    EXPECT_EQ(read(companyPath("transactions/1741167000250")), s.toMap());
    const Map invoice = read(userPath("invoices/1741167000250"));
    // The complete invoice is compared, so an extra or missing field fails. The date is stored as
    // ISO text with milliseconds, the total is 3 times 100, and only paymentStatus depends on the
    // kind of sale.
    const Map expected{
        {"id", "1741167000250"},
        {"invoiceNumber", "INV-2025-000001"},
        {"customerName", "Ada Obi"},
        {"customerPhone", kPhone},
        {"date", "2025-03-05T09:30:00.250"},
        {"items", cloud::Array{Map{{"productId", "p1"},
                                   {"productName", "Rice"},
                                   {"quantity", 3},
                                   {"unitPrice", 100.0},
                                   {"total", 300.0}}}},
        {"subtotal", 300.0},
        {"discount", 0.0},
        {"totalAmount", 300.0},
        {"paymentStatus", kind() == SaleKind::Credit ? "Credit" : "Unpaid"},
    };
    EXPECT_EQ(invoice, expected);
    EXPECT_EQ(exists(accountPath()), kind() == SaleKind::Credit)
        << "only a credit sale opens a credit account";
}

TEST_P(SaleTest, StockMustCoverTheQuantity) {
    struct Case {
        const char* name;
        Value stock;
        int64_t quantity;
        const char* error;  // nullptr: the sale goes through
        // Compared only for a sale that goes through. A refused row is checked against its
        // original stock value instead, which shows that 4.7 stays 4.7 and is not rewritten as 4.
        int64_t stockAfter;
    };
    const Case cases[] = {
        {"more than in stock", Value(3), 5, "Not enough stock available. Available: 3", 3},
        {"exactly what is in stock", Value(5), 5, nullptr, 0},
        {"real stock is truncated", Value(4.7), 5, "Not enough stock available. Available: 4", 0},
        {"nothing in stock", Value(0), 1, "Not enough stock available. Available: 0", 0},
        {"negative stock", Value(-2), 1, "Not enough stock available. Available: -2", -2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Map p = product("p1", 0).toMap();
        // The stock is set on the map so that a row can hold a real number. A stock of 4.7 counts
        // as 4, so a sale of 5 is refused.
        p.set("stockQuantity", c.stock);
        put(productPath(), p);
        // Every row gets a fresh sale id. With a reused id, a row could be taken for the replay of
        // an earlier sale and never reach the stock check.
        const std::string id = "sale" + std::to_string(++n);
        if (c.error) {
            EXPECT_SERVICE_ERROR(submit(kind(), sale(id, c.quantity)), c.error);
            EXPECT_EQ(read(productPath()).get("stockQuantity"), c.stock);
            expectNothingWrittenFor(id);
        } else {
            await(submit(kind(), sale(id, c.quantity)));
            EXPECT_EQ(stockOf(), c.stockAfter);
        }
        // Whatever the sale left behind is removed, so the next row can again check that nothing
        // was written.
        for (auto& [path, present] : saleFootprint(id)) {
            if (present)
                await(db.doc(path).remove());
        }
    }
}

TEST_P(SaleTest, TheSameSaleSubmittedTwiceIsRecordedOnce) {
    for (bool concurrent : {false, true}) {
        SCOPED_TRACE(concurrent ? "both at once" : "one after the other");
        putProduct("p1", 10);
        // The two rounds use different ids, because the second round would otherwise just replay
        // the sale of the first.
        const std::string id = concurrent ? "s-concurrent" : "s-sequential";
        std::string first, second;
        if (concurrent) {
            // Both submissions are started before either is awaited, so neither can count on
            // finding the other's finished sale.
            auto a = submit(kind(), sale(id, 4));
            auto b = submit(kind(), sale(id, 4));
            first = await(std::move(a));
            second = await(std::move(b));
        } else {
            first = await(submit(kind(), sale(id, 4)));
            second = await(submit(kind(), sale(id, 4)));
        }
        EXPECT_EQ(first, second);
        // Stock falls once, from 10 to 6. Recording the sale twice would leave 2.
        EXPECT_EQ(stockOf(), 6);
        if (kind() == SaleKind::Credit) {
            // One sale of 4 at 100 gives 400. The account is then removed so that the second round
            // starts from nothing and expects 400 again, not 800.
            EXPECT_EQ(read(accountPath()).get("totalCredit"), Value(400.0));
            await(db.doc(accountPath()).remove());
        }
    }
    // Four submissions were made for two sale ids, so the counter must stand at 2. A replay that
    // drew a number and dropped it would show up here.
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(2))
        << "one number per sale";
}

TEST_P(SaleTest, ARecordedSaleReturnsItsStoredNumberAndWritesNothing) {
    struct Case {
        const char* name;
        Map invoice;
        const char* expected;
    };
    const Case cases[] = {
        {"stored number", Map{{"invoiceNumber", "INV-2024-000017"}}, "INV-2024-000017"},
        {"number stored as an integer", Map{{"invoiceNumber", 17}}, "17"},
        {"invoice without a number", Map{{"id", "s1"}}, ""},
    };
    putProduct("p1", 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded state is built by hand from the user's transaction, which serves as the
        // marker, and an invoice. The company's copy is left out on purpose, and the checks below
        // show that a replay does not add it.
        put(userPath("transactions/s1"), sale("s1", 4).toMap());
        put(userPath("invoices/s1"), c.invoice);
        // The result is the stored number as text: the integer 17 comes back as "17", and an
        // invoice without a number gives an empty string rather than an error.
        EXPECT_EQ(await(submit(kind(), sale("s1", 4))), c.expected);
        EXPECT_EQ(stockOf(), 10);
        EXPECT_FALSE(exists(companyPath("settings/invoiceCounter")));
        EXPECT_FALSE(exists(companyPath("transactions/s1")));
        EXPECT_FALSE(exists(accountPath()));
        EXPECT_EQ(read(userPath("invoices/s1")), c.invoice);
    }
    // The marker is checked before the product: a recorded sale replays safely after the
    // product was deleted.
    await(db.doc(productPath()).remove());
    // The invoice of the last row, which has no number, is still stored, hence the empty result.
    // Looking up the product first would report it as missing instead.
    EXPECT_EQ(await(submit(kind(), sale("s1", 4))), "");
}

TEST_P(SaleTest, AMarkerWithoutInvoiceFailsEveryTime) {
    putProduct("p1", 10);
    const Map marker = sale("s1", 4).toMap();
    put(userPath("transactions/s1"), marker);
    // The second attempt shows that the first one changed nothing. Had it completed the invoice or
    // removed the marker, the retry would end differently.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_SERVICE_ERROR(submit(kind(), sale("s1", 4)), partialMessage());
    }
    EXPECT_EQ(stockOf(), 10);
    EXPECT_EQ(read(userPath("transactions/s1")), marker);
    EXPECT_FALSE(exists(userPath("invoices/s1")));
    EXPECT_FALSE(exists(companyPath("settings/invoiceCounter")));
}

TEST_P(SaleTest, AMissingProductIsReported) {
    // In this first half the product never existed. The second half creates and deletes it, and
    // both must give the same message.
    EXPECT_SERVICE_ERROR(submit(kind(), sale("s1", 1)), "Product could not be found.");
    expectNothingWrittenFor("s1");
    // A sale made offline whose product was deleted before the replay.
    putProduct("p1", 10);
    await(db.doc(productPath()).remove());
    EXPECT_SERVICE_ERROR(submit(kind(), sale("s1", 1)), "Product could not be found.");
    expectNothingWrittenFor("s1");
}

TEST_P(SaleTest, OlderProductDocumentsConvertAndMalformedOnesFail) {
    // No stored id and a numeric branch: the sale's product id and the branch's text stand in.
    Map legacy = product("p1", 5).toMap();
    legacy.erase("id");
    legacy.set("branchId", 12);
    put(productPath(), legacy);
    EXPECT_EQ(await(submit(kind(), sale("s1", 2))), "INV-2025-000001");
    EXPECT_EQ(stockOf(), 3);

    // Without a name the document cannot be converted. The sale then ends in a TypeError, not in
    // one of the service's own messages.
    Map broken = product("p1", 5).toMap();
    broken.erase("name");
    put(productPath(), broken);
    EXPECT_THROW(await(submit(kind(), sale("s2", 1))), ostrel::TypeError);
    // The counter still holds the 1 drawn by the first sale, so the failed sale used up no number.
    EXPECT_EQ(read(companyPath("settings/invoiceCounter")).get("lastNumber"), Value(1));
    EXPECT_FALSE(exists(userPath("transactions/s2")));
    EXPECT_FALSE(exists(userPath("invoices/s2")));
    EXPECT_EQ(read(productPath()), broken);
}

TEST_P(SaleTest, TwoConcurrentSalesOfTheLastUnitsNeverTakeStockBelowZero) {
    // Each sale asks for both units, so only one of them can succeed, and the stock must end at 0
    // rather than -2.
    putProduct("p1", 2);
    hooks().resetCounts();
    auto a = submit(kind(), sale("sa", 2));
    auto b = submit(kind(), sale("sb", 2));
    int succeeded = 0;
    std::vector<std::string> errors;
    // Which sale wins is left open. Either winner gets number 1, because the loser draws nothing,
    // so the loop only counts successes and collects errors.
    for (auto* task : {&a, &b}) {
        try {
            EXPECT_EQ(await(std::move(*task)), "INV-2025-000001");
            ++succeeded;
        } catch (const ostrel::ServiceError& e) {
            errors.push_back(e.message());
        }
    }
    EXPECT_EQ(succeeded, 1);
    // The message says 0 and not 2: the loser read the stock again on its second run instead of
    // trusting its first reading.
    EXPECT_EQ(errors, (std::vector<std::string>{"Not enough stock available. Available: 0"}));
    EXPECT_EQ(hooks().callCount("transaction.begin"), 3)
        << "both read the old stock; the loser ran again";
    EXPECT_EQ(stockOf(), 0);
    EXPECT_EQ(count(userPath("invoices")), 1u);
    EXPECT_EQ(count(companyPath("transactions")), 1u);
    if (kind() == SaleKind::Credit) {
        // Only the winner's 2 units at 100 may reach the account, with one entry to match. A write
        // left over from the losing attempt would raise either figure.
        EXPECT_EQ(read(accountPath()).get("totalCredit"), Value(200.0));
        EXPECT_EQ(count(accountPath() + "/entries"), 1u);
    }
}

TEST_P(SaleTest, AFailedCommitWritesNothing) {
    putProduct("p1", 10);
    // The failure is injected at the commit, when the sale has already passed its checks. Stock,
    // number and documents must all be dropped together.
    hooks().failNext("transaction.commit", cloud::Exception(cloud::codes::kUnavailable, "offline"));
    EXPECT_CLOUD_ERROR(submit(kind(), sale("s1", 3)), cloud::codes::kUnavailable);
    EXPECT_EQ(stockOf(), 10);
    expectNothingWrittenFor("s1");
    // Nothing half-done blocks the next attempt.
    EXPECT_EQ(await(submit(kind(), sale("s1", 3))), "INV-2025-000001");
    EXPECT_EQ(stockOf(), 7);
}

TEST_P(SaleTest, IdsThatAreNotOnePathSegmentAreRefusedBeforeReading) {
    putProduct("p1", 10);
    struct Case {
        const char* name;
        BusinessTransaction sale;
        const char* error;
    };
    // Only the customer id varies here; quantity, price and product keep valid values, so no other
    // check can be the one that fails.
    auto withCustomer = [](std::string customerId) {
        return sale("s1", 1, 100.0, "p1", std::move(customerId));
    };
    std::vector<Case> cases = {
        {"sale id with a slash", sale("s1/x", 1),
         "Invalid sale ID: the id \"s1/x\" contains \"/\"."},
        {"empty sale id", sale("", 1), "Invalid sale ID: an id must not be empty."},
        {"product id ..", sale("s1", 1, 100.0, ".."),
         "Invalid product ID: the id \"..\" is not allowed."},
        {"product id with a slash", sale("s1", 1, 100.0, "p1/../p2"),
         "Invalid product ID: the id \"p1/../p2\" contains \"/\"."},
    };
    // Only a credit sale uses the customer id as part of a document path, so only there is a bad
    // one refused. An offline sale accepts the same id at the end of this test.
    if (kind() == SaleKind::Credit) {
        cases.push_back({"customer id with a slash", withCustomer("c/2"),
                         "Invalid customer ID: the id \"c/2\" contains \"/\"."});
        cases.push_back({"empty customer id", withCustomer(""),
                         "Invalid customer ID: an id must not be empty."});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks().resetCounts();
        EXPECT_SERVICE_ERROR(submit(kind(), c.sale), c.error);
        // No transaction was begun, so the refusal comes from the ids alone and not from a failed
        // lookup.
        EXPECT_EQ(hooks().callCount("transaction.begin"), 0);
    }
    EXPECT_EQ(stockOf(), 10);
    EXPECT_FALSE(exists(companyPath("settings/invoiceCounter")));
    if (kind() == SaleKind::Offline) {
        // The customer id names no document of a replayed sale.
        EXPECT_EQ(await(submit(kind(), withCustomer("c/2"))), "INV-2025-000001");
    }
}

// Runs each shared test once per kind. The generated suffix has to be unique and made of letters,
// digits or underscores, since it becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(BothKinds, SaleTest,
                         ::testing::Values(SaleKind::Credit, SaleKind::Offline),
                         [](const auto& info) {
                             return std::string(testsupport::saleKindName(info.param));
                         });

// What only a credit sale does.
class CreditSaleTest : public testsupport::TransactionsFixture {
protected:
    void SetUp() override { signInOwner(); }
};

TEST_F(CreditSaleTest, AnEmptyProductDocumentCountsAsMissing) {
    // The document exists but has no fields. It is reported like a missing product, not as a
    // malformed one.
    put(productPath(), {});
    EXPECT_SERVICE_ERROR(service.saveCreditSale(kPhone, std::nullopt, sale("s1", 1)),
                         "Product could not be found.");
    expectNothingWrittenFor("s1");
}

TEST_F(CreditSaleTest, TheFirstSaleOpensTheAccountAndLaterSalesUpdateIt) {
    putProduct("p1", 10);
    const DateTime due = DateTime::parse("2025-04-05T00:00:00");
    auto first = sale("s1", 2);
    // The phone is an argument of the call and not part of the sale, so "0801" must appear in the
    // account below.
    EXPECT_EQ(await(service.saveCreditSale("0801", due, first)), "INV-2025-000001");

    const Map opened = read(accountPath());
    const Map expectedOpened{
        {"id", "cust1"},
        {"customerId", "cust1"},
        {"customerName", "Ada Obi"},
        {"customerPhone", "0801"},
        {"branchId", "b1"},
        {"totalCredit", 200.0},
        {"totalPaid", 0.0},
        {"createdAt", Value(saleClock().toTimestamp())},
        {"updatedAt", Value(saleClock().toTimestamp())},
    };
    EXPECT_EQ(opened, expectedOpened);
    const Map entry = read(accountPath() + "/entries/s1");
    // The entry is keyed by the sale id, so one sale can only ever have one entry. Its dates are
    // timestamps, unlike the text date of the invoice.
    const Map expectedEntry{
        {"id", "s1"},
        {"transactionId", "s1"},
        {"invoiceNumber", "INV-2025-000001"},
        {"customerId", "cust1"},
        {"customerName", "Ada Obi"},
        {"branchId", "b1"},
        {"productId", "p1"},
        {"productName", "Rice"},
        {"quantity", 2},
        {"unitPrice", 100.0},
        {"totalAmount", 200.0},
        {"date", Value(first.date().toTimestamp())},
        {"dueDate", Value(due.toTimestamp())},
    };
    EXPECT_EQ(entry, expectedEntry);

    // A repayment was made in between; the customer now buys under another name and branch.
    await(db.doc(accountPath()).update({{"totalPaid", 50}}));
    const DateTime later = DateTime::parse("2025-06-01T12:00:00.000125");
    // From here on the service's time is the later one, which separates updatedAt, expected to
    // move, from createdAt, expected to stay. The 125 microseconds would expose a time cut to
    // milliseconds.
    ClockOverride clockLater(later);
    auto second = BusinessTransaction(BusinessTransaction::Fields{
        .id = "s2",
        .customerId = "cust1",
        .customerName = "Ada O. Obi",
        .productId = "p1",
        .productName = "Rice",
        .quantity = 1,
        .unitPrice = 99.5,
        .totalAmount = 99.5,
        .date = later,
        .branchId = "b2",
    });
    EXPECT_EQ(await(service.saveCreditSale("0802", std::nullopt, second)), "INV-2025-000002");
    const Map updated = read(accountPath());
    // Name, phone and branch follow the latest sale, while the totals build up: 200 from the first
    // sale plus 99.5 makes 299.5.
    EXPECT_EQ(updated.get("customerName"), Value("Ada O. Obi"));
    EXPECT_EQ(updated.get("customerPhone"), Value("0802"));
    EXPECT_EQ(updated.get("branchId"), Value("b2"));
    EXPECT_EQ(updated.get("totalCredit"), Value(299.5));
    EXPECT_EQ(updated.get("totalPaid"), Value(50.0));
    EXPECT_EQ(updated.get("createdAt"), Value(saleClock().toTimestamp()));
    EXPECT_EQ(updated.get("updatedAt"), Value(later.toTimestamp()));
    // This sale was made without a due date, and the first sale's date must not carry over to it.
    EXPECT_EQ(read(accountPath() + "/entries/s2").get("dueDate"), Value());
    EXPECT_EQ(count(accountPath() + "/entries"), 2u);
}

TEST_F(CreditSaleTest, AnAccountDocumentWithoutFieldsCountsAsAbsent) {
    putProduct("p1", 10);
    // An account that exists but is empty has to be opened afresh. Treating it as an existing
    // account would leave totalPaid and createdAt unset.
    put(accountPath(), {});
    await(service.saveCreditSale(kPhone, std::nullopt, sale("s1", 1)));
    const Map account = read(accountPath());
    EXPECT_EQ(account.get("totalCredit"), Value(100.0));
    EXPECT_EQ(account.get("totalPaid"), Value(0.0));
    EXPECT_EQ(account.get("createdAt"), Value(saleClock().toTimestamp()));
}

TEST_F(CreditSaleTest, AMalformedAccountFailsTheSaleAndWritesNothing) {
    putProduct("p1", 10);
    // A total stored as text cannot be added to. The sale fails as a whole and leaves the text in
    // place, since overwriting it with a new total would lose what the customer owed.
    put(accountPath(), {{"totalCredit", "a lot"}});
    EXPECT_THROW(await(service.saveCreditSale(kPhone, std::nullopt, sale("s1", 1))),
                 ostrel::TypeError);
    EXPECT_EQ(stockOf(), 10);
    EXPECT_EQ(read(accountPath()), (Map{{"totalCredit", "a lot"}}));
    EXPECT_FALSE(exists(userPath("transactions/s1")));
}

}  // namespace
