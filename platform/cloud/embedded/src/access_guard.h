#pragma once

// Where the embedded backend's client requests meet the access rules (access_rules.h). Each
// check runs synchronously right where the store is read or written, so the stored documents
// it decides from are the ones the request sees. A refused request fails with
// "permission-denied" and changes nothing. Service-side writes (EmbeddedBackend) skip it.

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <vector>

#include "cloud/backend.h"

namespace cloud::embedded {

class Core;

class AccessGuard {
public:
    using CurrentUser = std::function<std::optional<UserRecord>()>;
    AccessGuard(Core& core, CurrentUser currentUser);

    void checkGet(const DocumentData& document);
    // The query as a whole (what its equality filters fix, as a cloud project decides a query
    // before running it), then every document it returned.
    void checkQuery(const QuerySpec& query, const std::vector<DocumentData>& results);
    // The same in two steps, for a query read one document at a time: the query as a whole
    // now, then the returned check for each document as it is read.
    using DocumentCheck = std::function<void(const ResourcePath&, const Map&)>;
    DocumentCheck checkQueryScope(const QuerySpec& query);
    void checkWrites(const std::vector<Write>& writes);
    // Objects fail with "unauthorized", as the storage service's refusals do.
    void checkObjectRead(const std::string& path);
    void checkObjectWrite(const std::string& path, const std::string& contentType, int64_t size);

private:
    Core& m_core;
    CurrentUser m_currentUser;
};

// Make a watcher's deliveries pass the guard: a refused result reaches `onError` instead,
// and nothing is delivered after it. Nothing changes when the rules are off.
void guardQueryWatch(Core& core, const QuerySpec& query,
                     std::function<void(std::vector<DocumentData>)>& onResult,
                     std::function<void(const Exception&)>& onError);
void guardDocumentWatch(Core& core, std::function<void(DocumentData)>& onResult,
                        std::function<void(const Exception&)>& onError);

// The core's guard, or nothing when the backend runs without access rules.
AccessGuard* accessGuard(Core& core);

}  // namespace cloud::embedded
