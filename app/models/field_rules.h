#pragma once

// The field rules shared by the record conversions: strict readers that fail with TypeError or
// FormatError, lenient readers with defaults, and the text form of any stored value.
// Internal to the models library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cloud/value.h>

#include "models/date_time.h"

namespace ostrel::fields {

// The text form of a value as the lenient text fields store it: texts as they are, integers in
// decimal, reals in their shortest exact form with ".0" when integral (12.0), "NaN", "Infinity",
// truth values as "true"/"false", timestamps as UTC ISO text, lists as "[a, b]", maps as
// "{k: v}", none as "".
std::string textForm(const cloud::Value& value);

// What a value is, for error messages ("integer 5", "text \"abc\"", "none").
std::string describe(const cloud::Value& value);

// A real as an int64 truncated toward zero; nothing for NaN, infinities and values outside
// the int64 range (casting those is undefined behaviour).
std::optional<int64_t> truncateToInt64(double value);

// Reads the fields of one document map for one record type; messages name "<record>.<field>".
class Reader {
public:
    Reader(const cloud::Map& map, std::string_view record) : m_map(map), m_record(record) {}

    // Strict: the key must exist and hold text.
    std::string text(std::string_view key) const;
    // Missing or none gives `fallback`; anything else must be text.
    std::string textOr(std::string_view key, std::string_view fallback) const;
    // Any value in its text form; missing or none gives "".
    std::string anyText(std::string_view key) const;

    // Strict: the key must hold a number; integers become reals.
    double real(std::string_view key) const;
    // Missing or none gives `fallback`; anything else must be a number.
    double realOr(std::string_view key, double fallback) const;

    // Strict: the key must hold a number; reals are truncated toward zero.
    int64_t integer(std::string_view key) const;
    // Missing or none gives `fallback`; a number is truncated toward zero.
    int64_t integerOr(std::string_view key, int64_t fallback) const;
    // Missing or none gives `fallback`; anything else must be stored as an integer (2.0 fails).
    int64_t exactIntegerOr(std::string_view key, int64_t fallback) const;

    // True only for the truth value true.
    bool isTrue(std::string_view key) const;

    // Strict: the key must hold ISO text that parses (TypeError, then FormatError).
    DateTime isoDate(std::string_view key) const;
    // Lenient: a timestamp gives its local time, a text that parses gives its time; anything
    // else (missing, none, unparsable text, other kinds) gives the current local time.
    DateTime storedDateOrNow(std::string_view key) const;
    // Optional: text that is blank after trimming gives nothing; other text is parsed as it
    // stands (nothing when that fails); a timestamp gives its local time when
    // `acceptTimestamp`; any other value gives nothing.
    std::optional<DateTime> optionalDate(std::string_view key, bool acceptTimestamp) const;

    // Strict: the key must hold a list.
    const cloud::Array& list(std::string_view key) const;

    // Throws TypeError for `key`; `found` is null when the key is missing.
    [[noreturn]] void failType(std::string_view key, std::string_view expected,
                               const cloud::Value* found, std::string_view note = {}) const;

private:
    const cloud::Value* find(std::string_view key) const;

    const cloud::Map& m_map;
    std::string_view m_record;
    mutable size_t m_next = 0;
};

}  // namespace ostrel::fields
