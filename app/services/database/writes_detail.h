#pragma once

// Checks shared by the data service's writes and transactions.

#include <string>
#include <string_view>

#include <cloud/path.h>
#include <cloud/value.h>

#include "services/service_error.h"

namespace ostrel {
class DatabaseService;
namespace activity {
struct PerformerSource;
}
}  // namespace ostrel

namespace ostrel::detail {

// Who the activity records of the signed-in account name, from its profile.
activity::PerformerSource performerSource(DatabaseService& service, cloud::Map profile,
                                          std::string companyId);

// Ids taken from stored or queued records become one path segment; one that cannot ("a/b",
// "", "..") must fail clearly instead of addressing another document.
inline void requireSegment(std::string_view what, const std::string& id) {
    if (auto problem = cloud::segmentProblem(id))
        throw ServiceError("Invalid " + std::string(what) + " ID: " + *problem + ".");
}

}  // namespace ostrel::detail
