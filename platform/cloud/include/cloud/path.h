#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// A slash-separated path of collection and document ids below the database root.
class ResourcePath {
public:
    ResourcePath() = default;
    explicit ResourcePath(std::vector<std::string> segments) : m_segments(std::move(segments)) {}
    // Splits on "/". Empty segments are kept so that validation reports them.
    static ResourcePath fromString(std::string_view path);

    const std::vector<std::string>& segments() const { return m_segments; }
    size_t size() const { return m_segments.size(); }
    bool empty() const { return m_segments.empty(); }
    const std::string& last() const { return m_segments.back(); }
    ResourcePath child(std::string segment) const;
    ResourcePath parent() const;
    std::string toString() const;
    bool isDocumentPath() const { return !empty() && m_segments.size() % 2 == 0; }
    bool isCollectionPath() const { return m_segments.size() % 2 == 1; }

    // Why the path is unusable, or nothing when every segment is a valid id.
    std::optional<std::string> problem() const;

    bool operator==(const ResourcePath&) const = default;
    auto operator<=>(const ResourcePath&) const = default;

private:
    std::vector<std::string> m_segments;
};

// Why `id` cannot be one path segment, or nothing when it can.
std::optional<std::string> segmentProblem(std::string_view id);

// A field inside a document: a dotted name ("a.b") or the document id pseudo-field.
class FieldPath {
public:
    FieldPath() = default;
    // "a.b" names field b inside map a. A dotted text cannot hold '~', '*', '/', '[' or ']'
    // (problem() says so); fromSegments takes any names.
    FieldPath(const char* dotted) : FieldPath(std::string_view(dotted)) {}
    FieldPath(std::string_view dotted);
    FieldPath(const std::string& dotted) : FieldPath(std::string_view(dotted)) {}
    static FieldPath fromSegments(std::vector<std::string> parts);
    static FieldPath documentId();

    bool isDocumentId() const { return m_documentId; }
    const std::vector<std::string>& parts() const { return m_parts; }
    std::string toString() const;
    std::optional<std::string> problem() const;

    // The same field, however it was written.
    bool operator==(const FieldPath& o) const {
        return m_parts == o.m_parts && m_documentId == o.m_documentId;
    }

private:
    std::vector<std::string> m_parts;
    bool m_documentId = false;
    bool m_dotted = false;
};

}  // namespace cloud
