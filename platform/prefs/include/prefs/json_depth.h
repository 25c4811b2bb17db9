#pragma once

#include <string_view>

#include "prefs/prefs_export.h"

namespace prefs {

// How deep stored JSON text may nest arrays and objects. The JSON parser and writer recurse,
// so deeper text (a damaged or hostile file) is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 256;

// Whether `text` opens more than `limit` arrays or objects inside one another (brackets inside
// strings do not count). Runs in one pass without recursion.
OSTREL_PREFS_EXPORT bool nestsDeeperThan(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace prefs
