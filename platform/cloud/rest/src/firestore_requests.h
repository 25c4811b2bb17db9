#pragma once

// Request bodies and answers of the Firestore v1 protocol, without any transport: the
// structured query, the writes of a commit (masks, transforms, preconditions) and documents.

#include <optional>
#include <string>
#include <vector>

#include "cloud/backend.h"
#include "cloud/rest/firestore_json.h"

namespace cloud::rest {

class DatabaseNames {
public:
    explicit DatabaseNames(std::string projectId);
    // "projects/p/databases/(default)/documents"
    const std::string& root() const { return m_root; }
    std::string name(const ResourcePath& path) const;
    // The path of a document name of this database, or nothing for any other name.
    std::optional<ResourcePath> path(const std::string& name) const;
    // The root or a document below it, percent-encoded for a URL path.
    QByteArray urlPath(const ResourcePath& path) const;

private:
    std::string m_root;
    QByteArray m_rootUrl;
};

struct StoredDocument {
    DocumentData data;
    std::string updateTime;  // empty when the document does not exist
};

// A "Document" object of the protocol.
StoredDocument decodeDocument(const DatabaseNames& names, const Json& document);

// The body of runQuery for `query` (the parent goes into the URL).
Json encodeQuery(const DatabaseNames& names, const QuerySpec& query);

// The body of runAggregationQuery: the query and its aggregations, named aggregationAlias(i).
Json encodeAggregationQuery(const DatabaseNames& names, const QuerySpec& query,
                            const std::vector<Aggregation>& aggregations);
std::string aggregationAlias(size_t index);

enum class Precondition { None, Exists, UpdateTime, Missing };

// One write of a commit; an update carries "exists" unless `precondition` says otherwise.
Json encodeWrite(const DatabaseNames& names, const Write& write,
                 std::optional<Precondition> precondition = std::nullopt,
                 const std::string& updateTime = {});
// A write that only checks a precondition.
Json encodeVerify(const DatabaseNames& names, const ResourcePath& path, Precondition precondition,
                  const std::string& updateTime = {});

}  // namespace cloud::rest
