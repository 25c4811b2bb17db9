#pragma once

// The system's own errors: a fixed message the screens show (as "Exception: " + message
// where the screen keeps the prefix).

#include <stdexcept>
#include <string>

namespace ostrel {

class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

namespace messages {
inline constexpr const char* kNotLoggedIn = "No user is currently logged in.";
inline constexpr const char* kProfileNotFound = "User profile was not found.";
inline constexpr const char* kProfileCouldNotBeFound = "User profile could not be found.";
inline constexpr const char* kCompanyMissing = "Company information is missing.";
}  // namespace messages

}  // namespace ostrel
