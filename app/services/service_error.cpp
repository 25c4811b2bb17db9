/*
 * Turns a caught error into display text by rethrowing it and letting the first matching handler
 * choose the form.
 */
#include "services/service_error.h"

#include <cloud/exception.h>

namespace ostrel {

std::string errorText(std::exception_ptr error) {
    // ServiceError is also a std::exception, so its handler must come first to keep the prefix. A
    // null pointer throws nothing and reaches the last return.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ServiceError& e) {
        return "Exception: " + e.message();
    } catch (const cloud::Exception& e) {
        return "[" + e.code() + "] " + e.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

// The base is built before the member, so the cause is read for its text before it is moved.
InvoiceNumberError::InvoiceNumberError(std::exception_ptr cause)
    : std::runtime_error(errorText(cause)), m_cause(std::move(cause)) {}

std::string withoutExceptionPrefix(std::string text) {
    static const std::string prefix = "Exception: ";
    if (auto at = text.find(prefix); at != std::string::npos)
        text.erase(at, prefix.size());
    return text;
}

}  // namespace ostrel
