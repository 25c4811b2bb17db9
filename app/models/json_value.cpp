/*
 * Converts document values to JSON and back with two mirrored recursive functions, write and read.
 * Both carry the path of the current element, used only for error text, and throw JsonError at the
 * first value they cannot convert, so no partial result is returned. The public functions start
 * the recursion, and the text functions add dumping or parsing and turn the library's exceptions
 * into JsonError.
 */
#include "models/json_value.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "models/date_time.h"

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

// The top level has an empty path, so it gets wording of its own.
std::string at(const std::string& path) {
    return path.empty() ? "at the top level" : "at " + path;
}

// The path grows with the recursion: for a map whose "items" list starts with a map holding a NaN
// "price", it goes from "" to "items", "items[0]" and "items[0].price", and the error ends with
// "at items[0].price".
Json write(const cloud::Value& v, JsonTimestamps timestamps, const std::string& path) {
    using T = cloud::Value::Type;
    switch (v.type()) {
        case T::Null:
            return nullptr;
        case T::Boolean:
            return v.asBool();
        case T::Integer:
            return v.asInteger();
        case T::Double:
            if (!std::isfinite(v.asDouble())) {
                throw JsonError("JSON cannot hold the real " +
                                std::string(std::isnan(v.asDouble()) ? "NaN" : "infinity") + " " +
                                at(path));
            }
            return v.asDouble();
        case T::String:
            return v.asString();
        case T::Timestamp:
            if (timestamps == JsonTimestamps::Reject) {
                throw JsonError("JSON cannot hold a timestamp " + at(path));
            }
            // Converted to UTC first, so the text does not depend on the time zone of the device.
            return DateTime::fromTimestamp(v.asTimestamp()).toUtc().toIsoString();
        case T::Array: {
            Json out = Json::array();
            const cloud::Array& a = v.asArray();
            for (size_t i = 0; i < a.size(); ++i) {
                out.push_back(write(a[i], timestamps, path + "[" + std::to_string(i) + "]"));
            }
            return out;
        }
        case T::Map: {
            Json out = Json::object();
            for (const auto& [k, e] : v.asMap()) {
                // A top-level key has no leading dot. Assigning a new key to an ordered_json
                // object appends it, which keeps the order of the map.
                out[k] = write(e, timestamps, path.empty() ? k : path + "." + k);
            }
            return out;
        }
        // Sentinels leave the switch and reach the throw below.
        case T::ServerTimestamp:
        case T::Delete:
            break;
    }
    throw JsonError("JSON cannot hold a write sentinel " + at(path));
}

cloud::Value read(const Json& j, const std::string& path) {
    switch (j.type()) {
        case Json::value_t::null:
            return cloud::Value();
        case Json::value_t::boolean:
            return cloud::Value(j.get<bool>());
        case Json::value_t::number_integer:
            return cloud::Value(static_cast<long long>(j.get<int64_t>()));
        // The parser stores non-negative integers as unsigned, so an ordinary 5 arrives here and
        // negative ones in the case above. 9223372036854775807 still fits; 9223372036854775808 is
        // refused, since the cast would make it negative.
        case Json::value_t::number_unsigned: {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                throw JsonError("JSON integer " + std::to_string(u) +
                                " is outside the 64-bit range " + at(path));
            }
            return cloud::Value(static_cast<long long>(u));
        }
        case Json::value_t::number_float: {
            const double d = j.get<double>();
            // Parsing text such as 1e999 already fails in the library; this check covers a Json
            // value built in memory.
            if (!std::isfinite(d))
                throw JsonError("JSON real is not finite " + at(path));
            return cloud::Value(d);
        }
        case Json::value_t::string:
            return cloud::Value(j.get_ref<const std::string&>());
        case Json::value_t::array: {
            cloud::Array out;
            out.reserve(j.size());
            size_t i = 0;
            for (const Json& e : j) {
                out.push_back(read(e, path + "[" + std::to_string(i++) + "]"));
            }
            return cloud::Value(std::move(out));
        }
        case Json::value_t::object: {
            cloud::Map out;
            for (const auto& [k, e] : j.items()) {
                out.set(k, read(e, path.empty() ? k : path + "." + k));
            }
            return cloud::Value(std::move(out));
        }
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    throw JsonError("JSON value of an unsupported kind " + at(path));
}

}  // namespace

Json toJson(const cloud::Value& value, JsonTimestamps timestamps) {
    return write(value, timestamps, "");
}

Json toJson(const cloud::Map& map, JsonTimestamps timestamps) {
    // Starting from an object makes an empty map give {} instead of null. Passing the key as the
    // path gives the same error paths as write does for a top-level map.
    Json out = Json::object();
    for (const auto& [k, e] : map)
        out[k] = write(e, timestamps, k);
    return out;
}

cloud::Value valueFromJson(const Json& json) {
    return read(json, "");
}

cloud::Map mapFromJson(const Json& json) {
    // Checked before reading, so that asMap below is called on a map; a list gives "Expected a
    // JSON object, found array".
    if (!json.is_object()) {
        throw JsonError(std::string("Expected a JSON object, found ") + json.type_name());
    }
    return read(json, "").asMap();
}

std::string toJsonText(const cloud::Map& map, JsonTimestamps timestamps) {
    const Json json = toJson(map, timestamps);
    // dump throws on text that is not valid UTF-8, so this failure appears only here and not in
    // toJson.
    try {
        return json.dump();
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("Cannot write JSON: ") + e.what());
    }
}

cloud::Map mapFromJsonText(std::string_view text) {
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("Malformed JSON: ") + e.what());
    }
    // Outside the try block: text such as [1] is well formed, and it is mapFromJson that refuses
    // it.
    return mapFromJson(json);
}

}  // namespace ostrel
