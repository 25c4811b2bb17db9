#pragma once

// Document values <-> JSON (nlohmann ordered_json), for the JSON texts kept in local
// preferences. Key order is kept, and so is the integer/real distinction: an integer becomes a
// JSON integer, a real a JSON real even when integral (5.0 is written "5.0" and reads back as
// a real).
//
// JSON has no NaN, infinities or timestamps. NaN and infinities are refused with JsonError
// (nlohmann would write them as null). A timestamp is refused by default; with
// JsonTimestamps::AsIsoText it is written as UTC ISO-8601 text ("2025-03-05T09:00:00.000Z"),
// which reads back as that text, not as a timestamp. Write sentinels are always refused.

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <cloud/value.h>

namespace ostrel {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JsonTimestamps { Reject, AsIsoText };

nlohmann::ordered_json toJson(const cloud::Value& value,
                              JsonTimestamps timestamps = JsonTimestamps::Reject);
nlohmann::ordered_json toJson(const cloud::Map& map,
                              JsonTimestamps timestamps = JsonTimestamps::Reject);

// Any JSON value; an integer beyond the int64 range or a non-finite real is refused.
cloud::Value valueFromJson(const nlohmann::ordered_json& json);
// A JSON object.
cloud::Map mapFromJson(const nlohmann::ordered_json& json);

// Compact JSON text of a map; refuses what toJson refuses and texts that are not UTF-8.
std::string toJsonText(const cloud::Map& map, JsonTimestamps timestamps = JsonTimestamps::Reject);
// Parses JSON text holding an object; malformed text throws JsonError.
cloud::Map mapFromJsonText(std::string_view text);

// A record through JSON: its document map, with store timestamps (the credit records' dates)
// as UTC ISO text, which the credit records read back as the same instant.
template <typename Record>
nlohmann::ordered_json recordToJson(const Record& record) {
    return toJson(record.toMap(), JsonTimestamps::AsIsoText);
}
template <typename Record>
Record recordFromJson(const nlohmann::ordered_json& json) {
    return Record::fromMap(mapFromJson(json));
}

}  // namespace ostrel
