#pragma once

#include <vector>

#include "cloud/backend.h"

namespace cloud::validation {

// One to five aggregations; a sum names a field (not the document id).
void requireValidAggregations(const std::vector<Aggregation>& aggregations);

}  // namespace cloud::validation
