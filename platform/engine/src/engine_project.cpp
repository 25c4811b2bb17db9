/*
 * Derives the engine's asset, ICU data and application library paths from one data folder by plain
 * joining, so a relative folder gives relative paths and the entry point stays empty.
 */
#include "engine/engine.h"

namespace engine {

namespace {
#if defined(_WIN32)
constexpr const char* kSeparator = "\\";
constexpr const char* kApplicationLibrary = "app.so";
#else
constexpr const char* kSeparator = "/";
constexpr const char* kApplicationLibrary = "libapp.so";
#endif
}  // namespace

EngineProject::EngineProject(const std::string& folder)
    : dataFolder(folder),
      assetsPath(folder + kSeparator + "assets"),
      icuDataPath(folder + kSeparator + "icudtl.dat"),
      applicationLibraryPath(folder + kSeparator + kApplicationLibrary) {}

}  // namespace engine
