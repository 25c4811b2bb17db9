#pragma once

// Failures of converting a document map into a record. They are not caught by the records:
// one malformed document fails the whole read that meets it, and the caller decides.

#include <stdexcept>
#include <string>

namespace ostrel {

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A field is missing or holds a value of the wrong kind (including a number that cannot be
// an integer: NaN, an infinity or one outside the 64-bit range).
class TypeError : public RecordError {
public:
    using RecordError::RecordError;
};

// A text field holds text that does not have the required form (a date-time that does not parse).
class FormatError : public RecordError {
public:
    using RecordError::RecordError;
};

}  // namespace ostrel
