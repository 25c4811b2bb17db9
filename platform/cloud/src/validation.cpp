/*
 * Checks paths, writes and queries and turns the first problem found into an invalid-argument
 * exception. The require functions throw it, while checkWrite returns it so that a caller can
 * decide what to do. Writes and query filters both pass their values to checkValue, which walks
 * nested arrays and maps recursively and carries a Context saying which sentinels are allowed at
 * the current spot. The path is checked before the contents, so a bad path is what gets reported
 * when both are wrong.
 */
#include "validation.h"

#include <algorithm>

namespace cloud::validation {

namespace {

// A top-level field value is at depth 1 and each enclosing array or map adds one, so a number
// inside twenty nested maps sits at depth 21 and is refused.
constexpr int kMaxDepth = 20;

Exception invalid(std::string message) {
    return Exception(codes::kInvalidArgument, std::move(message));
}

// Reads the sequence length from the lead byte, then gathers six bits from each following byte.
// For C3 A9 the lead gives length 2 and cp 3, and the second byte makes it (3 << 6) | 0x29 = 0xE9,
// which is accepted. Empty text is valid.
bool validUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c >> 4) == 0xe) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c >> 3) == 0x1e) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // This has to come before the continuation bytes are read, or a sequence cut short by the
        // end of the text would be read past its end.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2)
                return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Well-formed bits are not enough. C0 80 decodes to 0, which fits in one byte, so it is
        // refused as overlong; surrogates and values above 0x10ffff are not valid code points
        // either.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

struct Context {
    bool allowDelete;     // delete sentinel allowed at this position
    bool nestedDeleteOk;  // delete sentinel allowed inside nested maps (merge set)
    // Nested contexts start as copies, so once this is set it stays set for everything below the
    // array, including maps inside it.
    bool inArray = false;
};

