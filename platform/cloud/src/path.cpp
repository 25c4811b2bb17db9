/*
 * Splits slash-separated resource paths and dot-separated field paths into parts, joins them back
 * into text and reports what is wrong with them. Building a path does not validate it: empty or
 * forbidden parts are stored as given. The fault shows only when a caller asks problem(), which
 * returns a message for the first one found or nothing, so that call has to come before a path is
 * relied on.
 */
#include "cloud/path.h"

namespace cloud {

namespace {
constexpr size_t kMaxIdBytes = 1500;
}

std::optional<std::string> segmentProblem(std::string_view id) {
    if (id.empty())
        return std::string("an id must not be empty");
    if (id.find('/') != std::string_view::npos)
        return "the id \"" + std::string(id) + "\" contains \"/\"";
    if (id == "." || id == "..")
        return "the id \"" + std::string(id) + "\" is not allowed";
    if (id.size() > kMaxIdBytes)
        return std::string("an id must be at most 1500 bytes");
    // The length test keeps the two pairs of underscores from overlapping: "___" passes, while
    // "____" and "__a__" are reserved.
    if (id.size() >= 4 && id.substr(0, 2) == "__" && id.substr(id.size() - 2) == "__")
        return "the id \"" + std::string(id) + "\" is reserved";
    return std::nullopt;
}

// Stray slashes are kept as empty segments: "a//b" becomes "a", "", "b" and "a/" becomes "a", "".
// That lets problem() refuse such a path instead of it quietly naming another resource.
ResourcePath ResourcePath::fromString(std::string_view path) {
    std::vector<std::string> segments;
    if (path.empty())
        return ResourcePath();
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            segments.emplace_back(path.substr(start));
            break;
        }
        segments.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return ResourcePath(std::move(segments));
}

// The segment is appended whole, so a "/" inside it does not split it and is reported by problem()
// later.
ResourcePath ResourcePath::child(std::string segment) const {
    auto s = m_segments;
    s.push_back(std::move(segment));
    return ResourcePath(std::move(s));
}

ResourcePath ResourcePath::parent() const {
    // Stepping back from end() is undefined for an empty vector, so the parent of an empty path is
    // again an empty path.
    if (m_segments.empty())
        return {};
    return ResourcePath(std::vector<std::string>(m_segments.begin(), m_segments.end() - 1));
}

std::string ResourcePath::toString() const {
    std::string out;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (i)
            out += '/';
        out += m_segments[i];
    }
    return out;
}

std::optional<std::string> ResourcePath::problem() const {
    if (m_segments.empty())
        return std::string("the path is empty");
    for (const auto& s : m_segments) {
        if (auto p = segmentProblem(s))
            return "invalid path \"" + toString() + "\": " + *p;
    }
    return std::nullopt;
}

// An empty string still yields one empty part, so problem() complains about an empty field name
// and not about an empty path.
FieldPath::FieldPath(std::string_view dotted) : m_dotted(true) {
    size_t start = 0;
    while (true) {
        size_t dot = dotted.find('.', start);
        if (dot == std::string_view::npos) {
            m_parts.emplace_back(dotted.substr(start));
            break;
        }
        m_parts.emplace_back(dotted.substr(start, dot - start));
        start = dot + 1;
    }
}

// Each part is taken whole, so the single part "a.b" stays one name, although toString() prints it
// just like the two parts "a" and "b".
FieldPath FieldPath::fromSegments(std::vector<std::string> parts) {
    FieldPath f;
    f.m_parts = std::move(parts);
    return f;
}

FieldPath FieldPath::documentId() {
    FieldPath f;
    f.m_documentId = true;
    return f;
}

std::string FieldPath::toString() const {
    if (m_documentId)
        return "__name__";
    std::string out;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (i)
            out += '.';
        out += m_parts[i];
    }
    return out;
}

std::optional<std::string> FieldPath::problem() const {
    // This path carries no parts, so it must return before the empty test below, which would
    // refuse it.
    if (m_documentId)
        return std::nullopt;
    if (m_parts.empty())
        return std::string("a field path must not be empty");
    for (const auto& p : m_parts) {
        if (p.empty())
            return "invalid field path \"" + toString() + "\": empty field name";
    }
    if (m_dotted && toString().find_first_of("~*/[]") != std::string::npos)
        return "invalid field path \"" + toString() +
               "\": it must not contain '~', '*', '/', '[' or ']'";
    return std::nullopt;
}

}  // namespace cloud
