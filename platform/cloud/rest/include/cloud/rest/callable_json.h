#pragma once

// cloud::Value in the JSON form of the callable-functions protocol: plain JSON, with integers
// beyond 2^53 wrapped as google.protobuf.Int64Value so that they keep every digit.

#include <nlohmann/json.hpp>

#include "cloud/value.h"

namespace cloud::rest {

// Throws Exception("invalid-argument") for values JSON cannot carry (NaN, infinities, sentinels).
nlohmann::ordered_json encodeCallable(const Value& value);
Value decodeCallable(const nlohmann::ordered_json& json);

}  // namespace cloud::rest
