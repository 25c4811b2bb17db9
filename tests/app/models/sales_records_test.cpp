/*
 * Checks how products, customers, sales and expenses are read from stored maps and written back.
 * Four builder functions supply a complete document for each, and most tests change one key with
 * with(), read the record and check the value, the written map or the exact error. Fields fall
 * into strict ones, which throw TypeError for a missing or wrong kind of value and FormatError for
 * unreadable date text, and lenient ones, which fall back to a default or a text form. Writing
 * restores the fixed key order and number kinds whatever was read.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <models/business_expense.h>
#include <models/business_transaction.h>
#include <models/customer.h>
#include <models/product.h>
#include <models/record_errors.h>

#include "models_test_support.h"

namespace {

using cloud::Map;
using cloud::Value;
using modelstest::expectThrow;
using modelstest::with;
using ostrel::DateTime;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The key order here is the order toMap() must write, because the tests compare whole maps and key
// lists against it. The kinds matter as well: prices are reals and counts are integers, so writing
// 300 for 300.0 would break the round trip.
Map productMap() {
    return Map{{"id", "1741183629120"}, {"name", "Rice 5kg"},
               {"description", ""},     {"buyingPrice", 300.0},
               {"sellingPrice", 450.5}, {"stockQuantity", 12},
               {"lowStockLimit", 5},    {"createdAt", "2025-03-05T14:07:09.120"},
               {"branchId", "branch-a"}};
}

// Carries all sixteen customer keys with the deletion fields filled in. It mixes a local createdAt
// with a deletedAt ending in Z, so a round trip must keep each date's kind.
Map customerMap() {
    return Map{{"id", "1741183629121"},
               {"name", "Ada"},
               {"phone", "08031234567"},
               {"email", "ada@example.com"},
               {"address", "12 Marina, Lagos"},
               {"createdAt", "2025-03-05T14:07:09.120450"},
               {"branchId", ""},
               {"isDeleted", true},
               {"deletedAt", "2025-03-06T08:00:00.000Z"},
               {"deletedByUserId", "uid-1"},
               {"deletedByName", "Owner"},
               {"deletedByEmail", "owner@example.com"},
               {"deletedByRole", "owner"},
               {"deletedByBranchId", "company-1"},
               {"deletedByBranchName", "Main Site"},
               {"deletionReason", "duplicate"}};
}

// The total agrees with 3 times 450.0. The date has a single microsecond, which is lost if dates
// are cut to milliseconds.
Map saleMap() {
    return Map{{"id", "1741183629122"},
               {"customerId", "1741183629121"},
               {"customerName", "Ada"},
               {"productId", "1741183629120"},
               {"productName", "Rice 5kg"},
               {"quantity", 3},
               {"unitPrice", 450.0},
               {"totalAmount", 1350.0},
               {"date", "2025-03-05T14:07:09.000001"},
               {"branchId", "branch-a"}};
}

// The date is midnight written with .000, the form DateTime writes; a bare date would read the
// same but not come back identical.
Map expenseMap() {
    return Map{{"id", "1741183629123"},   {"title", "Diesel"},
               {"category", "Utilities"}, {"amount", 2500.0},
               {"notes", "generator"},    {"date", "2025-03-05T00:00:00.000"},
               {"branchId", "company-1"}};
}

// A stored document read and written again comes back identical: same keys in the same order,
// same values of the same kinds (1 and 1.0 differ in Map equality).
TEST(SalesRecordsTest, DocumentsRoundTripExactly) {
    EXPECT_EQ(ostrel::Product::fromMap(productMap()).toMap(), productMap());
    EXPECT_EQ(ostrel::Customer::fromMap(customerMap()).toMap(), customerMap());
    EXPECT_EQ(ostrel::BusinessTransaction::fromMap(saleMap()).toMap(), saleMap());
    EXPECT_EQ(ostrel::BusinessExpense::fromMap(expenseMap()).toMap(), expenseMap());
}

TEST(SalesRecordsTest, RecordsRoundTripThroughTheirMaps) {
    // Starts from a record rather than a map, so a field that toMap() forgets shows up as a
    // difference after reading back.
    const ostrel::Product product(
        {.id = "p",
         .name = "Soap",
         .description = "bar",
         .buyingPrice = 2.0,
         .sellingPrice = 3.0,
         .stockQuantity = 7,
         .lowStockLimit = 0,
         .createdAt = DateTime::fromMicrosecondsSinceEpoch(1741183629120451),
         .branchId = ""});
    EXPECT_EQ(ostrel::Product::fromMap(product.toMap()), product);

    // Takes an editable copy of the fields, since the next steps need a customer that differs from
    // the stored sample.
    ostrel::Customer::Fields c = ostrel::Customer::fromMap(customerMap()).fields();
    // An empty deletion time is written as a none value under its key, and that must read back as
    // empty again.
    c.deletedAt.reset();
    c.isDeleted = false;
    const ostrel::Customer customer(c);
    EXPECT_EQ(ostrel::Customer::fromMap(customer.toMap()), customer);

    const auto sale = ostrel::BusinessTransaction::fromMap(saleMap());
    EXPECT_EQ(ostrel::BusinessTransaction::fromMap(sale.toMap()), sale);
    const auto expense = ostrel::BusinessExpense::fromMap(expenseMap());
    EXPECT_EQ(ostrel::BusinessExpense::fromMap(expense.toMap()), expense);
}

TEST(SalesRecordsTest, WritesKeysInTheirOrderWhateverTheStoredOrder) {
    // Builds the same content with its keys back to front, so a reader that relied on position, or
    // a writer that copied the stored order, would fail.
    auto reversed = [](const Map& m) {
        Map out;
        // The test happens before the decrement, so i runs from size-1 down to 0 and an empty map
        // skips the loop. Testing i >= 0 would never end with an unsigned index.
        for (size_t i = m.size(); i-- > 0;)
            out.set(m.keyAt(i), m.valueAt(i));
        return out;
    };
    // Only the keys are compared here; the values are covered by the exact round trip above.
    EXPECT_EQ(ostrel::Product::fromMap(reversed(productMap())).toMap().keys(), productMap().keys());
    EXPECT_EQ(ostrel::Customer::fromMap(reversed(customerMap())).toMap().keys(),
              customerMap().keys());
    EXPECT_EQ(ostrel::BusinessTransaction::fromMap(reversed(saleMap())).toMap().keys(),
              saleMap().keys());
    EXPECT_EQ(ostrel::BusinessExpense::fromMap(reversed(expenseMap())).toMap().keys(),
              expenseMap().keys());
}

TEST(SalesRecordsTest, NumbersKeepTheirFieldKind) {
    // Stores each number in the other kind: a real where a count belongs and an integer where a
    // price belongs. The field decides the kind, so 4.7 becomes 4 and 300 becomes 300.0.
    const Map stored = with(with(productMap(), "stockQuantity", 4.7), "buyingPrice", 300);
    const auto product = ostrel::Product::fromMap(stored);
    EXPECT_EQ(product.stockQuantity(), 4);
    EXPECT_EQ(product.buyingPrice(), 300.0);
    const Map written = product.toMap();
    // The stored 4.7 is not kept anywhere: reading and writing this document replaces it with the
    // integer 4.
    EXPECT_TRUE(written.get("stockQuantity").isInteger());
    EXPECT_EQ(written.get("stockQuantity"), Value(4));
    EXPECT_TRUE(written.get("buyingPrice").isDouble());
    EXPECT_EQ(written.get("buyingPrice"), Value(300.0));
    // An integral real is still written as a real.
    EXPECT_TRUE(ostrel::BusinessExpense::fromMap(with(expenseMap(), "amount", 7))
                    .toMap()
                    .get("amount")
                    .isDouble());
}

// One stored number with the integer it must give in a product field and in a sale field alike.
struct IntegerCase {
    const char* label;
    Value stored;
    std::optional<int64_t> expected;  // nothing: TypeError
};

// Integer fields accept any number and truncate toward zero; a number that has no int64
// value fails as a wrong type.
TEST(SalesRecordsTest, IntegerFieldsTruncateAndRefuseWhatIsNoInteger) {
    // The limits are not symmetric: -2^63 is a valid int64 but 2^63 is not. The largest double
    // below 2^63 is 2^63-1024, which is 0x7ffffffffffffc00. The int64 maximum is stored as an
    // integer and must not pass through a double, which would round it up to 2^63. Casting NaN or
    // an out-of-range real to int64 is undefined in C++, so the range has to be checked before the
    // cast.
    const IntegerCase cases[] = {
        {"3", Value(3), 3},
        {"3.0", Value(3.0), 3},
        {"3.5", Value(3.5), 3},
        {"-3.5", Value(-3.5), -3},
        {"-0.9", Value(-0.9), 0},
        {"int64 max", Value(std::numeric_limits<int64_t>::max()),
         std::numeric_limits<int64_t>::max()},
        {"-2^63 as real", Value(-0x1p63), std::numeric_limits<int64_t>::min()},
        {"largest real below 2^63", Value(0x1.fffffffffffffp62), int64_t{0x7ffffffffffffc00}},
        {"2^63 as real", Value(0x1p63), std::nullopt},
        {"1e30", Value(1e30), std::nullopt},
        {"-1e30", Value(-1e30), std::nullopt},
        {"NaN", Value(kNaN), std::nullopt},
        {"inf", Value(kInf), std::nullopt},
        {"-inf", Value(-kInf), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Map product = with(productMap(), "lowStockLimit", c.stored);
        const Map sale = with(saleMap(), "quantity", c.stored);
        // Both records must agree for every row, so the conversion rule is not particular to one
        // type.
        if (c.expected) {
            EXPECT_EQ(ostrel::Product::fromMap(product).lowStockLimit(), *c.expected);
            EXPECT_EQ(ostrel::BusinessTransaction::fromMap(sale).quantity(), *c.expected);
        } else {
            EXPECT_THROW(ostrel::Product::fromMap(product), ostrel::TypeError);
            EXPECT_THROW(ostrel::BusinessTransaction::fromMap(sale), ostrel::TypeError);
        }
    }
    // The three messages differ on purpose: a finite real that is too large gets the note about
    // the range, while NaN and the infinities are only named.
    expectThrow<ostrel::TypeError>(
        [] { ostrel::Product::fromMap(with(productMap(), "stockQuantity", kNaN)); },
        "Product.stockQuantity must be an integer, found real NaN");
    expectThrow<ostrel::TypeError>(
        [] { ostrel::BusinessTransaction::fromMap(with(saleMap(), "quantity", 1e30)); },
        "BusinessTransaction.quantity must be an integer, found real 1e+30 (outside the integer "
        "range)");
    expectThrow<ostrel::TypeError>(
        [] { ostrel::Product::fromMap(with(productMap(), "stockQuantity", -kInf)); },
        "Product.stockQuantity must be an integer, found real -Infinity");
}

// One failing conversion, kept as a callable so that it runs inside expectThrow and not while the
// table is being built.
struct StrictCase {
    const char* label;
    std::function<void()> convert;
    bool formatError;  // else TypeError
    const char* message;
};

TEST(SalesRecordsTest, StrictFieldsFailWithTheirError) {
    using ostrel::BusinessExpense;
    using ostrel::BusinessTransaction;
    using ostrel::Customer;
    using ostrel::Product;
    // Passing std::nullopt removes the key and gives "is missing", while Value() keeps the key
    // with a none value and gives "found none". For dates the kind is checked before the text: a
    // number or timestamp is a TypeError, and only text that does not parse is a FormatError. A
    // truth value in a count field fails as "must be a number", unlike NaN, which is a number but
    // fails as "must be an integer".
    const std::vector<StrictCase> cases = {
        {"product without description",
         [] { Product::fromMap(with(productMap(), "description", std::nullopt)); }, false,
         "Product.description is missing (expected text)"},
        {"product name none", [] { Product::fromMap(with(productMap(), "name", Value())); }, false,
         "Product.name must be text, found none"},
        {"product id number", [] { Product::fromMap(with(productMap(), "id", 17)); }, false,
         "Product.id must be text, found integer 17"},
        {"price as text", [] { Product::fromMap(with(productMap(), "buyingPrice", "300")); }, false,
         "Product.buyingPrice must be a number, found text \"300\""},
        {"price missing",
         [] { Product::fromMap(with(productMap(), "sellingPrice", std::nullopt)); }, false,
         "Product.sellingPrice is missing (expected a number)"},
        {"stock as truth value",
         [] { Product::fromMap(with(productMap(), "stockQuantity", true)); }, false,
         "Product.stockQuantity must be a number, found truth value true"},
        {"stock none", [] { Product::fromMap(with(productMap(), "stockQuantity", Value())); },
         false, "Product.stockQuantity must be a number, found none"},
        {"created not a date",
         [] { Product::fromMap(with(productMap(), "createdAt", "last Tuesday")); }, true,
         "Product.createdAt is not an ISO-8601 date-time: \"last Tuesday\""},
        {"created missing", [] { Product::fromMap(with(productMap(), "createdAt", std::nullopt)); },
         false, "Product.createdAt is missing (expected text)"},
        {"created as timestamp",
         [] { Product::fromMap(with(productMap(), "createdAt", cloud::Timestamp{0})); }, false,
         "Product.createdAt must be text, found timestamp 1970-01-01T00:00:00.000Z"},
        {"customer without phone",
         [] { Customer::fromMap(with(customerMap(), "phone", std::nullopt)); }, false,
         "Customer.phone is missing (expected text)"},
        {"customer created blank", [] { Customer::fromMap(with(customerMap(), "createdAt", " ")); },
         true, "Customer.createdAt is not an ISO-8601 date-time: \" \""},
        {"sale date impossible",
         [] { BusinessTransaction::fromMap(with(saleMap(), "date", "2025-02-30T10:00:00.000")); },
         true,
         "BusinessTransaction.date is not an ISO-8601 date-time: \"2025-02-30T10:00:00.000\""},
        {"sale product name list",
         [] { BusinessTransaction::fromMap(with(saleMap(), "productName", cloud::Array{})); },
         false, "BusinessTransaction.productName must be text, found list of 0"},
        {"sale total none",
         [] { BusinessTransaction::fromMap(with(saleMap(), "totalAmount", Value())); }, false,
         "BusinessTransaction.totalAmount must be a number, found none"},
        {"expense category missing",
         [] { BusinessExpense::fromMap(with(expenseMap(), "category", std::nullopt)); }, false,
         "BusinessExpense.category is missing (expected text)"},
        {"expense amount map",
         [] { BusinessExpense::fromMap(with(expenseMap(), "amount", Map{})); }, false,
         "BusinessExpense.amount must be a number, found map"},
        {"expense date number",
         [] { BusinessExpense::fromMap(with(expenseMap(), "date", 20250305)); }, false,
         "BusinessExpense.date must be text, found integer 20250305"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The exception type is a template argument and has to be fixed at compile time, so the
        // flag picks between two calls.
        if (c.formatError) {
            expectThrow<ostrel::FormatError>(c.convert, c.message);
        } else {
            expectThrow<ostrel::TypeError>(c.convert, c.message);
        }
    }
}

// One stored value with the text that a lenient field must make of it.
struct TextFormCase {
    std::optional<Value> stored;  // nothing: key missing
    const char* text;
};

// branchId, an expense's notes and the customer's deletion texts take any value as text.
TEST(SalesRecordsTest, LenientTextFieldsTakeTheTextFormOfAnyValue) {
    // A missing key and a none value both become empty text. Reals keep their decimal point, so
    // 12.0 and 12 stay distinct, and text inside a list carries no quotes. The timestamp of 1000
    // microseconds is one millisecond after the epoch, hence .001Z.
    const TextFormCase cases[] = {
        {std::nullopt, ""},
        {Value(), ""},
        {Value("b-1"), "b-1"},
        {Value(12), "12"},
        {Value(12.0), "12.0"},
        {Value(-0.5), "-0.5"},
        {Value(1e21), "1e+21"},
        {Value(true), "true"},
        {Value(cloud::Array{1, "a"}), "[1, a]"},
        {Value(Map{{"k", 2.5}}), "{k: 2.5}"},
        {Value(cloud::Timestamp{1000}), "1970-01-01T00:00:00.001Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ostrel::Product::fromMap(with(productMap(), "branchId", c.stored)).branchId(),
                  c.text);
        EXPECT_EQ(ostrel::BusinessExpense::fromMap(with(expenseMap(), "notes", c.stored)).notes(),
                  c.text);
        EXPECT_EQ(ostrel::Customer::fromMap(with(customerMap(), "deletionReason", c.stored))
                      .deletionReason(),
                  c.text);
    }
    // The exception to the rule: a write sentinel is an instruction to the store and not a value,
    // so even a lenient field refuses it.
    EXPECT_THROW(ostrel::Product::fromMap(with(productMap(), "branchId", Value::serverTimestamp())),
                 ostrel::TypeError);
}

TEST(SalesRecordsTest, CustomerDeletionFieldsReadLeniently) {
    // The two inputs are optional so that a row can leave the key out altogether, which is
    // different from storing a none value.
    struct Case {
        const char* label;
        std::optional<Value> isDeleted;
        std::optional<Value> deletedAt;
        bool expectDeleted;
        std::optional<std::string> expectDeletedAt;  // its ISO text
    };
    // Only the truth value true marks a customer as deleted; the text "true" and the number 1 do
    // not. deletedAt accepts only text that parses as it stands, and everything else, even a valid
    // store timestamp, reads as no date. None of these rows may throw, unlike the same faults in
    // the strict createdAt.
    const Case cases[] = {
        {"true and zoned text", Value(true), Value("2025-03-06T08:00:00.000Z"), true,
         "2025-03-06T08:00:00.000Z"},
        {"local text", Value(true), Value("2025-03-06T08:00:00.000001"), true,
         "2025-03-06T08:00:00.000001"},
        {"text true is not true", Value("true"), Value(), false, std::nullopt},
        {"1 is not true", Value(1), std::nullopt, false, std::nullopt},
        {"false", Value(false), std::nullopt, false, std::nullopt},
        {"blank text", std::nullopt, Value("   \t"), false, std::nullopt},
        {"empty text", std::nullopt, Value(""), false, std::nullopt},
        {"not a date", std::nullopt, Value("soon"), false, std::nullopt},
        {"padded date is not trimmed", std::nullopt, Value(" 2025-03-06T08:00:00.000"), false,
         std::nullopt},
        {"store timestamp", std::nullopt, Value(cloud::Timestamp{1741183629120450}), false,
         std::nullopt},
        {"number", std::nullopt, Value(1741183629120), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The sample already has both keys filled, so an empty optional has to remove its key;
        // otherwise the sample's own values would be read.
        const Map stored =
            with(with(customerMap(), "isDeleted", c.isDeleted), "deletedAt", c.deletedAt);
        const auto customer = ostrel::Customer::fromMap(stored);
        EXPECT_EQ(customer.isDeleted(), c.expectDeleted);
        // Stops the test on a mismatch, because the check below dereferences the customer's date
        // and would otherwise do so on an empty optional.
        ASSERT_EQ(customer.deletedAt().has_value(), c.expectDeletedAt.has_value());
        if (c.expectDeletedAt) {
            EXPECT_EQ(customer.deletedAt()->toIsoString(), *c.expectDeletedAt);
        }
    }
}

TEST(SalesRecordsTest, CustomerWithoutDeletionFieldsWritesAllSixteenKeys) {
    Map stored;
    // These six are the keys a customer cannot be read without; the other ten are left out and
    // must take their defaults.
    for (const char* key : {"id", "name", "phone", "email", "address", "createdAt"}) {
        // customerMap() builds a temporary map that lives until the end of this statement, so
        // set() finishes before the map is destroyed.
        stored.set(key, customerMap().get(key));
    }
    const auto customer = ostrel::Customer::fromMap(stored);
    EXPECT_FALSE(customer.isDeleted());
    EXPECT_FALSE(customer.deletedAt().has_value());
    EXPECT_EQ(customer.branchId(), "");
    for (const std::string& text :
         {customer.deletedByUserId(), customer.deletedByName(), customer.deletedByEmail(),
          customer.deletedByRole(), customer.deletedByBranchId(), customer.deletedByBranchName(),
          customer.deletionReason()}) {
        EXPECT_EQ(text, "");
    }
    const Map written = customer.toMap();
    // Writing adds the ten absent keys in their usual places, so a sparse document becomes a full
    // one after a single read and write.
    EXPECT_EQ(written.keys(), customerMap().keys());
    // The key is present with a none value instead of being left out, while the absent texts are
    // written as empty text.
    EXPECT_TRUE(written.get("deletedAt").isNull());
    EXPECT_EQ(written.get("isDeleted"), Value(false));
    EXPECT_EQ(written.get("deletedByName"), Value(""));
}

TEST(SalesRecordsTest, ZonedDatesAreWrittenBackWithTheirZ) {
    // The offset itself is not kept: 15:07:09.5 at +01:00 is stored as 14:07:09.500Z, the same
    // instant in other text.
    const auto product =
        ostrel::Product::fromMap(with(productMap(), "createdAt", "2025-03-05T15:07:09.5+01:00"));
    EXPECT_EQ(product.toMap().get("createdAt"), Value("2025-03-05T14:07:09.500Z"));
    const auto sale = ostrel::BusinessTransaction::fromMap(
        with(saleMap(), "date", "2025-03-05T14:07:09.120450Z"));
    EXPECT_EQ(sale.toMap().get("date"), Value("2025-03-05T14:07:09.120450Z"));
    // Equality includes the kind of the date, so this would fail if the Z were dropped and the
    // text read back as local time.
    EXPECT_EQ(ostrel::BusinessTransaction::fromMap(sale.toMap()), sale);
}

}  // namespace
