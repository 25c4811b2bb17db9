/*
 * Implements timestamps in microseconds, a map that keeps insertion order, and the comparison and
 * printing of dynamic values. The map holds keys and values in two parallel vectors, so each
 * change must touch both at the same index. There are three notions of equality: operator== is
 * strict about type and key order, compareValues gives an ordering across types in which 1 and 1.0
 * tie, and filterEquals builds on both to decide whether a stored field matches a query filter.
 */
#include "cloud/value.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>

namespace cloud {

Timestamp Timestamp::now() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return Timestamp{static_cast<int64_t>(us)};
}

int64_t Timestamp::millisecondsSinceEpoch() const {
    // Integer division rounds toward zero, so times before the epoch need a correction to round
    // down: -1500 gives -1 with remainder -500 and becomes -2, while -2000 has no remainder and
    // stays -2.
    int64_t ms = micros / 1000;
    if (micros % 1000 < 0)
        --ms;
    return ms;
}

QDateTime Timestamp::toLocalDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch()).toLocalTime();
}

// Going through set() means a repeated key keeps its first position but takes its last value.
Map::Map(std::initializer_list<std::pair<std::string, Value>> entries) {
    for (const auto& [k, v] : entries)
        set(k, v);
}

// A linear scan that returns the first match, or -1 when the key is absent. Lookups therefore cost
// time proportional to the size of the map.
long Map::indexOf(std::string_view key) const {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return static_cast<long>(i);
    }
    return -1;
}

const Value* Map::find(std::string_view key) const {
    long i = indexOf(key);
    return i < 0 ? nullptr : &m_values[static_cast<size_t>(i)];
}

// The pointer leads into the value vector, so adding or erasing entries can invalidate it.
Value* Map::find(std::string_view key) {
    long i = indexOf(key);
    return i < 0 ? nullptr : &m_values[static_cast<size_t>(i)];
}

const Value& Map::get(std::string_view key) const {
    // Static, so that the reference returned for an absent key stays valid after the call.
    static const Value kNull;
    const Value* v = find(key);
    return v ? *v : kNull;
}

// Replacing a value leaves the key where it was, so the iteration order changes only when a key is
// new.
void Map::set(std::string key, Value value) {
    long i = indexOf(key);
    if (i >= 0) {
        m_values[static_cast<size_t>(i)] = std::move(value);
        return;
    }
    m_keys.push_back(std::move(key));
    m_values.push_back(std::move(value));
}

void Map::reserve(size_t n) {
    m_keys.reserve(n);
    m_values.reserve(n);
}

void Map::truncate(size_t n) {
    // Without this test, resize would grow the map with empty keys when n exceeds its size.
    if (n < m_keys.size()) {
        m_keys.resize(n);
        m_values.resize(n);
    }
}

// Skips the lookup that set() makes, so the caller must know the key is not present. A second copy
// would be stored, yet lookups would keep finding the first.
void Map::appendUnique(std::string key, Value value) {
    m_keys.push_back(std::move(key));
    m_values.push_back(std::move(value));
}

// An absent key is added with a default value. The reference is good only until the vector next
// reallocates or an erase shifts its entries.
Value& Map::operator[](std::string_view key) {
    long i = indexOf(key);
    if (i >= 0)
        return m_values[static_cast<size_t>(i)];
    m_keys.emplace_back(key);
    m_values.emplace_back();
    return m_values.back();
}

bool Map::erase(std::string_view key) {
    long i = indexOf(key);
    if (i < 0)
        return false;
    m_keys.erase(m_keys.begin() + i);
    m_values.erase(m_values.begin() + i);
    return true;
}

// Order matters here: {a: 1, b: 2} and {b: 2, a: 1} differ, although compareValues ranks them as
// equal.
bool Map::operator==(const Map& other) const {
    return m_keys == other.m_keys && m_values == other.m_values;
}

// The type is compared first, so integer 1 and double 1.0 are unequal. NaN equals NaN here, unlike
// in plain floating point, so a value holding it still equals its own copy.
bool Value::operator==(const Value& other) const {
    if (type() != other.type())
        return false;
    if (isDouble()) {
        double a = asDouble(), b = other.asDouble();
        return (std::isnan(a) && std::isnan(b)) || a == b;
    }
    return m_v == other.m_v;
}

namespace {

void appendDebug(std::ostringstream& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out << "null";
            break;
        case Value::Type::Boolean:
            out << (v.asBool() ? "true" : "false");
            break;
        case Value::Type::Integer:
            out << v.asInteger();
            break;
        case Value::Type::Double: {
            // A separate stream keeps the raised precision from leaking into the caller's stream.
            std::ostringstream d;
            d.precision(17);
            d << v.asDouble();
            std::string s = d.str();
            // Marks whole doubles so they can be told from integers: 1.0 prints as "1" and gets
            // ".0". Text with an exponent is left alone, and the "n" covers "nan" and "inf".
            if (s.find_first_of(".eEn") == std::string::npos)
                s += ".0";
            out << s;
            break;
        }
        case Value::Type::String:
            out << '"' << v.asString() << '"';
            break;
        case Value::Type::Timestamp:
            out << "Timestamp(" << v.asTimestamp().micros << "us)";
            break;
        case Value::Type::Array: {
            out << '[';
            bool first = true;
            for (const auto& e : v.asArray()) {
                if (!first)
                    out << ", ";
                first = false;
                appendDebug(out, e);
            }
            out << ']';
            break;
        }
        case Value::Type::Map: {
            out << '{';
            bool first = true;
            for (const auto& [k, e] : v.asMap()) {
                if (!first)
                    out << ", ";
                first = false;
                out << k << ": ";
                appendDebug(out, e);
            }
            out << '}';
            break;
        }
        case Value::Type::ServerTimestamp:
            out << "<serverTimestamp>";
            break;
        case Value::Type::Delete:
            out << "<deleteField>";
            break;
    }
}

