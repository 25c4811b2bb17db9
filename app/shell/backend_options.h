#pragma once

// The six backend options of a deployment. They come from the build configuration (CMake
// cache variables OSTREL_BACKEND_*, compiled into the application library) or, when present,
// from the file backend-options.json beside the program, which replaces all six:
//
//   {"apiKey": "...", "appId": "...", "messagingSenderId": "...", "projectId": "...",
//    "authDomain": "...", "storageBucket": "..."}
//
// Every key is optional (absent means empty). All six empty selects the embedded backend,
// which needs none. No error message ever quotes a value.

#include <QByteArray>
#include <QString>

#include "cloud/app.h"

namespace ostrel {

inline constexpr const char* kBackendOptionsFileName = "backend-options.json";

// The options a file's text gives; throws std::runtime_error naming `source` and the problem.
cloud::AppOptions parseBackendOptions(const QByteArray& json, const QString& source);

// The file's options when `filePath` exists, otherwise `builtIn`. An unreadable or malformed
// file fails (start-up must not quietly fall back to other options).
cloud::AppOptions resolveBackendOptions(const cloud::AppOptions& builtIn, const QString& filePath);

// backend-options.json in the program's folder.
QString backendOptionsFilePath();

}  // namespace ostrel
