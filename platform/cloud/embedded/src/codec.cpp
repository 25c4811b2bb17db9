/*
 * Turns a Map into a compact byte string and back. A map is a count followed by its keys and
 * values; a value is a tag byte followed by its payload, with lengths and counts as varints and
 * numbers and timestamps as eight bytes. encodeMapInto() and encodeValue() call each other for
 * nested data, and Reader walks the same layout with one advancing position, throwing when the
 * bytes run out or make no sense. decodeMap() builds a new Map, decodeMapInto() reuses one, and
 * decodeField() stops at the field it was asked for.
 */
#include "codec.h"

#include <cstring>

#include "cloud/exception.h"

namespace cloud::embedded {

namespace {

// These numbers are stored, so a changed one would make existing documents read wrongly; a new
// type needs an unused number and a case in encodeValue(), value() and skipValue().
enum Tag : unsigned char {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInt = 3,
    kDouble = 4,
    kString = 5,
    kTimestamp = 6,
    kArray = 7,
    kMap = 8,
};

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02,
// and 0 is one zero byte.
void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Shifts instead of copying memory, so the bytes come out lowest first on any machine.
void putFixed(std::string& out, uint64_t v) {
    char buf[8];
    for (int i = 0; i < 8; ++i)
        buf[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(buf, 8);
}

void encodeValue(std::string& out, const Value& v);

// A map with "a" set to true becomes 01 01 61 02: one entry, key length one, the letter, the tag
// for true.
void encodeMapInto(std::string& out, const Map& m) {
    putVarint(out, m.size());
    for (const auto& [k, e] : m) {
        putVarint(out, k.size());
        out += k;
        encodeValue(out, e);
    }
}

void encodeValue(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out.push_back(kNull);
            break;
        case Value::Type::Boolean:
            out.push_back(v.asBool() ? kTrue : kFalse);
            break;
        case Value::Type::Integer:
            out.push_back(kInt);
            putFixed(out, static_cast<uint64_t>(v.asInteger()));
            break;
        case Value::Type::Double: {
            out.push_back(kDouble);
            uint64_t bits;
            double d = v.asDouble();
            // The bit pattern is copied, so values such as -0.0 keep their exact form.
            std::memcpy(&bits, &d, 8);
            putFixed(out, bits);
            break;
        }
        case Value::Type::String:
            out.push_back(kString);
            putVarint(out, v.asString().size());
            out += v.asString();
            break;
        case Value::Type::Timestamp:
            out.push_back(kTimestamp);
            putFixed(out, static_cast<uint64_t>(v.asTimestamp().micros));
            break;
        case Value::Type::Array:
            out.push_back(kArray);
            putVarint(out, v.asArray().size());
            for (const auto& e : v.asArray())
                encodeValue(out, e);
            break;
        case Value::Type::Map:
            out.push_back(kMap);
            encodeMapInto(out, v.asMap());
            break;
        case Value::Type::ServerTimestamp:
        case Value::Type::Delete:
            // Resolved before storing; reaching here is a programming error.
            throw Exception(codes::kInternal, "A sentinel value cannot be stored.");
    }
}

// Views the bytes without owning them, so they have to outlive the reader. m_pos stays at or below
// m_in.size(), which keeps the subtractions in the bounds checks from wrapping round.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}

