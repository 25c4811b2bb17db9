/*
 * Turns the stored values of one document map into typed record fields, or into text. Field reads
 * go through find, which returns a pointer into the map or null for a missing key, and the calling
 * method then picks between value, fallback and error. Wrong kinds go to failType, which words the
 * TypeError with describe; text that is no date throws FormatError in isoDate but is tolerated by
 * the lenient date readers. The lookup position is the one piece of state that changes between
 * reads, so fields may be read in any order, fastest in stored order.
 */
#include "models/field_rules.h"

#include <charconv>
#include <cmath>

#include "models/record_errors.h"

namespace ostrel::fields {
namespace {

// Shortest text that reads back as the same double. 12.0 comes out of to_chars as "12" and gets
// ".0", so it stays distinct from the integer 12; 100000.0 comes out as "1e+05" and is left alone
// because of the "e".
std::string realText(double d) {
    // NaN and infinities must leave first: to_chars would write "nan" or "inf", and the check
    // below would append ".0" to them.
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
    // res.ec is not examined.
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

bool isBlank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            return false;
    }
    return true;
}

// The limit counts bytes and leaves out the dots, so a clipped text is 63 bytes long.
std::string clipped(const std::string& s) {
    constexpr size_t kMax = 60;
    return s.size() <= kMax ? s : s.substr(0, kMax) + "...";
}

}  // namespace

std::string textForm(const cloud::Value& v) {
    using T = cloud::Value::Type;
    switch (v.type()) {
        case T::Null:
            return "";
        case T::Boolean:
            return v.asBool() ? "true" : "false";
        case T::Integer:
            return std::to_string(v.asInteger());
        case T::Double:
            return realText(v.asDouble());
        case T::String:
            return v.asString();
        case T::Timestamp:
            return DateTime::fromTimestamp(v.asTimestamp()).toUtc().toIsoString();
        case T::Array: {
            std::string out = "[";
            bool first = true;
            for (const auto& e : v.asArray()) {
                if (!first)
                    out += ", ";
                first = false;
                // Only a none inside a list or map reads "null"; at the top level it is "". A list
                // of 1 and none gives "[1, null]".
                out += e.isNull() ? "null" : textForm(e);
            }
            return out + "]";
        }
        case T::Map: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, e] : v.asMap()) {
                if (!first)
                    out += ", ";
                first = false;
                out += k + ": " + (e.isNull() ? "null" : textForm(e));
            }
            return out + "}";
        }
        case T::ServerTimestamp:
        case T::Delete:
            break;
    }
    // Sentinels only exist in writes; a map being read never holds one legitimately.
    throw TypeError("A write sentinel is not a stored value");
}

std::string describe(const cloud::Value& v) {
    using T = cloud::Value::Type;
    switch (v.type()) {
        case T::Null:
            return "none";
        case T::Boolean:
            return std::string("truth value ") + (v.asBool() ? "true" : "false");
        case T::Integer:
            return "integer " + std::to_string(v.asInteger());
        case T::Double:
            return "real " + realText(v.asDouble());
        case T::String:
            return "text \"" + clipped(v.asString()) + "\"";
        case T::Timestamp:
            return "timestamp " + textForm(v);
        case T::Array:
            return "list of " + std::to_string(v.asArray().size());
        case T::Map:
            return "map";
        case T::ServerTimestamp:
        case T::Delete:
            return "write sentinel";
    }
    return "value";
}

// -2.9 gives -2. The upper bound is exclusive because 2^63 is itself a double but one more than
// the largest int64.
std::optional<int64_t> truncateToInt64(double value) {
    const double t = std::trunc(value);
    // [-2^63, 2^63): both bounds are exact doubles; NaN fails every comparison.
    if (!(t >= -0x1p63 && t < 0x1p63))
        return std::nullopt;
    return static_cast<int64_t>(t);
}

const cloud::Value* Reader::find(std::string_view key) const {
    // Records read their fields in the order they write them: the entry after the last one
    // found is tried first.
    if (m_next < m_map.size() && m_map.keyAt(m_next) == key)
        return &m_map.valueAt(m_next++);
    const cloud::Value* v = m_map.find(key);
    // A hit moves the position just past the found entry: index 3 sets m_next to 4. The
    // subtraction relies on the map keeping its values in one contiguous array. A miss leaves
    // m_next alone, so an absent optional field does not disturb the reads after it.
    if (v)
        m_next = static_cast<size_t>(v - &m_map.valueAt(0)) + 1;
    return v;
}

