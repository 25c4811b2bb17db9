#pragma once

// The system's own errors: a fixed message the screens show (as "Exception: " + message
// where the screen keeps the prefix).

#include <exception>
#include <stdexcept>
#include <string>

namespace ostrel {

class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A sale refused because its invoice number could not be drawn; `cause` says why, and what()
// is its errorText.
class InvoiceNumberError : public std::runtime_error {
public:
    explicit InvoiceNumberError(std::exception_ptr cause);
    std::exception_ptr cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

// The text of an error as screens and the debug console show it: "Exception: " + message for
// the system's own errors, "[code] message" for the cloud client's, what() for anything else.
std::string errorText(std::exception_ptr error);
// `text` with its first "Exception: " removed (the screens that show the bare message).
std::string withoutExceptionPrefix(std::string text);

namespace messages {
inline constexpr const char* kNotLoggedIn = "No user is currently logged in.";
inline constexpr const char* kProfileNotFound = "User profile was not found.";
inline constexpr const char* kProfileCouldNotBeFound = "User profile could not be found.";
inline constexpr const char* kCompanyMissing = "Company information is missing.";
}  // namespace messages

}  // namespace ostrel
