#pragma once

#include <optional>

#include "cloud/backend.h"

namespace cloud::embedded {

// The document's content after `write` (nothing = deleted), given its current content
// (nothing = missing). Sentinels are resolved: server timestamps become `serverTime`.
// An update of a missing document throws Exception("not-found").
std::optional<Map> applyWrite(const std::optional<Map>& current, const Write& write,
                              Timestamp serverTime);

}  // namespace cloud::embedded
