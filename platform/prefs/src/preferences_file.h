#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace prefs::detail {

using Json = nlohmann::ordered_json;

// Which version of the file a document was read from: a write through QSaveFile gives the file
// a new inode, so another process's write shows as a different identity.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file at `path`; none when there is none (missing, a folder).
std::optional<FileIdentity> identityOf(const QString& path);

struct Loaded {
    Json doc = Json::object();
    bool keptAside = false;  // the file held no usable object and was moved aside
};

// The document stored at `path`: empty when the file is missing. A file that is not a JSON
// object (or is nested too deep, or holds a number out of range) is renamed aside (never
// overwritten) and an empty document returned.
// Throws std::runtime_error when the file cannot be read or kept aside.
Loaded loadDocument(const QString& path);

// One top-level entry of the file as it is written.
struct Entry {
    const std::string* key;
    const Json* value;
};

// Atomically replaces the file at `path` with an object of `entries`, owner-only from the
// start. The text goes to the file as it is made (no copy of a large file in memory); a value
// that cannot be written leaves the old file as it was. Throws std::runtime_error on any
// failure (`keyForErrors` names the preference in the message).
void writeDocument(const QString& path, const std::vector<Entry>& entries,
                   const std::string& keyForErrors);

// Creates the folders of `path` owner-only; false when they cannot be made.
bool makeFolderOf(const QString& path);

}  // namespace prefs::detail
