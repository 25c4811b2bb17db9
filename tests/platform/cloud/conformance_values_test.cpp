// Every kind of value comes back exactly as written: integer or real, the edges of both
// ranges, texts, timestamps to the microsecond, nesting and key order. Read back through a
// document read and through a query, which may decode differently.

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "conformance_fixture.h"

namespace {

using cloud::Array;
using cloud::Map;
using cloud::Timestamp;
using cloud::Value;
using conformance::ConformanceTest;
using testsupport::await;

// Sends a table of labelled values through the store and compares what comes back. One test gives
// each value its own document and reads it both singly and through a query over the collection.
// Another puts the whole table into one document, using the labels as keys, and checks it again
// after a merge and an update. The remaining two look at what equality alone does not show: the
// sign of a real zero and the conversions of a timestamp.
struct ValueCase {
    const char* name;
    Value value;
};

// The names also serve as field keys when all values go into one document, so each has to be
// unique; two equal names would compete for one key.
std::vector<ValueCase> valueCases() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Map manyKeys;
    // Inserts k40 first and k1 last. A store that sorted its keys as text would return k1, k10,
    // k11 and so on, and the comparison would fail.
    for (int i = 40; i > 0; --i)
        manyKeys.set("k" + std::to_string(i), i);
    return {
        {"null", Value()},
        {"false", false},
        {"true", true},
        {"integer zero", 0},
        {"integer one", 1},
        {"integer minus one", -1},
        {"int64 minimum", std::numeric_limits<int64_t>::min()},
        {"int64 maximum", std::numeric_limits<int64_t>::max()},
        {"integer 2^53 + 1", int64_t{9007199254740993}},
        {"real one stays a real", 1.0},
        {"real zero stays a real", 0.0},
        {"real 2^53", 9007199254740992.0},
        {"real 0.1", 0.1},
        {"real -2.5", -2.5},
        {"largest real", std::numeric_limits<double>::max()},
        {"smallest normal real", std::numeric_limits<double>::min()},
        {"subnormal real", std::numeric_limits<double>::denorm_min()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"plus infinity", kInf},
        {"minus infinity", -kInf},
        {"empty text", ""},
        {"text that looks like a number", "1"},
        {"text that looks like null", "null"},
        {"text with quotes and escapes", "a\"b\\c\n\t'd"},
        {"unicode text", "Grüße, 日本語, שלום, 😀"},
        {"timestamp to the microsecond",
         Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'123'457)},
        {"timestamp at the epoch", Timestamp::fromMicrosecondsSinceEpoch(0)},
        {"timestamp one microsecond before the epoch", Timestamp::fromMicrosecondsSinceEpoch(-1)},
        {"timestamp in year 1", Timestamp::fromMicrosecondsSinceEpoch(-62'135'596'800'000'000 + 1)},
        {"timestamp at the end of year 9999",
         Timestamp::fromMicrosecondsSinceEpoch(253'402'300'799'999'999)},
        {"empty array", Array{}},
        {"array of every scalar kind", Array{1, 1.0, "1", true, Value(), Timestamp{5}}},
        {"nested arrays of maps",
         Array{Map{{"a", Array{1, 2}},
                   {"b", Map{{"c", Array{Map{{"d", "x"}}, Map{{"e", Array{}}}}}}}},
               Map{}}},
        {"empty map", Map{}},
        {"map keeps its key order", Map{{"z", 1}, {"a", Map{{"y", 2}, {"b", 3}}}, {"m", Array{}}}},
        {"map with unusual keys", Map{{"ключ", 1}, {"a.b", 2}, {" ", 3}, {"_", 4}}},
        {"map with many keys in reverse order", manyKeys},
    };
}

class ValueTest : public ConformanceTest {};

TEST_P(ValueTest, EveryValueRoundTripsExactly) {
    const auto cases = valueCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starting at 100 keeps the ids equally wide, so their order as text is the table's order.
        // With plain numbers v10 would sort before v2, and viaQuery[i] would no longer belong to
        // cases[i]. This holds for up to 900 cases.
        put("values/v" + std::to_string(100 + i), {{"v", cases[i].value}});
    }
    auto viaQuery = contents(db().collection("values"));
    // Has to stop the test on a mismatch, because the loop below indexes viaQuery by the case
    // number.
    ASSERT_EQ(viaQuery.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        auto path = "values/v" + std::to_string(100 + i);
        auto stored = read(path);
        ASSERT_TRUE(stored.has_value());
        // Value equality is strict about kind (1 is not 1.0) and holds NaN equal to NaN.
        EXPECT_EQ(stored->get("v"), c.value);
        EXPECT_EQ(stored->get("v").type(), c.value.type());
        EXPECT_EQ(viaQuery[i].first, "v" + std::to_string(100 + i));
        EXPECT_EQ(viaQuery[i].second.get("v"), c.value);
    }
}

TEST_P(ValueTest, OneDocumentWithEveryValueKeepsFieldsAndOrder) {
    Map all;
    const auto cases = valueCases();
    // Goes through the table backwards, so the map with many keys becomes the first field and
    // "null" the last.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        all.set(it->name, it->value);
    // Some of these keys contain a dot, such as "real 0.1". A set takes them literally, whereas an
    // update would read a dotted key as a path.
    put("values/all", all);
    EXPECT_EQ(read("values/all"), all);
    // A merge and an update keep every untouched value exactly, too.
    await(db().doc("values/all").set({{"extra", 1.0}}, cloud::SetOptions::Merge()));
    await(db().doc("values/all").update({{"more", 1}}));
    all.set("extra", 1.0);
    all.set("more", 1);
    EXPECT_EQ(read("values/all"), all);
}

// Value equality holds 0.0 equal to -0.0, so the sign is checked on its own.
TEST_P(ValueTest, NegativeRealZeroKeepsItsSign) {
    put("values/z", {{"neg", -0.0}});
    auto v = field("values/z", "neg");
    // A zero that came back as an integer could carry no sign, so the kind is settled before the
    // sign is read.
    ASSERT_TRUE(v.isDouble()) << v.debugString();
    EXPECT_TRUE(std::signbit(v.asDouble()));
}

TEST_P(ValueTest, TimestampConvertsToLocalTimeAndCompares) {
    auto t = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'123'456);
    put("values/t", {{"t", t}});
    auto v = field("values/t", "t");
    ASSERT_TRUE(v.isTimestamp()) << v.debugString();
    auto back = v.asTimestamp();
    EXPECT_EQ(back.microsecondsSinceEpoch(), 1'700'000'000'123'456);
    // The last 456 microseconds are cut off, not rounded into the milliseconds.
    EXPECT_EQ(back.millisecondsSinceEpoch(), 1'700'000'000'123);
    EXPECT_EQ(back.toLocalDateTime().toMSecsSinceEpoch(), 1'700'000'000'123);
    // The two differ by one microsecond, so a comparison by milliseconds would call them equal.
    EXPECT_LT(back, Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'123'457));
}

CONFORMANCE_SUITE(ValueTest);

}  // namespace
