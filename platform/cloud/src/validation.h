#pragma once

// Checks made by the client before a request reaches any backend, so that every backend
// refuses the same malformed input with the same error and touches nothing.

#include <optional>

#include "cloud/backend.h"

namespace cloud::validation {

// Throws Exception("invalid-argument") when the path is not a valid document path.
void requireDocumentPath(const ResourcePath& path);
void requireCollectionPath(const ResourcePath& path);
// Why the write is malformed, or nothing.
std::optional<Exception> checkWrite(const Write& write);
void requireValidWrite(const Write& write);
void requireValidQuery(const QuerySpec& query);

}  // namespace cloud::validation
