/*
 * Gives each connection kind a fixed word and a list its bracketed text, and defines the monitor
 * types' destructors.
 */
#include "connectivity/monitor.h"

namespace connectivity {

std::string_view toString(Kind kind) {
    switch (kind) {
        case Kind::wifi:
            return "wifi";
        case Kind::ethernet:
            return "ethernet";
        case Kind::mobile:
            return "mobile";
        case Kind::other:
            return "other";
        case Kind::none:
            return "none";
    }
    // Reached by a number cast to Kind that matches no enumerator.
    return "unknown";
}

std::string toString(const Kinds& kinds) {
    std::string text = "[";
    // An empty list gives "[]".
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += toString(kinds[i]);
    }
    return text + "]";
}

MonitorError::MonitorError(const std::string& message) : std::runtime_error(message) {}
MonitorError::~MonitorError() = default;

Monitor::~Monitor() = default;

}  // namespace connectivity
