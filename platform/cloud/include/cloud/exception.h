/*
 * Defines the one exception type that the cloud client and its backends throw, together with the
 * code strings it carries. Code that handles a failure should branch on code() and keep message()
 * for people to read.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace cloud {

// Every failure of the cloud client carries a code (for example "unavailable",
// "not-found", "wrong-password") and a human-readable message.
class Exception : public std::runtime_error {
public:
    // The base class is initialised first and copies the message, so moving it into m_message
    // afterwards is harmless; what() and message() return the same text.
    Exception(std::string code, std::string message)
        : std::runtime_error(message), m_code(std::move(code)), m_message(std::move(message)) {}

    const std::string& code() const noexcept { return m_code; }
    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_code;
    std::string m_message;
};

// Codes used by the document database, storage and functions clients.
namespace codes {
// These are plain C strings. Comparing one with code() compares the text, because code() is a
// std::string, but comparing two of the constants with each other would compare addresses.
inline constexpr const char* kInvalidArgument = "invalid-argument";
inline constexpr const char* kNotFound = "not-found";
inline constexpr const char* kAlreadyExists = "already-exists";
inline constexpr const char* kAborted = "aborted";
// Also what Hooks::enter throws while the backend is set offline.
inline constexpr const char* kUnavailable = "unavailable";
inline constexpr const char* kDeadlineExceeded = "deadline-exceeded";
inline constexpr const char* kPermissionDenied = "permission-denied";
inline constexpr const char* kFailedPrecondition = "failed-precondition";
inline constexpr const char* kInternal = "internal";
inline constexpr const char* kUnauthenticated = "unauthenticated";
// Storage reports a missing object with this code, while calling an unregistered function gives
// kNotFound, so a handler for both must check both.
inline constexpr const char* kObjectNotFound = "object-not-found";
inline constexpr const char* kDownloadSizeExceeded = "download-size-exceeded";
// Authentication.
inline constexpr const char* kWrongPassword = "wrong-password";
inline constexpr const char* kInvalidCredential = "invalid-credential";
inline constexpr const char* kTooManyRequests = "too-many-requests";
inline constexpr const char* kUserNotFound = "user-not-found";
inline constexpr const char* kEmailAlreadyInUse = "email-already-in-use";
inline constexpr const char* kWeakPassword = "weak-password";
inline constexpr const char* kInvalidEmail = "invalid-email";
inline constexpr const char* kUserMismatch = "user-mismatch";
inline constexpr const char* kNoCurrentUser = "no-current-user";
inline constexpr const char* kDuplicateApp = "duplicate-app";
inline constexpr const char* kNoApp = "no-app";
}  // namespace codes

}  // namespace cloud
