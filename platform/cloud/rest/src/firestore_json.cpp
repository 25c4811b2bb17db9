/*
 * Translates field values between their in-memory form and the typed JSON that the Firestore REST
 * API exchanges, in which each value is an object with one key naming its kind. Encoding and
 * decoding both recurse through nested data: encodeValue and encodeFields call each other, as do
 * decodeValue and decodeFields. Timestamps travel as text and are converted with calendar
 * arithmetic done here rather than by the C library. Unreadable input ends in an exception, except
 * that parseTimestamp returns an empty optional and leaves the choice to its caller. Nothing is
 * shared between calls.
 */
#include "cloud/rest/firestore_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cloud/exception.h"

namespace cloud::rest {

namespace {

// Being noreturn, this can end a function that returns a value, as decodeDouble, decodeInteger and
// decodeValue do, without a dummy return after it.
[[noreturn]] void bad(const std::string& why) {
    throw Exception(codes::kInternal, "The service sent a value this client cannot read: " + why);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the last months of the previous year, so a leap day falls at
    // the very end of a year and shifts no later month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are lowered by 399 first to get the floor:
    // year -1 gives era -1 and year-of-era 399, never a negative remainder.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. With March as month 0, (153 * month + 2) / 5 yields the days before that
    // month: 0 for March, 31 for April, 306 for January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 to 1970-01-01. For that
    // date era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of an era: doe 146096 gives 145999 / 365 = 399, where leaving it out would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Undoes the March-based numbering: mp 0 to 9 are March to December, 10 and 11 are January and
    // February, which the next step moves back into the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Rounds toward negative infinity where the built-in division rounds toward zero. Instants before
// 1970 depend on this: -1 microsecond becomes second -1 plus 999999 microseconds, so the remainder
// stays non-negative.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads exactly n decimal digits, with no sign or blank accepted, and checks the length itself.
// After a false result, out may hold a partial number and must not be used.
bool digits(const std::string& s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size())
        return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool plainIdentifier(const std::string& s) {
    if (s.empty())
        return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

double decodeDouble(const Json& v) {
    // Whole numbers are accepted too, since a JSON number such as 3 is still a valid real under
    // this kind.
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (s == "-Infinity")
            return -std::numeric_limits<double>::infinity();
        // The whole text must be consumed: "1.5" is accepted, while "1.5x" stops at the x and
        // falls through to the exception.
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        if (end && *end == '\0' && !s.empty())
            return d;
    }
    bad("a real that is not a number");
}

int64_t decodeInteger(const Json& v) {
    if (v.is_number_integer()) {
        // The JSON library keeps non-negative integers as unsigned, so 9223372036854775808 would
        // turn negative in the conversion below if it were not stopped here.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            bad("an integer outside the 64-bit range");
        return v.get<int64_t>();
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        int64_t out = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // from_chars reports overflow through ec but simply stops at the first foreign character,
        // so the end pointer has to be compared as well to refuse "12a".
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty())
            return out;
        bad("the integer \"" + s + "\"");
    }
    bad("an integer that is neither a number nor a text");
}

}  // namespace

// Writes UTC with exactly six fraction digits, so parseTimestamp gets back the same microseconds
// for four-digit years. An input of -1 gives 1969-12-31T23:59:59.999999Z.
std::string formatTimestamp(Timestamp t) {
    const int64_t secs = floorDiv(t.micros, 1'000'000);
    const int64_t micros = t.micros - secs * 1'000'000;
    const int64_t days = floorDiv(secs, 86400);
    const int64_t rest = secs - days * 86400;
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.%06lldZ",
                  static_cast<long long>(y), m, d, static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                  static_cast<long long>(micros));
    return buf;
}

std::optional<Timestamp> parseTimestamp(const std::string& s) {
    int year, month, day, hour, minute, second;
    // The order matters: the length test comes before the direct indexing of s[4] and beyond.
    // Twenty characters are the minimum, 19 for date and time plus at least a zone letter.
    if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) ||
        s[7] != '-' || !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') ||
        !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) || s[16] != ':' ||
        !digits(s, 17, 2, second))
        return std::nullopt;
    // Second 60 is let in for leap seconds. The arithmetic below carries it over, so 23:59:60
    // becomes 00:00:00 of the next day.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    size_t pos = 19;
    int64_t micros = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int n = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Digits after the sixth are counted but dropped, so ".1234567" is cut to 123456
            // microseconds, not rounded.
            if (n < 6)
                micros = micros * 10 + (s[pos] - '0');
            ++n;
            ++pos;
        }
        if (n == 0)
            return std::nullopt;
        // Scales short fractions up to microseconds: ".5" was read as 5 and is multiplied five
        // times, to 500000.
        for (int i = n; i < 6; ++i)
            micros *= 10;
    }
    int64_t offsetSecs = 0;
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        int oh, om;
        if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
            !digits(s, pos + 4, 2, om))
            return std::nullopt;
        // The offset is how far local time runs ahead of UTC, hence its subtraction below:
        // 10:00:00+02:00 has offset 7200 and becomes 08:00:00 UTC.
        offsetSecs = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second - offsetSecs;
    return Timestamp{secs * 1'000'000 + micros};
}

