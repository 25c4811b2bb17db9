/*
 * Checks the conversion between store maps and JSON text, and of whole records on top of it. Maps
 * must come back with the same key order and the same integer or real kind, and records are sent
 * through real text rather than an in-memory JSON tree. The remaining tests cover values that one
 * side cannot represent, which must raise JsonError with the path to the offending value instead
 * of being changed silently.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <models/business_expense.h>
#include <models/business_transaction.h>
#include <models/credit_account.h>
#include <models/credit_entry.h>
#include <models/credit_payment.h>
#include <models/customer.h>
#include <models/invoice.h>
#include <models/json_value.h>
#include <models/product.h>

#include "models_test_support.h"

namespace {

using cloud::Map;
using cloud::Timestamp;
using cloud::Value;
using Json = nlohmann::ordered_json;
using modelstest::expectThrow;
using ostrel::DateTime;
using ostrel::JsonError;

// Reals with whole values are written with a decimal point, which is the only thing in the text
// that lets 5.0 come back as a real and 5 as an integer. The two int64 limits fail if integers
// pass through a double, which is exact only up to 2^53.
TEST(JsonValueTest, TextKeepsKeyOrderAndNumberKinds) {
    const Map map{{"z", 5},
                  {"a", 5.0},
                  {"m", -0.0},
                  {"big", std::numeric_limits<int64_t>::max()},
                  {"small", std::numeric_limits<int64_t>::min()},
                  {"real", 0.1},
                  {"list", cloud::Array{1, 1.0, "x", nullptr, true}},
                  {"nested", Map{{"k2", 2.5}, {"k1", Map{}}}}};
    const std::string text = ostrel::toJsonText(map);
    EXPECT_EQ(text,
              R"({"z":5,"a":5.0,"m":-0.0,"big":9223372036854775807,"small":-9223372036854775808,)"
              R"("real":0.1,"list":[1,1.0,"x",null,true],"nested":{"k2":2.5,"k1":{}}})");
    const Map back = ostrel::mapFromJsonText(text);
    EXPECT_EQ(back, map);  // Map equality tells 5 from 5.0 and checks the key order
    EXPECT_TRUE(back.get("z").isInteger());
    EXPECT_TRUE(back.get("a").isDouble());
    // Negative zero compares equal to zero as a number, so the sign has to be checked on its own.
    EXPECT_TRUE(std::signbit(back.get("m").asDouble()));
    EXPECT_TRUE(back.get("list").asArray()[1].isDouble());
}

TEST(JsonValueTest, RecordsGoThroughJsonText) {
    // Dumps to text and parses again, so that key order and number kinds have to survive as
    // characters.
    const auto viaText = [](const auto& record) {
        using Record = std::decay_t<decltype(record)>;
        // decay_t above strips the const and reference of the deduced type; recordFromJson needs
        // the bare record type as its template argument.
        const std::string text = ostrel::recordToJson(record).dump();
        return ostrel::recordFromJson<Record>(Json::parse(text));
    };
    const ostrel::Product product({.id = "p",
                                   .name = "Soap",
                                   .description = "",
                                   .buyingPrice = 300.0,
                                   .sellingPrice = 450.0,
                                   .stockQuantity = 4,
                                   .lowStockLimit = 0,
                                   .createdAt = DateTime::parse("2025-03-05T14:07:09.120450Z"),
                                   .branchId = "b"});
    EXPECT_EQ(viaText(product), product);
    const std::string text = ostrel::recordToJson(product).dump();
    // Pins the text itself: prices keep .0 although they are whole, while the stock count has
    // none.
    EXPECT_NE(text.find(R"("buyingPrice":300.0,"sellingPrice":450.0,"stockQuantity":4,)"),
              std::string::npos)
        << text;

    // Fields left out of the designated initializer keep their defaults, so this also sends
    // default values through the text.
    const ostrel::Customer customer({.id = "c",
                                     .createdAt = DateTime::now(),
                                     .isDeleted = true,
                                     .deletedAt = DateTime::now(),
                                     .deletionReason = "moved"});
    EXPECT_EQ(viaText(customer), customer);
    const ostrel::BusinessTransaction sale(
        {.id = "s", .quantity = 2, .unitPrice = 5.0, .totalAmount = 10.0, .date = DateTime::now()});
    EXPECT_EQ(viaText(sale), sale);
    const ostrel::BusinessExpense expense({.id = "e", .amount = 1.0, .date = DateTime::now()});
    EXPECT_EQ(viaText(expense), expense);
    const ostrel::Invoice invoice(
        {.id = "s",
         .date = DateTime::now(),
         .items = {ostrel::InvoiceItem(
             {.productId = "p", .quantity = 2, .unitPrice = 5.0, .total = 10.0})},
         .totalAmount = 10.0});
    EXPECT_EQ(viaText(invoice), invoice);

    // Store timestamps travel as UTC text and read back to the same stored form.
    const DateTime due = DateTime::fromMicrosecondsSinceEpoch(1741183629120451);
    const ostrel::CreditEntry entry(
        {.id = "s", .quantity = 3, .unitPrice = 2.0, .date = DateTime::now(), .dueDate = due});
    const auto entryBack = viaText(entry);
    EXPECT_EQ(entryBack.toMap(), entry.toMap());
    // Compares instants, not DateTime values, because DateTime equality also includes the kind and
    // would fail on a Local and a Utc value of the same moment.
    EXPECT_EQ(entryBack.dueDate()->microsecondsSinceEpoch(), due.microsecondsSinceEpoch());
    // The final 451 microseconds show that the text keeps full precision rather than stopping at
    // milliseconds.
    EXPECT_EQ(ostrel::recordToJson(entry)["dueDate"], "2025-03-05T14:07:09.120451Z");
    const ostrel::CreditAccount account({.id = "c",
                                         .totalCredit = 5.0,
                                         .createdAt = DateTime::now(),
                                         .updatedAt = DateTime::now()});
    EXPECT_EQ(viaText(account).toMap(), account.toMap());
    const ostrel::CreditPayment payment({.id = "1", .amount = 5.0, .date = DateTime::now()});
    EXPECT_EQ(viaText(payment).toMap(), payment.toMap());
}

TEST(JsonValueTest, RefusesWhatJsonCannotHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value sits in the second element, so the expected path shows that list indexes count
    // from zero: items[1].unitPrice.
    const Map items{{"items", cloud::Array{Map{{"unitPrice", 1.0}}, Map{{"unitPrice", nan}}}}};
    // Paths join map keys with dots, so t inside m is reported as m.t. Both infinities share one
    // message without the sign, and the row with the doubled "at at" is simply a key named at.
    const struct {
        Map map;
        const char* message;
    } cases[] = {
        {items, "JSON cannot hold the real NaN at items[1].unitPrice"},
        {Map{{"a", inf}}, "JSON cannot hold the real infinity at a"},
        {Map{{"a", -inf}}, "JSON cannot hold the real infinity at a"},
        {Map{{"at", Timestamp{1}}}, "JSON cannot hold a timestamp at at"},
        {Map{{"m", Map{{"t", Value::serverTimestamp()}}}},
         "JSON cannot hold a write sentinel at m.t"},
        {Map{{"d", Value::deleteField()}}, "JSON cannot hold a write sentinel at d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The lambda may capture the loop variable by reference because expectThrow runs it before
        // returning.
        expectThrow<JsonError>([&] { ostrel::toJsonText(c.map); }, c.message);
    }
    // Unless asked, a timestamp is refused; asked, it is written as UTC text.
    EXPECT_EQ(ostrel::toJsonText(Map{{"at", Timestamp{1}}}, ostrel::JsonTimestamps::AsIsoText),
              R"({"at":"1970-01-01T00:00:00.000001Z"})");
    expectThrow<JsonError>(
        [] {
            // The byte 0xFF never occurs in UTF-8. The JSON library itself refuses it when
            // writing, and its error must arrive as JsonError with the library's text kept after
            // the prefix.
            ostrel::toJsonText(Map{{"s", std::string("\xff")}});
        },
        "Cannot write JSON: [json.exception.type_error.316] invalid UTF-8 byte "
        "at index 0: 0xFF");
}

TEST(JsonValueTest, RefusesJsonOutsideTheValueRange) {
    // The first number is 2^63, one above the largest int64, and the second is 2^64-1. Both fit an
    // unsigned 64-bit integer, so the parser accepts them and the range check has to come
    // afterwards. The last two rows are valid JSON whose top level is not an object.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"n":9223372036854775808})",
         "JSON integer 9223372036854775808 is outside the 64-bit range at n"},
        {R"({"n":[18446744073709551615]})",
         "JSON integer 18446744073709551615 is outside the 64-bit range at n[0]"},
        {R"([1])", "Expected a JSON object, found array"},
        {R"("x")", "Expected a JSON object, found string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectThrow<JsonError>([&] { ostrel::mapFromJsonText(c.text); }, c.message);
    }
    // 1e400 is correct JSON grammar but exceeds the largest double, about 1.8e308, so it is
    // refused along with the real syntax errors. Only the exception type is checked here.
    for (const char* malformed : {"", "{", R"({"a":1e400})", R"({"a":NaN})", R"({"a":1,})"}) {
        SCOPED_TRACE(malformed);
        EXPECT_THROW(ostrel::mapFromJsonText(malformed), JsonError);
    }
    // Both ends of the range are still accepted; the upper one is just one below the first refused
    // number above.
    EXPECT_EQ(ostrel::mapFromJsonText(R"({"n":9223372036854775807,"m":-9223372036854775808})"),
              (Map{{"n", std::numeric_limits<int64_t>::max()},
                   {"m", std::numeric_limits<int64_t>::min()}}));
    // A JSON value built in memory can hold what a text cannot.
    expectThrow<JsonError>([] { ostrel::valueFromJson(Json(std::nan(""))); },
                           "JSON real is not finite at the top level");
}

}  // namespace
