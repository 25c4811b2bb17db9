#pragma once

// Compact binary form of document maps as stored in the database. Decoding checks every
// length, so a damaged row fails with an error instead of reading out of bounds.

#include <optional>
#include <string>
#include <string_view>

#include "cloud/value.h"

namespace cloud::embedded {

std::string encodeMap(const Map& map);
// Throws cloud::Exception("internal") for malformed bytes.
Map decodeMap(std::string_view bytes);
// As decodeMap, into `into`, reusing what it holds; on a throw `into` holds part of a document.
void decodeMapInto(std::string_view bytes, Map& into);
// One top-level field of an encoded map, or nothing when it is absent.
std::optional<Value> decodeField(std::string_view bytes, std::string_view key);

}  // namespace cloud::embedded
