#pragma once

// The embedded backend's copy of rules/firestore.rules: who may read or write one document,
// decided from stored documents (the company, the member document the caller's profile points
// at, platformOwners), never from what the request claims about its caller.

#include <cstdint>
#include <optional>
#include <string>

#include "cloud/path.h"
#include "cloud/value.h"

namespace cloud::embedded::access {

struct Caller {
    std::string uid;    // empty: nobody is signed in
    std::string email;  // lower-case
    bool signedIn() const { return !uid.empty(); }
};

enum class Operation { Get, List, Create, Update, Delete };

// The stored documents a decision reads: as they are, and as they will be once the request's
// writes are applied (the two are the same for a read).
class Lookup {
public:
    virtual ~Lookup() = default;
    virtual std::optional<Map> before(const ResourcePath& path) = 0;
    virtual std::optional<Map> after(const ResourcePath& path) = 0;
};

// Whether `caller` may apply `operation` to the document at `path`. `resource` is the stored
// document (for a query: what the query's equality filters fix, or one of its results);
// `incoming` the document as the write would leave it.
bool allows(const Caller& caller, Operation operation, const ResourcePath& path,
            const std::optional<Map>& resource, const std::optional<Map>& incoming,
            Lookup& lookup);

// Whether `caller` may read (or, with `write`, replace) the stored object at `path`, as
// rules/storage.rules decides: a company's branding images.
bool allowsObject(const Caller& caller, bool write, const std::string& path,
                  const std::string& contentType, int64_t size, Lookup& lookup);

}  // namespace cloud::embedded::access
