#pragma once

// Documents on SQLite. Each document row holds its encoded field map and the commit
// sequence number of its last change (the version that optimistic transactions check).
// Top-level scalar fields are copied into an index table so equality queries do not
// scan the collection.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
    int64_t nextSequence();
    void schedule(uint64_t watcherId);
    void notify(const std::set<std::string>& collections, const std::set<std::string>& documents);

    Core& m_core;
    std::shared_ptr<Registry> m_registry;
};

}  // namespace cloud::embedded