// Exact comparison of an integer with a real (no rounding of the integer to a double).
int compareIntDouble(int64_t i, double d) {
    // NaN must be handled first, since each comparison below would be false for it and the cast
    // would be undefined.
    if (std::isnan(d))
        return 1;  // NaN sorts before every number
    // This is 2^63, one above the largest int64_t and exact as a double. Reals outside the range
    // are settled here because casting them would be undefined; -2^63 itself fits and goes on.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= kTwo63)
        return -1;
    if (d < -kTwo63)
        return 1;
    // Comparing with the floor keeps the integer exact. For 2 and 2.5 the floor 2 ties, and the
    // lost fraction makes the integer smaller; for -2 and -2.5 the floor is -3, so the integer is
    // larger.
    double fl = std::floor(d);
    auto di = static_cast<int64_t>(fl);
    if (i < di)
        return -1;
    if (i > di)
        return 1;
    return fl < d ? -1 : 0;
}

// Values of different rank are ordered by rank alone. Integers and doubles share one so that they
// compare by amount, while NaN gets its own just below them.
int typeRank(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            return 0;
        case Value::Type::Boolean:
            return 1;
        case Value::Type::Integer:
            return 3;
        case Value::Type::Double:
            return std::isnan(v.asDouble()) ? 2 : 3;
        case Value::Type::Timestamp:
            return 4;
        case Value::Type::String:
            return 5;
        case Value::Type::Array:
            return 9;
        case Value::Type::Map:
            return 10;
        default:
            return 11;
    }
}

template <typename T>
int cmp(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::string Value::debugString() const {
    std::ostringstream out;
    appendDebug(out, *this);
    return out.str();
}

// Returns -1, 0 or 1. Past the rank test both sides have the same type, except that an integer may
// meet a double, which is why only the number cases look at the type of b.
int compareValues(const Value& a, const Value& b) {
    int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb)
        return cmp(ra, rb);
    switch (a.type()) {
        case Value::Type::Null:
            return 0;
        case Value::Type::Boolean:
            return cmp(a.asBool(), b.asBool());
        case Value::Type::Integer:
            if (b.isInteger())
                return cmp(a.asInteger(), b.asInteger());
            return compareIntDouble(a.asInteger(), b.asDouble());
        case Value::Type::Double:
            if (std::isnan(a.asDouble()))
                return 0;  // both NaN (same rank)
            // The helper takes the integer first, so the sides are swapped and the sign turned:
            // 2.5 against 2 gives -1 there and 1 here.
            if (b.isInteger())
                return -compareIntDouble(b.asInteger(), a.asDouble());
            return cmp(a.asDouble(), b.asDouble());
        case Value::Type::Timestamp:
            return cmp(a.asTimestamp().micros, b.asTimestamp().micros);
        case Value::Type::String: {
            int c = a.asString().compare(b.asString());  // byte order = UTF-8 code point order
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case Value::Type::Array: {
            const auto &x = a.asArray(), &y = b.asArray();
            // The first differing element decides. If one array is the start of the other, the
            // shorter sorts first, so [1, 2] comes before [1, 2, 0].
            for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
                if (int c = compareValues(x[i], y[i]))
                    return c;
            }
            return cmp(x.size(), y.size());
        }
        case Value::Type::Map: {
            const auto &x = a.asMap(), &y = b.asMap();
            // Maps order by their sorted keys, then values.
            std::vector<size_t> ix(x.size()), iy(y.size());
            // Positions are sorted instead of the entries, which leaves both maps unchanged and
            // avoids copying keys and values.
            for (size_t i = 0; i < ix.size(); ++i)
                ix[i] = i;
            for (size_t i = 0; i < iy.size(); ++i)
                iy[i] = i;
            std::sort(ix.begin(), ix.end(),
                      [&](size_t p, size_t q) { return x.keyAt(p) < x.keyAt(q); });
            std::sort(iy.begin(), iy.end(),
                      [&](size_t p, size_t q) { return y.keyAt(p) < y.keyAt(q); });
            // Each key is compared before its value, so {a: 9} sorts before {b: 1}. When all
            // shared positions tie, the map with fewer entries comes first.
            for (size_t i = 0; i < ix.size() && i < iy.size(); ++i) {
                if (int c = x.keyAt(ix[i]).compare(y.keyAt(iy[i])))
                    return c < 0 ? -1 : 1;
                if (int c = compareValues(x.valueAt(ix[i]), y.valueAt(iy[i])))
                    return c;
            }
            return cmp(ix.size(), iy.size());
        }
        default:
            return 0;
    }
}

bool filterEquals(const Value& stored, const Value& wanted) {
    // Sent as the is-null / is-NaN filters, which match exactly those fields.
    if (wanted.isNull())
        return stored.isNull();
    if (wanted.isDouble() && std::isnan(wanted.asDouble()))
        return stored.isDouble() && std::isnan(stored.asDouble());
    // Numbers match by amount across both types, so a filter for 1 finds a stored 1.0. This has to
    // precede the type test below, which would turn that pair away.
    if (stored.isNumber() && wanted.isNumber()) {
        if (stored.isDouble() && std::isnan(stored.asDouble()))
            return false;
        return compareValues(stored, wanted) == 0;
    }
    if (stored.type() != wanted.type())
        return false;
    // Containers use the ordering comparison, so key order does not matter and nested 1 and 1.0
    // match, which operator== would not allow.
    if (stored.isArray() || stored.isMap())
        return compareValues(stored, wanted) == 0;
    return stored == wanted;
}

}  // namespace cloud
