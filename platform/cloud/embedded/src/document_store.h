#pragma once

// Documents on SQLite. Each document row holds its encoded field map and the commit
// sequence number of its last change (the version that optimistic transactions check).
// A top-level field an equality query filters on is indexed for its collection from then on
// (its scalar values copied into an index table), so later queries do not scan the collection
// and fields nobody queries cost no space. Likewise a field an aggregation query sums keeps
// each document's value of it by document id, so that sums read those values alone.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/backend.h"

namespace cloud::embedded {

class Core;

class DocumentStore {
public:
    explicit DocumentStore(Core& core);
    ~DocumentStore();

    struct Stored {
        bool exists = false;
        Map data;
        int64_t version = 0;  // 0 when missing
    };
    Stored read(const ResourcePath& path);
    std::vector<DocumentData> query(const QuerySpec& query);
    // The query's documents one at a time, decoded into one reused map, in the query's order.
    void visit(const QuerySpec& query, const DocumentVisitor& visitor);
    // Counts in SQL, and sums over the stored values, where SQL alone decides the documents.
    std::vector<Value> aggregate(const QuerySpec& query,
                                 const std::vector<Aggregation>& aggregations);

    using Versions = std::map<std::string, int64_t>;
    // Applies every write or none. With `expected`, each listed document must still have
    // that version (0 = still missing), else Exception("aborted").
    void commitNow(const std::vector<Write>& writes, const Versions* expected);

    struct Watcher;
    struct Registry;
    uint64_t addQueryWatcher(QuerySpec query,
                             std::function<void(std::vector<DocumentData>)> onResult,
                             std::function<void(const Exception&)> onError);
    uint64_t addDocumentWatcher(ResourcePath path, std::function<void(DocumentData)> onResult,
                                std::function<void(const Exception&)> onError);
    std::shared_ptr<Registry> registry() const { return m_registry; }

private:
    void storeDocument(const std::string& collection, const std::string& id, const Map& data,
                       int64_t version);
    void deleteDocument(const std::string& collection, const std::string& id);
    // A top-level field whose values a collection keeps beside its documents: in the equality
    // index, and/or by document id for sums.
    struct KeptField {
        std::string name;
        bool indexed = false;
        bool summed = false;
    };
    std::vector<KeptField> keptFields(const std::string& collection);
    // The rows (id, stored bytes) SQL picks for the query, in document-id order in the query's
    // direction, until `row` returns false; filters beyond the plan's, and field orders, are
    // the caller's.
    void scanRows(const QuerySpec& query,
                  const std::function<bool(std::string_view, std::string_view)>& row);
    // Lists the field (indexed, or summed) and keeps the collection's stored values of it, once.
    void ensureKept(const std::string& collection, const std::string& field, bool summed);
    // Every commit notes its sequence number beside the counts and summed values it kept;
    // one that did not (a program before them) makes them be taken afresh.
    void markKeptCurrent(int64_t seq);
    void dropKeptIfStale();
    // The number of documents in `collection`, counted once and then kept by the commits.
    int64_t countOf(const std::string& collection);
    // Sets or (for none) removes one document's value of a summed field.
    void keepSummedValue(const std::string& collection, const std::string& field,
                         const std::string& id, const Value* value);
    void indexValue(const std::string& collection, const std::string& field, const std::string& id,
                    const Value& value);
    void unindexValue(const std::string& collection, const std::string& field,
                      const std::string& id, const Value& value);
    int64_t nextSequence();
    void schedule(uint64_t watcherId);
    void notify(const std::set<std::string>& collections, const std::set<std::string>& documents);

    Core& m_core;
    std::shared_ptr<Registry> m_registry;
};

}  // namespace cloud::embedded
