// The JSON forms of values, checked without any service: what goes on the wire for each kind,
// that every answer form the protocols allow reads back to the right kind, and that malformed
// answers are refused instead of guessed.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cloud/exception.h"
#include "cloud/rest/callable_json.h"
#include "cloud/rest/firestore_json.h"

namespace {

using cloud::Array;
using cloud::Map;
using cloud::Timestamp;
using cloud::Value;
using cloud::rest::Json;

struct WireCase {
    const char* name;
    Value value;
    const char* json;  // exactly what is sent
};

TEST(FirestoreValueJson, EachKindHasItsWireForm) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; passing through
    // one would turn the last digit into 2. Timestamps count microseconds since 1970:
    // 1'700'000'000'123'456 is 1,700,000,000 s, or 22:13:20 on that day, plus 123456. For -1 the
    // seconds must round down, giving second -1 and fraction 999999, hence 23:59:59.999999 on the
    // last day of 1969.
    const WireCase cases[] = {
        {"null", Value(), R"({"nullValue":null})"},
        {"boolean", true, R"({"booleanValue":true})"},
        {"integer as a decimal text", int64_t{9007199254740993}, R"({"integerValue":"9007199254740993"})"},
        {"int64 minimum", std::numeric_limits<int64_t>::min(), R"({"integerValue":"-9223372036854775808"})"},
        {"real stays a number", 1.0, R"({"doubleValue":1.0})"},
        {"real 0.1 keeps every digit", 0.1, R"({"doubleValue":0.1})"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), R"({"doubleValue":"NaN"})"},
        {"infinity", kInf, R"({"doubleValue":"Infinity"})"},
        {"minus infinity", -kInf, R"({"doubleValue":"-Infinity"})"},
        {"text", "a\"b", R"({"stringValue":"a\"b"})"},
        {"timestamp to the microsecond", Timestamp{1'700'000'000'123'456},
         R"({"timestampValue":"2023-11-14T22:13:20.123456Z"})"},
        {"timestamp before the epoch", Timestamp{-1}, R"({"timestampValue":"1969-12-31T23:59:59.999999Z"})"},
        {"timestamp in year 1", Timestamp{-62'135'596'800'000'000},
         R"({"timestampValue":"0001-01-01T00:00:00.000000Z"})"},
        {"empty array", Array{}, R"({"arrayValue":{}})"},
        {"empty map", Map{}, R"({"mapValue":{}})"},
        {"nested map and array in key order", Map{{"z", Array{1, Map{{"b", Value()}}}}, {"a", 2.5}},
         R"({"mapValue":{"fields":{"z":{"arrayValue":{"values":[{"integerValue":"1"},{"mapValue":{"fields":{"b":{"nullValue":null}}}}]}},"a":{"doubleValue":2.5}}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as text, so key order, the quotes around integers and the ".0" of a whole real
        // all count.
        EXPECT_EQ(cloud::rest::encodeValue(c.value).dump(), c.json);
        // Decodes the text from the table and not the encoder's output, so an error made alike in
        // both directions cannot cancel out.
        const Value back = cloud::rest::decodeValue(Json::parse(c.json));
        // The NaN case passes through here too, so Value's equality has to treat two NaNs as
        // equal, unlike == on doubles.
        EXPECT_EQ(back, c.value) << back.debugString();
        // Checked apart from the value, so a real 1.0 that came back as the integer 1 fails even
        // if the two compare equal.
        EXPECT_EQ(back.type(), c.value.type());
    }
}

TEST(FirestoreValueJson, ReadsEveryFormTheServiceMaySend) {
    struct ReadCase {
        const char* name;
        const char* json;
        Value expected;
    };
    // The tag decides the kind, not the look of the number: 3 under doubleValue is the real 3.0. A
    // fraction is read by its place, so ".5" is 500,000 microseconds and not 5, and digits beyond
    // the sixth are dropped, so .123456999 gives 123456. An offset is subtracted: 01:00:00.000001
    // at +01:00 is 1 microsecond after the epoch.
    const ReadCase cases[] = {
        {"integer as a number", R"({"integerValue":42})", 42},
        {"real written as an integer literal stays a real", R"({"doubleValue":3})", 3.0},
        {"real in exponent form", R"({"doubleValue":4.9E-324})", std::numeric_limits<double>::denorm_min()},
        {"real as a text", R"({"doubleValue":"2.5"})", 2.5},
        {"largest real", R"({"doubleValue":1.7976931348623157E308})", std::numeric_limits<double>::max()},
        {"nanoseconds are truncated, not rounded", R"({"timestampValue":"2023-11-14T22:13:20.123456999Z"})",
         Timestamp{1'700'000'000'123'456}},
        {"no fraction", R"({"timestampValue":"1970-01-01T00:00:01Z"})", Timestamp{1'000'000}},
        {"milliseconds only", R"({"timestampValue":"1970-01-01T00:00:00.5Z"})", Timestamp{500'000}},
        {"an offset", R"({"timestampValue":"1970-01-01T01:00:00.000001+01:00"})", Timestamp{1}},
        {"end of year 9999", R"({"timestampValue":"9999-12-31T23:59:59.999999Z"})",
         Timestamp{253'402'300'799'999'999}},
        {"an array without values", R"({"arrayValue":{}})", Array{}},
        {"a map without fields", R"({"mapValue":{}})", Map{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value v = cloud::rest::decodeValue(Json::parse(c.json));
        EXPECT_EQ(v, c.expected) << v.debugString();
        EXPECT_EQ(v.type(), c.expected.type());
    }
    // The key order of an answer is kept.
    Map m = cloud::rest::decodeFields(Json::parse(R"({"z":{"integerValue":"1"},"a":{"integerValue":"2"}})"));
    // A map that sorts its keys would return a before z.
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"z", "a"}));
}

TEST(FirestoreValueJson, MalformedAnswersAreRefused) {
    // Each text is valid JSON and close to a good answer: one above the int64 maximum, trailing
    // letters, a fraction in an integer, month 13, a blank in place of T, no zone, a boolean as
    // text. The last two objects name no kind and two kinds at once, so a decoder that merely took
    // the first key would accept the second of them.
    const char* cases[] = {
        R"({"integerValue":"9223372036854775808"})",  // beyond int64
        R"({"integerValue":"12x"})",
        R"({"integerValue":1.5})",
        R"({"doubleValue":"fast"})",
        R"({"timestampValue":"2023-13-01T00:00:00Z"})",
        R"({"timestampValue":"2023-11-14 22:13:20Z"})",
        R"({"timestampValue":"2023-11-14T22:13:20"})",
        R"({"booleanValue":"true"})",
        R"({"unknownValue":1})",
        R"({})",
        R"({"nullValue":null,"booleanValue":true})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        try {
            (void)cloud::rest::decodeValue(Json::parse(json));
            ADD_FAILURE() << "accepted";
        } catch (const cloud::Exception& e) {
            // A bad answer is not the caller's mistake, so it is reported as internal. An
            // exception of another type would not be caught here and would fail the test.
            EXPECT_EQ(e.code(), cloud::codes::kInternal);
        }
    }
}

TEST(FirestoreValueJson, TimestampTextsRoundTripAcrossTheWholeRange) {
    // The samples sit where calendar arithmetic tends to slip: both sides of the epoch, the leap
    // day of 2000 (divisible by 400), the day after February 2100, which has no 29th, and the
    // first and last microsecond of years 1 to 9999.
    const int64_t samples[] = {0, 1, -1, 999'999, -1'000'000, 951'782'400'000'000 /* 2000-02-29 */,
                               4'107'542'400'000'000 /* 2100-03-01 */, -62'135'596'800'000'000,
                               253'402'300'799'999'999};
    for (int64_t us : samples) {
        SCOPED_TRACE(us);
        const auto text = cloud::rest::formatTimestamp(Timestamp{us});
        EXPECT_EQ(cloud::rest::parseTimestamp(text), Timestamp{us}) << text;
    }
    // A round trip alone would pass if formatting and parsing were wrong in the same way, so one
    // text is also fixed outright.
    EXPECT_EQ(cloud::rest::formatTimestamp(Timestamp{951'782'400'000'000}), "2000-02-29T00:00:00.000000Z");
}

TEST(FirestoreFieldPath, PlainNamesStayAndOthersAreQuoted) {
    // Dots separate segments, so a dot within a name must be quoted: {"a", "b_1"} is two steps,
    // while {"a.b"} is one field. Inside the quotes a backquote and a backslash each get a
    // backslash in front; the doubled ones here are C++ escapes, so back`tick is sent as
    // `back\`tick`.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"a", "b_1"}, "a.b_1"},
        {{"a.b"}, "`a.b`"},
        {{"1a"}, "`1a`"},
        {{" "}, "` `"},
        {{"ключ"}, "`ключ`"},
        {{"back`tick", "sl\\ash"}, "`back\\`tick`.`sl\\\\ash`"},
    };
    for (const auto& [segments, expected] : cases)
        EXPECT_EQ(cloud::rest::encodeFieldPath(segments), expected);
}

TEST(CallableJson, IntegersKeepEveryDigitAndRealsStayReals) {
    // Whole numbers up to 2^53 = 9007199254740992 go out as plain JSON numbers. The next one is
    // wrapped as a typed text, because a receiver that reads numbers as doubles would lose its
    // last digit. A whole real keeps its ".0", which is what tells 1.0 from the integer 1 when it
    // is read back.
    const std::pair<Value, const char*> cases[] = {
        {int64_t{9007199254740992}, "9007199254740992"},
        {int64_t{9007199254740993},
         R"({"@type":"type.googleapis.com/google.protobuf.Int64Value","value":"9007199254740993"})"},
        {std::numeric_limits<int64_t>::min(),
         R"({"@type":"type.googleapis.com/google.protobuf.Int64Value","value":"-9223372036854775808"})"},
        {1.0, "1.0"},
        {Map{{"b", Array{true, Value(), "x"}}, {"a", 2}}, R"({"b":[true,null,"x"],"a":2})"},
    };
    for (const auto& [value, json] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(cloud::rest::encodeCallable(value).dump(), json);
        // The wrapped form must come back as an ordinary integer, with no trace of the wrapper
        // object.
        EXPECT_EQ(cloud::rest::decodeCallable(Json::parse(json)), value);
    }
    // JSON has no number for these, and this form has no text for them as the Firestore one does.
    // The value sits inside a map, so the refusal has to work below the top level.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        try {
            (void)cloud::rest::encodeCallable(Map{{"x", bad}});
            ADD_FAILURE() << "a real JSON cannot carry was accepted";
        } catch (const cloud::Exception& e) {
            // Here the fault lies in the data passed in, hence invalid-argument and not the
            // internal code used for bad answers.
            EXPECT_EQ(e.code(), cloud::codes::kInvalidArgument);
        }
    }
}

}  // namespace
