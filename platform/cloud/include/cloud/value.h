#pragma once

// Typed document values. Integers and reals stay apart, maps keep insertion order,
// timestamps hold microseconds. Two sentinels stand for "server timestamp" and "delete field".

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class QDateTime;

namespace cloud {

class Value;

// A point in time with microsecond precision (finer input is truncated by the producer).
struct Timestamp {
    int64_t micros = 0;  // since the Unix epoch, UTC

    static Timestamp fromMicrosecondsSinceEpoch(int64_t us) { return Timestamp{us}; }
    static Timestamp fromMillisecondsSinceEpoch(int64_t ms) { return Timestamp{ms * 1000}; }
    static Timestamp now();
    int64_t microsecondsSinceEpoch() const { return micros; }
    int64_t millisecondsSinceEpoch() const;  // floored
    // Local date and time (QDateTime holds milliseconds; the rest stays in `micros`).
    QDateTime toLocalDateTime() const;

    auto operator<=>(const Timestamp&) const = default;
};

// Insertion-ordered map of field name to value. Lookups are linear: documents are small.
class Map {
public:
    Map() = default;
    Map(std::initializer_list<std::pair<std::string, Value>> entries);

    bool empty() const { return m_keys.empty(); }
    size_t size() const { return m_keys.size(); }
    bool contains(std::string_view key) const { return indexOf(key) >= 0; }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Value of `key`, or null when absent.
    const Value& get(std::string_view key) const;
    // Sets `key`, keeping its position when it exists, appending otherwise.
    void set(std::string key, Value value);
    Value& operator[](std::string_view key);  // inserts null when absent
    // Room for `n` entries, and an entry whose key the caller knows is not present yet (a
    // decoder reading keys that were unique when written), without searching for it.
    void reserve(size_t n);
    void appendUnique(std::string key, Value value);
    // Keeps the first `n` entries (a decoder reusing a map for the next document).
    void truncate(size_t n);
    bool erase(std::string_view key);

    const std::string& keyAt(size_t i) const { return m_keys[i]; }
    const Value& valueAt(size_t i) const;
    Value& valueAt(size_t i);
    const std::vector<std::string>& keys() const { return m_keys; }

    // Iteration yields (key, value) pairs in insertion order.
    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const Map& other) const;  // same keys in the same order, equal values

private:
    long indexOf(std::string_view key) const;
    std::vector<std::string> m_keys;
    std::vector<Value> m_values;
};

using Array = std::vector<Value>;

struct ServerTimestampSentinel {
    bool operator==(const ServerTimestampSentinel&) const = default;
};
struct DeleteFieldSentinel {
    bool operator==(const DeleteFieldSentinel&) const = default;
};

class Value {
public:
    enum class Type {
        Null,
        Boolean,
        Integer,
        Double,
        String,
        Timestamp,
        Array,
        Map,
        ServerTimestamp,
        Delete
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(int64_t{i}) {}
    Value(long i) : m_v(int64_t{i}) {}
    Value(long long i) : m_v(static_cast<int64_t>(i)) {}
    Value(unsigned i) : m_v(int64_t{i}) {}
    Value(double d) : m_v(d) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(Timestamp t) : m_v(t) {}
    Value(Array a) : m_v(std::move(a)) {}
    Value(Map m) : m_v(std::move(m)) {}
    Value(ServerTimestampSentinel s) : m_v(s) {}
    Value(DeleteFieldSentinel s) : m_v(s) {}

    static Value serverTimestamp() { return Value(ServerTimestampSentinel{}); }
    static Value deleteField() { return Value(DeleteFieldSentinel{}); }

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isArray() const { return type() == Type::Array; }
    bool isMap() const { return type() == Type::Map; }
    bool isServerTimestamp() const { return type() == Type::ServerTimestamp; }
    bool isDeleteField() const { return type() == Type::Delete; }
    bool isSentinel() const { return isServerTimestamp() || isDeleteField(); }

    // Typed accessors; each requires the matching type (checked with the is* functions).
    bool asBool() const { return std::get<bool>(m_v); }
    int64_t asInteger() const { return std::get<int64_t>(m_v); }
    double asDouble() const { return std::get<double>(m_v); }
    // Either number kind as a double.
    double asNumber() const { return isInteger() ? static_cast<double>(asInteger()) : asDouble(); }
    const std::string& asString() const { return std::get<std::string>(m_v); }
    std::string& asString() { return std::get<std::string>(m_v); }
    Timestamp asTimestamp() const { return std::get<Timestamp>(m_v); }
    const Array& asArray() const { return std::get<Array>(m_v); }
    Array& asArray() { return std::get<Array>(m_v); }
    const Map& asMap() const { return std::get<cloud::Map>(m_v); }
    Map& asMap() { return std::get<cloud::Map>(m_v); }

    // Structural equality: same type and same content (1 != 1.0 here; NaN == NaN).
    bool operator==(const Value& other) const;

    // For diagnostics and tests.
    std::string debugString() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Timestamp, Array, cloud::Map,
                 ServerTimestampSentinel, DeleteFieldSentinel>
        m_v;
};

class Map::const_iterator {
public:
    using value_type = std::pair<const std::string&, const Value&>;
    const_iterator(const Map* m, size_t i) : m_map(m), m_i(i) {}
    value_type operator*() const { return {m_map->m_keys[m_i], m_map->m_values[m_i]}; }
    const_iterator& operator++() {
        ++m_i;
        return *this;
    }
    bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }
    bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

private:
    const Map* m_map;
    size_t m_i;
};

inline const Value& Map::valueAt(size_t i) const {
    return m_values[i];
}
inline Value& Map::valueAt(size_t i) {
    return m_values[i];
}
inline Map::const_iterator Map::begin() const {
    return const_iterator(this, 0);
}
inline Map::const_iterator Map::end() const {
    return const_iterator(this, m_keys.size());
}

// Equality as the document database's equality filters see it: numbers compare by exact
// value across integer and real (1 == 1.0, but 2^53+1 != 2^53 as a real); null matches
// null and NaN matches NaN (the is-null / is-NaN filters); no cross-type equality.
bool filterEquals(const Value& stored, const Value& wanted);

// Total order of values across types, as the database orders a field:
// null < booleans < NaN < numbers < timestamps < strings (byte order) < arrays < maps.
int compareValues(const Value& a, const Value& b);

}  // namespace cloud
