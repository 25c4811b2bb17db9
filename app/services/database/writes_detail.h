#pragma once

// Checks shared by the data service's writes and transactions.

#include <string>
#include <string_view>

#include <cloud/path.h>

#include "services/service_error.h"

namespace ostrel::detail {

// Ids taken from stored or queued records become one path segment; one that cannot ("a/b",
// "", "..") must fail clearly instead of addressing another document.
inline void requireSegment(std::string_view what, const std::string& id) {
    if (auto problem = cloud::segmentProblem(id))
        throw ServiceError("Invalid " + std::string(what) + " ID: " + *problem + ".");
}

}  // namespace ostrel::detail