// Joins segments with dots and puts those that are not plain identifiers in backticks, so a dot
// inside a name isn't taken for a separator: the segments a and b.c become a.`b.c`. An empty
// segment becomes a pair of backticks.
std::string encodeFieldPath(const std::vector<std::string>& segments) {
    std::string out;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i)
            out += '.';
        const auto& s = segments[i];
        if (plainIdentifier(s)) {
            out += s;
            continue;
        }
        out += '`';
        for (char c : s) {
            // Both the closing quote and the escape character itself need a backslash, or the
            // quoted segment would end early or be misread.
            if (c == '`' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '`';
    }
    return out;
}

Json encodeValue(const Value& value) {
    Json out = Json::object();
    switch (value.type()) {
        case Value::Type::Null:
            out["nullValue"] = nullptr;
            break;
        case Value::Type::Boolean:
            out["booleanValue"] = value.asBool();
            break;
        case Value::Type::Integer:
            // Sent as text because many JSON readers hold numbers as doubles, which are exact only
            // up to 2^53. decodeInteger accepts this form.
            out["integerValue"] = std::to_string(value.asInteger());
            break;
        case Value::Type::Double: {
            const double d = value.asDouble();
            // JSON has no literal for these three values, so they go out as the words that
            // decodeDouble recognises.
            if (std::isnan(d))
                out["doubleValue"] = "NaN";
            else if (std::isinf(d))
                out["doubleValue"] = d > 0 ? "Infinity" : "-Infinity";
            else
                out["doubleValue"] = d;
            break;
        }
        case Value::Type::String:
            out["stringValue"] = value.asString();
            break;
        case Value::Type::Timestamp:
            out["timestampValue"] = formatTimestamp(value.asTimestamp());
            break;
        case Value::Type::Array: {
            Json values = Json::array();
            for (const auto& v : value.asArray())
                values.push_back(encodeValue(v));
            Json array = Json::object();
            // An empty array is sent as an empty arrayValue object, and decodeValue reads a
            // missing "values" back as an empty array. Maps follow the same pattern with "fields".
            if (!values.empty())
                array["values"] = std::move(values);
            out["arrayValue"] = std::move(array);
            break;
        }
        case Value::Type::Map: {
            Json map = Json::object();
            if (!value.asMap().empty())
                map["fields"] = encodeFields(value.asMap());
            out["mapValue"] = std::move(map);
            break;
        }
        // Sentinels are instructions, not data, and have to be taken out before encoding. One
        // placed inside an array still arrives here, because the request code searches only maps
        // for them.
        case Value::Type::ServerTimestamp:
        case Value::Type::Delete:
            throw Exception(codes::kInternal, "A sentinel value has no stored form.");
    }
    return out;
}

Json encodeFields(const Map& map) {
    Json fields = Json::object();
    for (const auto& [k, v] : map)
        fields[k] = encodeValue(v);
    return fields;
}

Map decodeFields(const Json& fields) {
    Map out;
    // Null counts as an empty map, while any other non-object is an error.
    if (fields.is_null())
        return out;
    if (!fields.is_object())
        bad("a field map that is not an object");
    for (const auto& [k, v] : fields.items())
        out.set(k, decodeValue(v));
    return out;
}

Value decodeValue(const Json& json) {
    // Checked first because everything below looks only at the first key; a second kind would
    // otherwise be ignored silently.
    if (!json.is_object() || json.size() != 1)
        bad("a value without exactly one kind");
    const auto first = json.begin();
    const std::string& kind = first.key();
    const Json& v = first.value();
    if (kind == "nullValue")
        return Value();
    if (kind == "booleanValue") {
        if (!v.is_boolean())
            bad("a boolean that is not true or false");
        return Value(v.get<bool>());
    }
    if (kind == "integerValue")
        return Value(static_cast<long long>(decodeInteger(v)));
    if (kind == "doubleValue")
        return Value(decodeDouble(v));
    if (kind == "stringValue") {
        if (!v.is_string())
            bad("a text that is not a string");
        return Value(v.get<std::string>());
    }
    if (kind == "timestampValue") {
        if (!v.is_string())
            bad("a timestamp that is not a string");
        auto t = parseTimestamp(v.get<std::string>());
        if (!t)
            bad("the timestamp \"" + v.get<std::string>() + "\"");
        return Value(*t);
    }
    if (kind == "arrayValue") {
        Array out;
        // The presence test must precede the lookup, since indexing a const JSON object with a
        // missing key is not allowed.
        if (v.is_object() && v.contains("values"))
            for (const auto& e : v["values"])
                out.push_back(decodeValue(e));
        return Value(std::move(out));
    }
    if (kind == "mapValue") {
        if (v.is_object() && v.contains("fields"))
            return Value(decodeFields(v["fields"]));
        return Value(Map{});
    }
    // The original kind is not kept: such a value, once encoded again, goes out as a stringValue.
    // A non-string payload falls through to the exception at the end.
    if (kind == "referenceValue" || kind == "bytesValue") {
        // Not written by this system; kept readable as text.
        if (v.is_string())
            return Value(v.get<std::string>());
    }
    // The service's JSON mapping may omit numbers that are zero, so a missing coordinate is read
    // as 0.0.
    if (kind == "geoPointValue" && v.is_object()) {
        return Value(Map{{"latitude", v.value("latitude", 0.0)},
                         {"longitude", v.value("longitude", 0.0)}});
    }
    bad("a value of kind \"" + kind + "\"");
}

}  // namespace cloud::rest
