#pragma once

#include <QString>

#include "prefs/prefs_export.h"

namespace prefs {

// The per-user folder of the program's local data, named by company and then product:
// %APPDATA%/OSTREL DEDIDO DORA/THE VORNAK on Windows, the generic data location elsewhere.
// A non-empty OSTREL_DATA_DIR replaces it wholesale (tests and CI isolate themselves with it).
// Does not create the folder; throws std::runtime_error if no location can be determined.
OSTREL_PREFS_EXPORT QString applicationDataFolder();

// applicationDataFolder(), created if missing. Throws std::runtime_error if it cannot be created.
OSTREL_PREFS_EXPORT QString ensureApplicationDataFolder();

// Creates `folder` and its missing parents owner-only (0700) from the start; true when it is a
// folder afterwards. Folders that exist keep their permissions.
OSTREL_PREFS_EXPORT bool makeOwnerOnlyPath(const QString& folder);

}  // namespace prefs
