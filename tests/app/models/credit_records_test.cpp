/*
 * Checks how invoices and the credit records (accounts, entries and payments) are read from stored
 * maps and written back. Each case starts from a complete sample map, changes one or a few fields
 * with `with`, converts it with fromMap() and looks at the value, the map written back or the
 * exact error text. The invoice side is strict about the kind of its values, while the credit
 * records convert more and fall back to defaults. Tests whose default is the present moment hold
 * the clock still with a ClockOverride for as long as they run.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <models/credit_account.h>
#include <models/credit_entry.h>
#include <models/credit_payment.h>
#include <models/invoice.h>
#include <models/record_errors.h>

#include "models_test_support.h"

namespace {

using cloud::Map;
using cloud::Timestamp;
using cloud::Value;
using modelstest::expectThrow;
using modelstest::with;
using ostrel::DateTime;

// Has digits below the millisecond (.120450), so a conversion that cuts times to milliseconds
// would show up as a difference.
constexpr int64_t kSaleMicros = 1741183629120450;  // 2025-03-05T14:07:09.120450Z
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The total agrees with the line, 2 x 450 = 900. The quantity is stored as an integer and the
// amounts as reals, and the tests below depend on that difference.
Map itemMap() {
    return Map{{"productId", "p-1"},
               {"productName", "Rice 5kg"},
               {"quantity", 2},
               {"unitPrice", 450.0},
               {"total", 900.0}};
}

// The date is text without a zone, while the credit records hold timestamps. Besides serving as
// the base of the failing cases, its keys are the full set that toMap() has to write.
Map invoiceMap() {
    return Map{{"id", "1741183629122"},
               {"invoiceNumber", "INV-2025-000042"},
               {"customerName", "Ada"},
               {"customerPhone", ""},
               {"date", "2025-03-05T14:07:09.120"},
               {"items", cloud::Array{itemMap()}},
               {"subtotal", 900.0},
               {"discount", 0.0},
               {"totalAmount", 900.0},
               {"paymentStatus", "Credit"}};
}

// updatedAt is one microsecond after createdAt, so that swapping the two or losing precision
// breaks the round trip.
Map accountMap() {
    return Map{{"id", "c-1"},
               {"customerId", "c-1"},
               {"customerName", "Ada"},
               {"customerPhone", "0803"},
               {"branchId", "b-1"},
               {"totalCredit", 1350.0},
               {"totalPaid", 350.0},
               {"createdAt", Timestamp{kSaleMicros}},
               {"updatedAt", Timestamp{kSaleMicros + 1}}};
}

// 3 x 450 = 1350, which is also the account's totalCredit. The due date lies 30 days later, and
// the LL suffix makes the product 64-bit: 2592000000000 microseconds would not fit a 32-bit int.
Map entryMap() {
    return Map{{"id", "1741183629122"},
               {"transactionId", "1741183629122"},
               {"invoiceNumber", "INV-2025-000042"},
               {"customerId", "c-1"},
               {"customerName", "Ada"},
               {"branchId", "b-1"},
               {"productId", "p-1"},
               {"productName", "Rice 5kg"},
               {"quantity", 3},
               {"unitPrice", 450.0},
               {"totalAmount", 1350.0},
               {"date", Timestamp{kSaleMicros}},
               {"dueDate", Timestamp{kSaleMicros + 30LL * 86400 * 1000000}}};
}

Map paymentMap() {
    return Map{{"id", "1741183629999999"},
               {"creditAccountId", "c-1"},
               {"customerId", "c-1"},
               {"customerName", "Ada"},
               {"branchId", "b-1"},
               {"amount", 350.0},
               {"date", Timestamp{kSaleMicros}},
               {"note", "cash"}};
}

// Compares maps, so a key that is dropped, added or renamed fails as well as a changed value.
TEST(CreditRecordsTest, DocumentsRoundTripExactly) {
    EXPECT_EQ(ostrel::Invoice::fromMap(invoiceMap()).toMap(), invoiceMap());
    EXPECT_EQ(ostrel::InvoiceItem::fromMap(itemMap()).toMap(), itemMap());
    EXPECT_EQ(ostrel::CreditAccount::fromMap(accountMap()).toMap(), accountMap());
    EXPECT_EQ(ostrel::CreditEntry::fromMap(entryMap()).toMap(), entryMap());
    // An entry without a due date writes the key with none in it instead of leaving it out.
    EXPECT_EQ(ostrel::CreditEntry::fromMap(with(entryMap(), "dueDate", Value())).toMap(),
              with(entryMap(), "dueDate", Value()));
    EXPECT_EQ(ostrel::CreditPayment::fromMap(paymentMap()).toMap(), paymentMap());
}

// Compares the objects, where the test before compares the maps.
TEST(CreditRecordsTest, RecordsRoundTripThroughTheirMaps) {
    const auto invoice = ostrel::Invoice::fromMap(invoiceMap());
    EXPECT_EQ(ostrel::Invoice::fromMap(invoice.toMap()), invoice);
    // The credit records hold local times; through a store timestamp they stay equal.
    const ostrel::CreditAccount account({.id = "c-2",
                                         .customerId = "c-2",
                                         .totalCredit = 10.5,
                                         .createdAt = DateTime::now(),
                                         .updatedAt = DateTime::now()});
    EXPECT_EQ(ostrel::CreditAccount::fromMap(account.toMap()), account);
    const auto entry = ostrel::CreditEntry::fromMap(entryMap());
    EXPECT_EQ(entry.date(), DateTime::fromMicrosecondsSinceEpoch(kSaleMicros));
    EXPECT_EQ(ostrel::CreditEntry::fromMap(entry.toMap()), entry);
    const auto payment = ostrel::CreditPayment::fromMap(paymentMap());
    EXPECT_EQ(ostrel::CreditPayment::fromMap(payment.toMap()), payment);
}

// Only date and items are required. The other fields checked here have a default, both when the
// key is missing and when it holds none.
TEST(CreditRecordsTest, InvoiceDefaultsAndFailures) {
    const auto bare = ostrel::Invoice::fromMap(
        Map{{"date", "2025-03-05T14:07:09.120"}, {"items", cloud::Array{}}});
    EXPECT_EQ(bare.id(), "");
    EXPECT_EQ(bare.invoiceNumber(), "");
    EXPECT_EQ(bare.paymentStatus(), "Unpaid");
    EXPECT_EQ(bare.discount(), 0.0);
    EXPECT_TRUE(bare.items().empty());
    // Defaulted fields are written too, so a sparse document comes back with the full set of keys.
    EXPECT_EQ(bare.toMap().keys(), invoiceMap().keys());

    const auto nulls = ostrel::Invoice::fromMap(
        with(with(with(invoiceMap(), "paymentStatus", Value()), "customerPhone", Value()),
             "subtotal", Value()));
    EXPECT_EQ(nulls.paymentStatus(), "Unpaid");
    EXPECT_EQ(nulls.customerPhone(), "");
    EXPECT_EQ(nulls.subtotal(), 0.0);

    // A whole number is accepted for an amount and becomes a real, so 900 is written back as
    // 900.0.
    const auto integral = ostrel::Invoice::fromMap(with(invoiceMap(), "totalAmount", 900));
    EXPECT_TRUE(integral.toMap().get("totalAmount").isDouble());

    // std::nullopt takes the field out of the map, while Value() keeps the key and stores none;
    // the two give different messages for items. formatError picks the expected type: FormatError
    // for text that cannot be read as a date, TypeError for a value that is missing or of the
    // wrong kind.
    const struct {
        const char* label;
        const char* field;
        std::optional<Value> value;
        bool formatError;
        const char* message;
    } cases[] = {
        {"no items", "items", std::nullopt, false, "Invoice.items is missing (expected a list)"},
        {"items none", "items", Value(), false, "Invoice.items must be a list, found none"},
        {"items a map", "items", Value(Map{}), false, "Invoice.items must be a list, found map"},
        {"item not a map", "items", Value(cloud::Array{itemMap(), 1}), false,
         "Invoice.items[1] must be a map, found integer 1"},
        {"item quantity real", "items", Value(cloud::Array{with(itemMap(), "quantity", 2.0)}),
         false, "InvoiceItem.quantity must be an integer, found real 2.0"},
        {"no date", "date", std::nullopt, false, "Invoice.date is missing (expected text)"},
        {"bad date", "date", Value("05/03/2025"), true,
         "Invoice.date is not an ISO-8601 date-time: \"05/03/2025\""},
        {"date timestamp", "date", Value(Timestamp{0}), false,
         "Invoice.date must be text, found timestamp 1970-01-01T00:00:00.000Z"},
        {"number text", "invoiceNumber", Value(42), false,
         "Invoice.invoiceNumber must be text, found integer 42"},
        {"discount text", "discount", Value("0"), false,
         "Invoice.discount must be a number, found text \"0\""},
        {"status truth value", "paymentStatus", Value(false), false,
         "Invoice.paymentStatus must be text, found truth value false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Map stored = with(invoiceMap(), c.field, c.value);
        // Wrapped in a lambda so that the conversion runs inside expectThrow, where the exception
        // is caught.
        auto convert = [&] { ostrel::Invoice::fromMap(stored); };
        if (c.formatError) {
            expectThrow<ostrel::FormatError>(convert, c.message);
        } else {
            expectThrow<ostrel::TypeError>(convert, c.message);
        }
    }
}

// An invoice item takes no real number as its quantity, not even the whole 2.0, whereas a
// CreditEntry cuts 3.9 to 3. A missing quantity or a stored none reads as 0; an empty `expected`
// stands for a TypeError.
TEST(CreditRecordsTest, InvoiceItemQuantityMustBeStoredAsAnInteger) {
    const struct {
        const char* label;
        std::optional<Value> stored;
        std::optional<int64_t> expected;
    } cases[] = {
        {"2", Value(2), 2},
        {"missing", std::nullopt, 0},
        {"none", Value(), 0},
        {"2.0", Value(2.0), std::nullopt},
        {"2.5", Value(2.5), std::nullopt},
        {"NaN", Value(kNaN), std::nullopt},
        {"text", Value("2"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Map stored = with(itemMap(), "quantity", c.stored);
        if (c.expected) {
            EXPECT_EQ(ostrel::InvoiceItem::fromMap(stored).quantity(), *c.expected);
        } else {
            EXPECT_THROW(ostrel::InvoiceItem::fromMap(stored), ostrel::TypeError);
        }
    }
    // Amounts are looser than the quantity: the integer 500 is read as 500.0 and stays a real when
    // written.
    const auto item = ostrel::InvoiceItem::fromMap(with(itemMap(), "unitPrice", 500));
    EXPECT_EQ(item.unitPrice(), 500.0);
    EXPECT_TRUE(item.toMap().get("unitPrice").isDouble());
    // Unlike an invoice, an item has no required field.
    const auto empty = ostrel::InvoiceItem::fromMap(Map{});
    EXPECT_EQ(empty.toMap(), (Map{{"productId", ""},
                                  {"productName", ""},
                                  {"quantity", 0},
                                  {"unitPrice", 0.0},
                                  {"total", 0.0}}));
    expectThrow<ostrel::TypeError>(
        [] { ostrel::InvoiceItem::fromMap(with(itemMap(), "productName", 7)); },
        "InvoiceItem.productName must be text, found integer 7");
}

// Not one field is required in the credit records. Amounts and the entry's quantity become 0,
// texts become empty and the required dates take the present moment.
TEST(CreditRecordsTest, CreditRecordsReadEmptyMapsWithDefaults) {
    const DateTime fixed = DateTime::fromMicrosecondsSinceEpoch(kSaleMicros + 77);
    // Without it the dates would be read from the running clock and could not be compared exactly.
    ostrel::ClockOverride clock(fixed);

    const auto account = ostrel::CreditAccount::fromMap(Map{});
    EXPECT_EQ(account.id(), "");
    EXPECT_EQ(account.totalCredit(), 0.0);
    EXPECT_EQ(account.totalPaid(), 0.0);
    EXPECT_EQ(account.createdAt(), fixed);
    EXPECT_EQ(account.updatedAt(), fixed);
    EXPECT_EQ(account.toMap().keys(), accountMap().keys());
    // The 77 extra microseconds survive the way back into a timestamp.
    EXPECT_EQ(account.toMap().get("createdAt"), Value(Timestamp{kSaleMicros + 77}));

    const auto entry = ostrel::CreditEntry::fromMap(Map{});
    EXPECT_EQ(entry.quantity(), 0);
    EXPECT_EQ(entry.date(), fixed);
    EXPECT_FALSE(entry.dueDate().has_value());
    EXPECT_EQ(entry.toMap().keys(), entryMap().keys());
    EXPECT_TRUE(entry.toMap().get("dueDate").isNull());
    EXPECT_TRUE(entry.toMap().get("quantity").isInteger());

    const auto payment = ostrel::CreditPayment::fromMap(Map{});
    EXPECT_EQ(payment.note(), "");
    EXPECT_EQ(payment.amount(), 0.0);
    EXPECT_EQ(payment.date(), fixed);
    EXPECT_EQ(payment.toMap().keys(), paymentMap().keys());
}

// A number is turned into text for the phone, but text is not turned into a number for an amount,
// not even "100".
TEST(CreditRecordsTest, CreditFieldsReadLeniently) {
    const auto account = ostrel::CreditAccount::fromMap(
        with(with(with(accountMap(), "customerPhone", 8031234567), "totalPaid", std::nullopt),
             "totalCredit", 1350));
    EXPECT_EQ(account.customerPhone(), "8031234567");
    EXPECT_EQ(account.totalPaid(), 0.0);
    EXPECT_TRUE(account.toMap().get("totalCredit").isDouble());
    EXPECT_EQ(ostrel::CreditAccount::fromMap(with(accountMap(), "totalPaid", Value())).totalPaid(),
              0.0);

    // Text in the quantity fails as not being a number, before it is asked whether the number is
    // whole. NaN and 1e30 are numbers but have no integer value in range, so they get the second
    // message.
    const struct {
        const char* label;
        std::function<void()> convert;
        const char* message;
    } failures[] = {
        {"account total text",
         [] { ostrel::CreditAccount::fromMap(with(accountMap(), "totalCredit", "100")); },
         "CreditAccount.totalCredit must be a number, found text \"100\""},
        {"payment amount truth value",
         [] { ostrel::CreditPayment::fromMap(with(paymentMap(), "amount", true)); },
         "CreditPayment.amount must be a number, found truth value true"},
        {"entry quantity NaN",
         [] { ostrel::CreditEntry::fromMap(with(entryMap(), "quantity", kNaN)); },
         "CreditEntry.quantity must be an integer, found real NaN"},
        {"entry quantity 1e30",
         [] { ostrel::CreditEntry::fromMap(with(entryMap(), "quantity", 1e30)); },
         "CreditEntry.quantity must be an integer, found real 1e+30 (outside the integer range)"},
        {"entry quantity text",
         [] { ostrel::CreditEntry::fromMap(with(entryMap(), "quantity", "3")); },
         "CreditEntry.quantity must be a number, found text \"3\""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.label);
        expectThrow<ostrel::TypeError>(f.convert, f.message);
    }
    // The fraction is cut off, not rounded: 3.9 gives 3 where rounding would give 4.
    EXPECT_EQ(ostrel::CreditEntry::fromMap(with(entryMap(), "quantity", 3.9)).quantity(), 3);
    EXPECT_EQ(ostrel::CreditEntry::fromMap(with(entryMap(), "quantity", Value())).quantity(), 0);
}

// One rule for the four required dates: a timestamp or readable date text is used, and anything
// else the table lists gives the present moment without an error. An invoice's date, by contrast,
// throws.
TEST(CreditRecordsTest, RequiredDatesFallBackToNow) {
    // About two minutes after the epoch (123.456789 s), so a fallback cannot be mistaken for the
    // sample's own date in 2025.
    const DateTime fixed = DateTime::fromMicrosecondsSinceEpoch(123456789);
    ostrel::ClockOverride clock(fixed);
    const struct {
        const char* label;
        std::optional<Value> stored;
        DateTime expected;
    } cases[] = {
        {"timestamp", Value(Timestamp{kSaleMicros}),
         DateTime::fromMicrosecondsSinceEpoch(kSaleMicros)},
        {"zoned text", Value("2025-03-05T14:07:09.120450Z"),
         DateTime::parse("2025-03-05T14:07:09.120450Z")},
        {"local text", Value("2025-03-05T14:07:09.120"),
         DateTime::parse("2025-03-05T14:07:09.120")},
        {"missing", std::nullopt, fixed},
        {"none", Value(), fixed},
        {"unparsable text", Value("yesterday"), fixed},
        {"number", Value(kSaleMicros), fixed},
        {"map", Value(Map{{"seconds", 1}}), fixed},
    };
    // Each stored value is tried on every one of the four fields, so that no record type can drift
    // away from the rule.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ostrel::CreditEntry::fromMap(with(entryMap(), "date", c.stored)).date(),
                  c.expected);
        EXPECT_EQ(ostrel::CreditPayment::fromMap(with(paymentMap(), "date", c.stored)).date(),
                  c.expected);
        EXPECT_EQ(
            ostrel::CreditAccount::fromMap(with(accountMap(), "createdAt", c.stored)).createdAt(),
            c.expected);
        EXPECT_EQ(
            ostrel::CreditAccount::fromMap(with(accountMap(), "updatedAt", c.stored)).updatedAt(),
            c.expected);
    }
}

// The values that give the present moment for a required date give no date here, and blank or
// unreadable text is no error. That is why this test needs no fixed clock.
TEST(CreditRecordsTest, DueDateIsOptional) {
    const struct {
        const char* label;
        std::optional<Value> stored;
        std::optional<DateTime> expected;
    } cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"none", Value(), std::nullopt},
        {"blank text", Value("  "), std::nullopt},
        {"empty text", Value(""), std::nullopt},
        {"unparsable text", Value("next week"), std::nullopt},
        {"number", Value(5), std::nullopt},
        {"timestamp", Value(Timestamp{kSaleMicros}),
         DateTime::fromMicrosecondsSinceEpoch(kSaleMicros)},
        {"text", Value("2025-04-05T00:00:00.000"), DateTime::parse("2025-04-05T00:00:00.000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ostrel::CreditEntry::fromMap(with(entryMap(), "dueDate", c.stored)).dueDate(),
                  c.expected);
    }
}

// An account counts as paid once less than one kobo (0.01) is left. 100 against 99.99 leaves a
// whole kobo and stays open, while 0.1 + 0.2 against 0.3 leaves about 5.6e-17 and is paid. Paying
// 150 on 100 leaves 0, not -50.
TEST(CreditRecordsTest, AccountIsPaidWhenNothingIsOutstanding) {
    const struct {
        double credit, paid;
        bool paidOff;
        double outstanding;
    } cases[] = {
        {100, 100, true, 0}, {100, 150, true, 0},  {100, 99.99, false, 100 - 99.99},
        {0, 0, true, 0},     {100, 0, false, 100},
        // Paid with the amount shown: the remainder of the real sums is below one kobo.
        {0.1 + 0.2, 0.3, true, 0.1 + 0.2 - 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.credit) + " / " + std::to_string(c.paid));
        const ostrel::CreditAccount account({.totalCredit = c.credit, .totalPaid = c.paid});
        EXPECT_EQ(account.isPaid(), c.paidOff);
        // The balance keeps the tiny remainder as it is, even for an account that counts as paid;
        // only isPaid() applies the tolerance.
        EXPECT_DOUBLE_EQ(account.outstandingBalance(), c.outstanding);
    }
    // A total that is not a number must not pass as settled: isPaid() is false and the balance
    // stays NaN instead of turning into 0.
    const ostrel::CreditAccount unknown({.totalCredit = kNaN, .totalPaid = 0});
    EXPECT_FALSE(unknown.isPaid());
    EXPECT_TRUE(std::isnan(unknown.outstandingBalance()));
}

}  // namespace
