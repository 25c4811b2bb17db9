// The presentation rules: action labels, dates, the detail rows and the restore button, and
// records of unexpected shape.
#include <limits>

#include <gtest/gtest.h>

#include "activitylog_fixture.h"

using ostrel::ActivityLogScreen;

namespace {

struct LabelCase {
    const char* name;
    // A store value rather than a string, so that null, numbers and booleans can be passed as a
    // record might hold them.
    cloud::Value action;
    const char* label;
};

// The presentation functions are static and work on plain values, so these tests need no backend,
// sign-in or screen.
class DisplayActionTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DisplayActionTest, Labels) {
    EXPECT_EQ(ActivityLogScreen::_displayAction(GetParam().action), QString(GetParam().label));
}

// Underscores become spaces, the first letter of each word is raised and the ends are trimmed.
// "_stock_count_" turns into " stock count " and then "Stock Count", while the double underscore
// keeps both its spaces. Other letters stay as they are, so IMPORT remains in capitals. Only null
// gives the fallback "Activity"; an empty or blank action gives an empty label.
INSTANTIATE_TEST_SUITE_P(
    Actions, DisplayActionTest,
    ::testing::Values(LabelCase{"deleted", "customer_deleted", "Customer Deleted"},
                      LabelCase{"restored", "customer_restored", "Customer Restored"},
                      LabelCase{"restocked", "product_restocked", "Product Restocked"},
                      LabelCase{"sale", "transaction_created", "Transaction Created"},
                      LabelCase{"added", "product_added", "Product Added"},
                      LabelCase{"doubleUnderscore", "price__changed", "Price  Changed"},
                      LabelCase{"outerUnderscores", "_stock_count_", "Stock Count"},
                      LabelCase{"restUnchanged", "bulk_IMPORT_done", "Bulk IMPORT Done"},
                      LabelCase{"empty", "", ""},
                      LabelCase{"blank", "   ", ""},
                      LabelCase{"absent", nullptr, "Activity"},
                      LabelCase{"integer", 42, "42"},
                      LabelCase{"truth", true, "True"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
    const char* name;
    cloud::Value timestamp;
    // The exact text expected, with day before month.
    const char* shown;
};

class FormatDateTest : public ::testing::TestWithParam<DateCase> {
protected:
    // Set before each test body and put back after it, since the time zone belongs to the whole
    // process and the expected hours are Lagos hours.
    activitylogtest::LagosTime zone;
};

TEST_P(FormatDateTest, Shows) {
    EXPECT_EQ(ActivityLogScreen::_formatDate(GetParam().timestamp), QString(GetParam().shown));
}

// 2025-03-07T08:05:00Z, 09:05 in Lagos.
constexpr int64_t kMarch7 = 1741334700LL * 1000000;

// Day and month are not padded, hours and minutes are, and seconds are dropped: 23:59:59 shows as
// 23:59. Text without a zone is taken as local time, while 08:05Z moves on an hour to 09:05. Store
// timestamps count microseconds. A plain integer is not read as a time, even when it would fit as
// milliseconds, and text that is no date is shown unchanged.
INSTANTIATE_TEST_SUITE_P(
    Timestamps, FormatDateTest,
    ::testing::Values(
        DateCase{"localText", "2025-03-07T09:05:00.000", "7/3/2025 09:05"},
        DateCase{"utcTextToLocal", "2025-03-07T08:05:00.000Z", "7/3/2025 09:05"},
        DateCase{"offsetText", "2025-11-30T23:59:59+01:00", "30/11/2025 23:59"},
        DateCase{"dateOnly", "2025-12-01", "1/12/2025 00:00"},
        DateCase{"storeTimestamp", cloud::Timestamp{kMarch7}, "7/3/2025 09:05"},
        DateCase{"absent", nullptr, "Date not available"},
        DateCase{"notADate", "yesterday", "yesterday"},
        DateCase{"empty", "", ""},
        DateCase{"integer", 1741334700000LL, "1741334700000"},
        DateCase{"map", cloud::Map{{"seconds", 5}}, "{seconds: 5}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Flattens each detail row to "label=value@icon", so a single comparison covers the texts, the
// icons and the order. A card without rows gives an empty list.
QStringList rowTexts(const QVariantMap& card) {
    QStringList out;
    for (const auto& row : card["rows"].toList()) {
        const auto map = row.toMap();
        out << map["label"].toString() + "=" + map["value"].toString() + "@" +
                   map["icon"].toString();
    }
    return out;
}

TEST(BuildLogCardTest, ShowsTheNonBlankDetailsInOrderWithTheirIcons) {
    activitylogtest::LagosTime zone;
    // The outer blanks of the name must be gone in the row, as must those of the reason below.
    auto r = activitylogtest::record("customer_deleted", "  Musa Bello ", "2025-03-07T09:05:00.000");
    r.set("customerPhone", "08031234567");
    // A blank value counts as missing, so the expected rows go from "Performed By" straight to
    // "Role" without an email row.
    r.set("performedByEmail", "   ");
    r.set("reason", " Duplicate entry ");
    const auto card = ActivityLogScreen::_buildLogCard(r);
    EXPECT_EQ(card["label"].toString(), "Customer Deleted");
    EXPECT_EQ(card["icon"].toString(), "person_remove");
    EXPECT_EQ(card["date"].toString(), "7/3/2025 09:05");
    EXPECT_EQ(rowTexts(card),
              QStringList({"Customer=Musa Bello@person", "Customer Phone=08031234567@phone",
                           "Performed By=Ada Obi@badge", "Role=owner@security",
                           "Branch=Ikeja@store", "Reason=Duplicate entry@notes"}));
    EXPECT_TRUE(card["canRestore"].toBool());
}

struct FirstRowCase {
    const char* action;
    const char* label;
    const char* icon;
};

class FirstRowTest : public ::testing::TestWithParam<FirstRowCase> {};

// The timestamp "t" is no date and is not checked. record() always fills in an entity id, so
// canRestore depends here on the action alone.
TEST_P(FirstRowTest, NamesProductOrCustomer) {
    const auto card =
        ActivityLogScreen::_buildLogCard(activitylogtest::record(GetParam().action, "X", "t"));
    // value(0) gives an empty string for a card without rows, so such a card fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(rowTexts(card).value(0), QString(GetParam().label) + "=X@person");
    EXPECT_EQ(card["icon"].toString(), QString(GetParam().icon));
    EXPECT_EQ(card["canRestore"].toBool(), std::string(GetParam().action) == "customer_deleted");
}

// The product actions change the row's label to "Product", but its icon stays "person". Only the
// two customer actions have card icons of their own; the others fall back to "history".
INSTANTIATE_TEST_SUITE_P(Actions, FirstRowTest,
                         ::testing::Values(FirstRowCase{"product_added", "Product", "history"},
                                           FirstRowCase{"product_restocked", "Product", "history"},
                                           FirstRowCase{"transaction_created", "Customer", "history"},
                                           FirstRowCase{"customer_restored", "Customer", "restore"},
                                           FirstRowCase{"customer_deleted", "Customer",
                                                        "person_remove"}));

// The id is judged by its text: blank or absent means there is nothing to restore, while a number
// becomes non-blank text and is accepted.
TEST(BuildLogCardTest, OffersRestoreOnlyForADeletionWithAnEntityId) {
    auto blank = activitylogtest::record("customer_deleted", "Ada", "t");
    blank.set("entityId", "   ");
    EXPECT_FALSE(ActivityLogScreen::_buildLogCard(blank)["canRestore"].toBool());
    auto missing = activitylogtest::record("customer_deleted", "Ada", "t");
    missing.erase("entityId");
    EXPECT_FALSE(ActivityLogScreen::_buildLogCard(missing)["canRestore"].toBool());
    auto numeric = activitylogtest::record("customer_deleted", "Ada", "t");
    numeric.set("entityId", 1741334700000LL);
    EXPECT_TRUE(ActivityLogScreen::_buildLogCard(numeric)["canRestore"].toBool());
}

// Records from other writers: wrongly typed or missing fields show as their text, or not at all.
struct MalformedCase {
    const char* name;
    cloud::Map record;
    const char* label;
    const char* date;
    // Written in the form rowTexts() produces; fields that are absent or null have no entry.
    QStringList rows;
    bool canRestore;
};

class MalformedRecordTest : public ::testing::TestWithParam<MalformedCase> {
protected:
    // Needed by the row with a store timestamp, whose 08:05 UTC must show as 09:05.
    activitylogtest::LagosTime zone;
};

// No shape of field may make the card fail; each value is shown as text or left out.
TEST_P(MalformedRecordTest, ShowsWhatItCan) {
    const auto card = ActivityLogScreen::_buildLogCard(GetParam().record);
    EXPECT_EQ(card["label"].toString(), QString(GetParam().label));
    EXPECT_EQ(card["date"].toString(), QString(GetParam().date));
    EXPECT_EQ(rowTexts(card), GetParam().rows);
    EXPECT_EQ(card["canRestore"].toBool(), GetParam().canRestore);
}

// Null fields behave like absent ones. Numbers, booleans, lists and maps appear as text, so a
// false role is still shown as "false" and an empty list as timestamp gives "[]". A map as entity
// id has non-blank text too, which is enough for the card to offer the restore.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedRecordTest,
    ::testing::Values(
        MalformedCase{"empty", cloud::Map{}, "Activity", "Date not available", {}, false},
        MalformedCase{"nulls",
                      cloud::Map{{"action", nullptr}, {"entityName", nullptr},
                                 {"timestamp", nullptr}, {"entityId", nullptr}},
                      "Activity", "Date not available", {}, false},
        MalformedCase{"numbersAndTruths",
                      cloud::Map{{"action", 3},
                                 {"entityName", 12.5},
                                 {"customerPhone", 8031234567LL},
                                 {"performedByRole", false},
                                 {"timestamp", true}},
                      "3", "true",
                      {"Customer=12.5@person", "Customer Phone=8031234567@phone",
                       "Role=false@security"},
                      false},
        MalformedCase{"listsAndMaps",
                      cloud::Map{{"action", "customer_deleted"},
                                 {"entityId", cloud::Map{{"id", "x"}}},
                                 {"entityName", cloud::Array{"Ada", "Obi"}},
                                 {"reason", cloud::Map{{"text", "late"}}},
                                 {"timestamp", cloud::Array{}}},
                      "Customer Deleted", "[]",
                      {"Customer=[Ada, Obi]@person", "Reason={text: late}@notes"}, true},
        MalformedCase{"notANumber",
                      cloud::Map{{"action", "product_added"},
                                 {"entityName", std::numeric_limits<double>::quiet_NaN()},
                                 {"timestamp", cloud::Timestamp{1741334700LL * 1000000}}},
                      "Product Added", "7/3/2025 09:05", {"Product=NaN@person"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
