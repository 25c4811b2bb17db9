// The add form's validation, the restock quantity, the search text and the failures that mean a
// lost connection.
#include <gtest/gtest.h>

#include <cloud/exception.h>

#include "products/product_rules.h"
#include "services/service_error.h"

using namespace ostrel;
using namespace ostrel::products;

namespace {

// One row of the form table. `label` is printed when the row fails, since the test body is shared
// by all rows and its line alone would not tell which input broke.
struct FormCase {
    const char* label;
    ProductForm form;
    bool accepted;
};

// The accepted baseline: texts with outer blanks to trim, one whole and one fractional price,
// whole stock figures. Invalid rows start from it, so a refusal can come only from the field they
// change.
ProductForm valid() {
    return {" Rice ", " 50kg bag ", "20", "25.5", "10", "5"};
}
// Returns a changed copy of valid(). The plain function pointer accepts lambdas without captures,
// so a row cannot depend on outside state.
ProductForm with(void (*change)(ProductForm&)) {
    ProductForm f = valid();
    change(f);
    return f;
}

class FormValidation : public ::testing::TestWithParam<FormCase> {};

// Compares only whether a value came back; the parsed values are checked separately in
// TrimsTextsAndKeepsTheParsedValues.
TEST_P(FormValidation, AcceptsOnlyNamedFiniteNumericInput) {
    const FormCase& c = GetParam();
    EXPECT_EQ(parseForm(c.form).has_value(), c.accepted) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormValidation,
    ::testing::Values(
        FormCase{"valid", valid(), true},
        FormCase{"zero and negatives pass", with([](ProductForm& f) {
                     // Signs are not restricted by the form: a selling price of -3.5 and a stock
                     // of -2 are accepted, unlike in a restock, where 0 and -4 are refused.
                     f.buyingPrice = "0";
                     f.sellingPrice = "-3.5";
                     f.stockQuantity = "-2";
                     f.lowStockLimit = "0";
                 }),
                 true},
        FormCase{"exponent", with([](ProductForm& f) { f.sellingPrice = "1e3"; }), true},
        FormCase{"leading dot", with([](ProductForm& f) { f.buyingPrice = ".5"; }), true},
        FormCase{"blank name", with([](ProductForm& f) { f.name = "   "; }), false},
        FormCase{"empty price", with([](ProductForm& f) { f.buyingPrice = ""; }), false},
        FormCase{"word price", with([](ProductForm& f) { f.sellingPrice = "cheap"; }), false},
        FormCase{"nan price", with([](ProductForm& f) { f.sellingPrice = "nan"; }), false},
        FormCase{"NaN price", with([](ProductForm& f) { f.buyingPrice = "NaN"; }), false},
        FormCase{"inf price", with([](ProductForm& f) { f.sellingPrice = "inf"; }), false},
        FormCase{"Infinity price", with([](ProductForm& f) { f.buyingPrice = "-Infinity"; }),
                 false},
        FormCase{"overflowing price", with([](ProductForm& f) { f.sellingPrice = "1e999"; }),
                 false},
        FormCase{"hex price", with([](ProductForm& f) { f.sellingPrice = "0x10"; }), false},
        FormCase{"real stock", with([](ProductForm& f) { f.stockQuantity = "2.5"; }), false},
        FormCase{"nan stock", with([](ProductForm& f) { f.stockQuantity = "nan"; }), false},
        FormCase{"inf low-stock level", with([](ProductForm& f) { f.lowStockLimit = "inf"; }),
                 false},
        FormCase{"stock beyond 64 bits",
                 with([](ProductForm& f) { f.stockQuantity = "99999999999999999999"; }), false},
        FormCase{"double sign", with([](ProductForm& f) { f.stockQuantity = "+-5"; }), false}));

// A plain TEST, so it runs once, beside the parameterised suite, which is registered as
// Table/FormValidation.
TEST(FormValidation, TrimsTextsAndKeepsTheParsedValues) {
    const auto fields = parseForm(valid());
    // ASSERT stops the test here on a refusal, because dereferencing an empty optional below would
    // be undefined.
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->name, "Rice");
    EXPECT_EQ(fields->description, "50kg bag");
    EXPECT_DOUBLE_EQ(fields->buyingPrice, 20.0);
    EXPECT_DOUBLE_EQ(fields->sellingPrice, 25.5);
    EXPECT_EQ(fields->stockQuantity, 10);
    EXPECT_EQ(fields->lowStockLimit, 5);
}

TEST(RestockQuantity, OnlyWholeNumbersAboveZero) {
    // Blanks around the number and a leading plus are accepted: " 12 " gives 12 and "+3" gives 3.
    // Everything else gives nullopt, so a caller needs one check for both unreadable text and a
    // number below 1.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {{"5", 5},
                                                                    {" 12 ", 12},
                                                                    {"+3", 3},
                                                                    {"0", std::nullopt},
                                                                    {"-4", std::nullopt},
                                                                    {"ten", std::nullopt},
                                                                    {"2.5", std::nullopt},
                                                                    {"", std::nullopt},
                                                                    {"nan", std::nullopt},
                                                                    {"inf", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseRestockQuantity(QString::fromUtf8(text)), expected) << text;
}

TEST(LostConnection, OnlyUnavailableAndDeadlineExceeded) {
    // The first two rows differ from the next two only in the error code. The ServiceError row
    // carries the text "unavailable" but has another type, so the text alone must not count as a
    // lost connection. A null pointer must give false and not be rethrown.
    const std::pair<std::exception_ptr, bool> cases[] = {
        {std::make_exception_ptr(cloud::Exception("unavailable", "offline")), true},
        {std::make_exception_ptr(cloud::Exception("deadline-exceeded", "slow")), true},
        {std::make_exception_ptr(cloud::Exception("permission-denied", "no")), false},
        {std::make_exception_ptr(cloud::Exception("aborted", "retry")), false},
        {std::make_exception_ptr(ServiceError("unavailable")), false},
        {nullptr, false}};
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(isLostConnection(error), expected);
}

TEST(SearchText, WritesRealsWithADecimalAndTheCreationDate) {
    // The price is given as the whole number 25 so that the query "25.0" matches only if reals are
    // written with a decimal. Fields left out of the initialiser keep their defaults.
    const Product p(Product::Fields{.id = "p1",
                                    .name = "Big RICE",
                                    .sellingPrice = 25,
                                    .stockQuantity = 3,
                                    .createdAt = DateTime::parse("2024-06-01T08:00:00.000"),
                                    .branchId = "b1"});
    const std::vector<std::string> texts{searchText(p)};
    // "rice" against "Big RICE" shows that case is ignored, and "p1 big" combines the id with the
    // start of the name.
    for (const char* query : {"25.0", "rice", "2024", "b1", "p1 big"})
        EXPECT_EQ(matching(texts, normalisedQuery(QString::fromUtf8(query))).size(), 1u) << query;
    EXPECT_TRUE(matching(texts, normalisedQuery("2023")).empty());
    // A query of blanks filters nothing out, so the single text still matches.
    EXPECT_EQ(matching(texts, normalisedQuery("   ")).size(), 1u);
}

}  // namespace