// Returns the first problem in the value or anything nested in it. The name in messages grows with
// each map key, as in "a.b", while array elements keep the name of their array. The depth test
// comes first, so it also bounds the recursion.
std::optional<Exception> checkValue(const Value& v, const std::string& where, Context ctx,
                                    int depth) {
    if (depth > kMaxDepth)
        return invalid("the value of \"" + where + "\" is nested too deeply");
    switch (v.type()) {
        case Value::Type::String:
            if (!validUtf8(v.asString()))
                return invalid("the text of \"" + where + "\" is not valid UTF-8");
            return std::nullopt;
        case Value::Type::Delete:
            if (ctx.inArray || !ctx.allowDelete)
                return invalid("deleteField() cannot be used in \"" + where +
                               "\": it is only allowed in update() and in set() with merge");
            return std::nullopt;
        case Value::Type::ServerTimestamp:
            if (ctx.inArray)
                return invalid("serverTimestamp() cannot be used inside an array (\"" + where +
                               "\")");
            return std::nullopt;
        case Value::Type::Array: {
            Context inner = ctx;
            inner.inArray = true;
            for (const auto& e : v.asArray()) {
                // Only direct nesting is refused. An array inside a map inside an array passes,
                // because the element seen here is then the map.
                if (e.isArray())
                    return invalid("\"" + where + "\" holds an array inside an array");
                if (auto err = checkValue(e, where, inner, depth + 1))
                    return err;
            }
            return std::nullopt;
        }
        case Value::Type::Map: {
            for (const auto& [k, e] : v.asMap()) {
                if (k.empty())
                    return invalid("\"" + where + "\" holds an empty field name");
                if (!validUtf8(k))
                    return invalid("a field name in \"" + where + "\" is not valid UTF-8");
                Context inner = ctx;
                // Permission to delete is worked out again at each map level. In an update, "a.b"
                // may be set to the delete sentinel because it is a top-level entry, but a map
                // given for "a" may not hold one under "b". A merging set allows both, as long as
                // no array lies in between.
                inner.allowDelete = ctx.nestedDeleteOk && !ctx.inArray;
                if (auto err = checkValue(e, where + "." + k, inner, depth + 1))
                    return err;
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

void requireDocumentPath(const ResourcePath& path) {
    if (auto p = path.problem())
        throw invalid(*p);
    if (!path.isDocumentPath())
        throw invalid("\"" + path.toString() +
                      "\" is not a document path (it needs an even number of segments)");
}

void requireCollectionPath(const ResourcePath& path) {
    if (auto p = path.problem())
        throw invalid(*p);
    if (!path.isCollectionPath())
        throw invalid("\"" + path.toString() +
                      "\" is not a collection path (it needs an odd number of segments)");
}

std::optional<Exception> checkWrite(const Write& write) {
    if (auto p = write.path.problem())
        return invalid(*p);
    if (!write.path.isDocumentPath())
        return invalid("\"" + write.path.toString() + "\" is not a document path");
    switch (write.kind) {
        case Write::Kind::Delete:
            return std::nullopt;
        case Write::Kind::Set:
        case Write::Kind::MergeSet: {
            bool merge = write.kind == Write::Kind::MergeSet;
            // Keys of a set are plain field names, so a dot in one is not treated as a separator.
            // An empty document is accepted here, unlike an empty update.
            for (const auto& [k, v] : write.data) {
                if (k.empty())
                    return invalid("a field name must not be empty");
                if (!validUtf8(k))
                    return invalid("a field name is not valid UTF-8");
                if (auto err = checkValue(v, k, Context{merge, merge}, 1))
                    return err;
            }
            return std::nullopt;
        }
        case Write::Kind::Update: {
            if (write.data.empty())
                return invalid("an update needs at least one field");
            std::vector<std::vector<std::string>> paths;
            for (const auto& [k, v] : write.data) {
                // Keys of an update are dotted paths, so "a.b" addresses field "b" inside "a" and
                // has to pass the field path rules too.
                FieldPath field(k);
                if (auto p = field.problem())
                    return invalid(*p);
                if (!validUtf8(k))
                    return invalid("a field name is not valid UTF-8");
                if (auto err = checkValue(v, k, Context{true, false}, 1))
                    return err;
                paths.push_back(field.parts());
            }
            // Sorted, a path is directly followed by the paths it is a prefix of.
            std::sort(paths.begin(), paths.end());
            // Looking at neighbours is enough because the lists of parts are sorted, not the
            // dotted strings. As strings, "a-b" would fall between "a" and "a.b" and hide the
            // clash; as parts, "a" is followed directly by "a", "b".
            for (size_t i = 1; i < paths.size(); ++i) {
                const auto& a = paths[i - 1];
                const auto& b = paths[i];
                if (a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin()))
                    return invalid("the update names both \"" + FieldPath::fromSegments(a).toString() +
                                   "\" and \"" + FieldPath::fromSegments(b).toString() +
                                   "\", a field inside it");
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void requireValidWrite(const Write& write) {
    if (auto err = checkWrite(write))
        throw *err;
}

void requireValidQuery(const QuerySpec& query) {
    requireCollectionPath(query.collection);
    for (const auto& f : query.filters) {
        if (auto p = f.field.problem())
            throw invalid(*p);
        // A document id is compared as text and must itself be a legal path segment, so "x/y" is
        // refused here.
        if (f.field.isDocumentId()) {
            if (!f.value.isString())
                throw invalid("a document id filter needs a text value");
            if (auto p = segmentProblem(f.value.asString()))
                throw invalid("invalid document id filter: " + *p);
        }
        if (f.value.isSentinel())
            throw invalid("a filter value cannot be a sentinel");
        if (auto err = checkValue(f.value, f.field.toString(), Context{false, false}, 1))
            throw *err;
    }
    for (const auto& order : query.orders) {
        if (auto p = order.field.problem())
            throw invalid(*p);
    }
    // A query without a limit passes; a limit of zero is refused just like a negative one.
    if (query.limit && *query.limit <= 0)
        throw invalid("a query limit must be positive");
}

}  // namespace cloud::validation
