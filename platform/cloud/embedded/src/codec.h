#pragma once

// Compact binary form of document maps as stored in the database. Decoding checks every
// length, so a damaged row fails with an error instead of reading out of bounds.

#include <string>
#include <string_view>

#include "cloud/value.h"

namespace cloud::embedded {

std::string encodeMap(const Map& map);
// Throws cloud::Exception("internal") for malformed bytes.
Map decodeMap(std::string_view bytes);

}  // namespace cloud::embedded
