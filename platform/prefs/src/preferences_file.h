#pragma once

#include <QString>

#include <string>

#include <nlohmann/json.hpp>

namespace prefs::detail {

using Json = nlohmann::ordered_json;

// The document stored at `path`: empty when the file is missing. A file that is not a JSON
// object is renamed aside (never overwritten) and an empty document returned.
// Throws std::runtime_error when the file cannot be read or kept aside.
Json loadDocument(const QString& path);

// Atomically replaces the file at `path` with `doc` in which `key` is set to `*value`, or left out
// when `value` is null. `doc` itself is not changed. Throws std::runtime_error on any failure.
void writeDocument(const QString& path, const Json& doc, const std::string& key, const Json* value);

}  // namespace prefs::detail
