/*
 * Scans the text once with a bracket counter and a little string state, without checking that the
 * JSON is valid.
 */
#include "prefs/json_depth.h"

namespace prefs {

bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With limit 2, "[[[" returns true at the third bracket, while "[[]]" gives false.
                if (++depth > limit)
                    return true;
                break;
            case ']':
            case '}':
                // Stray closers can't push the depth below zero and so offset later openers.
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace prefs