// Since this never returns, callers may use the pointer right after their check without testing it
// again. A typical message is: Sale.total must be a number, found text "abc".
void Reader::failType(std::string_view key, std::string_view expected, const cloud::Value* found,
                      std::string_view note) const {
    std::string where = std::string(m_record) + "." + std::string(key);
    if (!found)
        throw TypeError(where + " is missing (expected " + std::string(expected) + ")");
    std::string message =
        where + " must be " + std::string(expected) + ", found " + describe(*found);
    if (!note.empty())
        message += " (" + std::string(note) + ")";
    throw TypeError(message);
}

std::string Reader::text(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v || !v->isString())
        failType(key, "text", v);
    return v->asString();
}

std::string Reader::textOr(std::string_view key, std::string_view fallback) const {
    const cloud::Value* v = find(key);
    if (!v || v->isNull())
        return std::string(fallback);
    if (!v->isString())
        failType(key, "text", v);
    return v->asString();
}

std::string Reader::anyText(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v)
        return "";
    // Checked here so that the error names the field; a sentinel nested in a list or map throws
    // from textForm without that name.
    if (v->isSentinel())
        failType(key, "a stored value", v);
    return textForm(*v);
}

double Reader::real(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v || !v->isNumber())
        failType(key, "a number", v);
    return v->asNumber();
}

double Reader::realOr(std::string_view key, double fallback) const {
    const cloud::Value* v = find(key);
    if (!v || v->isNull())
        return fallback;
    if (!v->isNumber())
        failType(key, "a number", v);
    return v->asNumber();
}

int64_t Reader::integer(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v || !v->isNumber())
        failType(key, "a number", v);
    // Integers skip the conversion to double, which would lose digits beyond 2^53.
    if (v->isInteger())
        return v->asInteger();
    auto n = truncateToInt64(v->asDouble());
    if (!n) {
        // The note is for finite values such as 1e300; for NaN and infinities the description of
        // the value already tells why.
        failType(key, "an integer", v,
                 std::isfinite(v->asDouble()) ? "outside the integer range" : "");
    }
    return *n;
}

int64_t Reader::integerOr(std::string_view key, int64_t fallback) const {
    const cloud::Value* v = find(key);
    if (!v || v->isNull())
        return fallback;
    // This looks the key up a second time and leaves m_next where the first lookup put it.
    return integer(key);
}

int64_t Reader::exactIntegerOr(std::string_view key, int64_t fallback) const {
    const cloud::Value* v = find(key);
    if (!v || v->isNull())
        return fallback;
    if (!v->isInteger())
        failType(key, "an integer", v);
    return v->asInteger();
}

bool Reader::isTrue(std::string_view key) const {
    const cloud::Value* v = find(key);
    return v && v->isBool() && v->asBool();
}

DateTime Reader::isoDate(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v || !v->isString())
        failType(key, "text", v);
    const std::string& t = v->asString();  // parsed where it is stored, not copied
    if (auto dt = DateTime::tryParse(t))
        return *dt;
    throw FormatError(std::string(m_record) + "." + std::string(key) +
                      " is not an ISO-8601 date-time: \"" + clipped(t) + "\"");
}

// Never fails on a malformed date. The substitute is taken at the moment of the call, so reading
// the same document again later gives a different time.
DateTime Reader::storedDateOrNow(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (v && v->isTimestamp())
        return DateTime::fromTimestamp(v->asTimestamp());
    if (v && v->isString()) {
        if (auto dt = DateTime::tryParse(v->asString()))
            return *dt;
    }
    return DateTime::now();
}

std::optional<DateTime> Reader::optionalDate(std::string_view key, bool acceptTimestamp) const {
    const cloud::Value* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->isTimestamp() && acceptTimestamp)
        return DateTime::fromTimestamp(v->asTimestamp());
    // Blanks around a date are not trimmed before parsing, so " 2025-03-05" gives nothing.
    if (v->isString() && !isBlank(v->asString()))
        return DateTime::tryParse(v->asString());
    return std::nullopt;
}

// The list is returned by reference, so it is usable only while the map given to the Reader lives.
const cloud::Array& Reader::list(std::string_view key) const {
    const cloud::Value* v = find(key);
    if (!v || !v->isArray())
        failType(key, "a list", v);
    return v->asArray();
}

}  // namespace ostrel::fields