    [[noreturn]] static void damaged() {
        throw Exception(codes::kInternal, "A stored document is damaged and cannot be read.");
    }
    unsigned char byte() {
        if (m_pos >= m_in.size())
            damaged();
        return static_cast<unsigned char>(m_in[m_pos++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Ten bytes cover 64 bits; if the tenth still says more follow, the data is damaged.
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned char b = byte();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged();
    }
    uint64_t fixed() {
        if (m_in.size() - m_pos < 8)
            damaged();
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(m_in[m_pos + i])) << (8 * i);
        m_pos += 8;
        return v;
    }
    std::string text() {
        uint64_t n = varint();
        // Compared with the bytes left, since m_pos + n could overflow for a damaged length.
        if (n > m_in.size() - m_pos)
            damaged();
        std::string s(m_in.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    size_t count() {
        uint64_t n = varint();
        // Every element takes at least one byte: a larger count is damage.
        if (n > m_in.size() - m_pos)
            damaged();
        return static_cast<size_t>(n);
    }
    bool atEnd() const { return m_pos == m_in.size(); }

    Value value(int depth) {
        // Bounds the recursion on damaged input: top-level fields are at depth 0, and depth 65 is
        // refused.
        if (depth > 64)
            damaged();
        switch (byte()) {
            case kNull:
                return Value();
            case kFalse:
                return Value(false);
            case kTrue:
                return Value(true);
            case kInt:
                return Value(static_cast<int64_t>(fixed()));
            case kDouble: {
                uint64_t bits = fixed();
                double d;
                std::memcpy(&d, &bits, 8);
                return Value(d);
            }
            case kString:
                return Value(text());
            case kTimestamp:
                return Value(Timestamp{static_cast<int64_t>(fixed())});
            case kArray: {
                size_t n = count();
                Array a;
                // count() has held n to the bytes left, so a damaged count cannot ask for a
                // reserve larger than the input.
                a.reserve(n);
                for (size_t i = 0; i < n; ++i)
                    a.push_back(value(depth + 1));
                return Value(std::move(a));
            }
            case kMap:
                return Value(map(depth + 1));
            default:
                damaged();
        }
    }
    Map map(int depth) {
        size_t n = count();
        Map m;
        m.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            std::string k = text();
            m.appendUnique(std::move(k), value(depth));
        }
        return m;
    }

    // Decodes into `m`, reusing its entries where the keys agree (documents of one kind are
    // laid out alike) and the room of its texts, so a whole list decodes without allocating.
    void mapInto(Map& m, int depth) {
        const size_t n = count();
        m.truncate(n);
        for (size_t i = 0; i < n; ++i) {
            const std::string_view k = textView();
            if (i < m.size() && m.keyAt(i) == k) {
                valueInto(m.valueAt(i), depth);
            } else {
                // The first key that differs drops the old entries from here on, and the rest are
                // appended: reading a, x, c over an old a, b, c keeps a and builds x and c anew.
                m.truncate(i);
                m.appendUnique(std::string(k), value(depth));
            }
        }
    }
    void valueInto(Value& v, int depth) {
        // Looks at the tag without consuming it, because value() below has to read it itself. Just
        // strings keep their room; other types are rebuilt.
        if (m_pos < m_in.size() && static_cast<unsigned char>(m_in[m_pos]) == kString &&
            v.isString()) {
            ++m_pos;
            v.asString().assign(textView());
            return;
        }
        v = value(depth);
    }

    std::string_view textView() {
        uint64_t n = varint();
        if (n > m_in.size() - m_pos)
            damaged();
        std::string_view s = m_in.substr(m_pos, n);
        m_pos += n;
        return s;
    }
    void skip(size_t n) {
        if (n > m_in.size() - m_pos)
            damaged();
        m_pos += n;
    }
    // Has to follow value() step for step: a payload skipped by the wrong length would make the
    // next key start in the wrong place.
    void skipValue(int depth) {
        if (depth > 64)
            damaged();
        switch (byte()) {
            case kNull:
            case kFalse:
            case kTrue:
                return;
            case kInt:
            case kDouble:
            case kTimestamp:
                skip(8);
                return;
            case kString:
                textView();
                return;
            case kArray: {
                size_t n = count();
                for (size_t i = 0; i < n; ++i)
                    skipValue(depth + 1);
                return;
            }
            case kMap: {
                size_t n = count();
                for (size_t i = 0; i < n; ++i) {
                    textView();
                    skipValue(depth + 1);
                }
                return;
            }
            default:
                damaged();
        }
    }
    // The top-level field `key`, skipping the others without building them.
    std::optional<Value> field(std::string_view key) {
        size_t n = count();
        for (size_t i = 0; i < n; ++i) {
            // textView() has moved past the key either way, so the value comes next. Returning at
            // the match leaves the later bytes unread and unchecked.
            if (textView() == key)
                return value(0);
            skipValue(0);
        }
        // Absent, as opposed to a stored null, which comes back as a Value.
        return std::nullopt;
    }

private:
    std::string_view m_in;
    size_t m_pos = 0;
};

}  // namespace

std::string encodeMap(const Map& map) {
    std::string out;
    out.reserve(64);
    encodeMapInto(out, map);
    return out;
}

std::optional<Value> decodeField(std::string_view bytes, std::string_view key) {
    Reader r(bytes);
    return r.field(key);
}

// If the bytes prove damaged part way, `into` may be left partly overwritten.
void decodeMapInto(std::string_view bytes, Map& into) {
    Reader r(bytes);
    r.mapInto(into, 0);
    if (!r.atEnd())
        Reader::damaged();
}

Map decodeMap(std::string_view bytes) {
    Reader r(bytes);
    Map m = r.map(0);
    // Bytes left over after the last entry mean damage as well.
    if (!r.atEnd())
        Reader::damaged();
    return m;
}

}  // namespace cloud::embedded
