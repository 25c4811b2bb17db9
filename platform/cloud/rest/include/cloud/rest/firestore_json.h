#pragma once

// cloud::Value in the JSON form of the Firestore v1 REST protocol: integers as decimal texts,
// reals as JSON numbers (or "NaN", "Infinity", "-Infinity"), timestamps as RFC 3339 texts to
// the microsecond, maps and arrays nested. Sentinels have no JSON form: the commit builder
// turns them into transforms and masks before encoding.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cloud/value.h"

namespace cloud::rest {

using Json = nlohmann::ordered_json;

Json encodeValue(const Value& value);
// Throws Exception("internal") for a value the protocol does not define or one out of range.
Value decodeValue(const Json& json);

Json encodeFields(const Map& map);
Map decodeFields(const Json& fields);  // a "fields" object; null or absent gives an empty map

// "1970-01-01T00:00:00.000001Z"; six fractional digits, always UTC.
std::string formatTimestamp(Timestamp t);
// RFC 3339 with any number of fractional digits (finer than microseconds is truncated) and a
// "Z" or numeric offset; nothing when the text is not such a time.
std::optional<Timestamp> parseTimestamp(const std::string& text);

// A field path in the protocol's form: segments that are not plain identifiers in backticks.
std::string encodeFieldPath(const std::vector<std::string>& segments);

}  // namespace cloud::rest
