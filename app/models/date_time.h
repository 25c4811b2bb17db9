#pragma once

// A point in time with microsecond precision that remembers whether it is a local time or a
// UTC time (the latter only for values read from a text that carried a zone). QDateTime holds
// milliseconds only, so the value is kept as microseconds since the epoch and converted.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cloud/value.h>

class QDateTime;

namespace ostrel {

class DateTime {
public:
    enum class Kind { Local, Utc };

    // The epoch, as a local time.
    DateTime() = default;

    // The current time as a local time (see ClockOverride).
    static DateTime now();
    static DateTime fromMicrosecondsSinceEpoch(int64_t micros, Kind kind = Kind::Local);
    // A store timestamp is read back as a local time.
    static DateTime fromTimestamp(cloud::Timestamp timestamp);

    // Reads ISO-8601 extended text: YYYY-MM-DD, optionally followed by 'T' (or 't' or a space)
    // and HH:MM[:SS[.fraction]] (',' also separates the fraction), optionally followed by a zone:
    // 'Z', 'z', or +HH, +HHMM, +HH:MM (or '-'). Years outside 0000-9999 are written with a sign
    // and six digits and read back in that form. Fraction digits beyond the microsecond are
    // dropped. No surrounding blanks are allowed. Text without a zone is a local time; text with
    // a zone is converted to UTC and keeps the UTC kind. A local time that falls in the gap of a
    // daylight-saving change reads with the offset in force before the change; one in the
    // repeated hour reads as its first occurrence.
    static std::optional<DateTime> tryParse(std::string_view text);
    // As tryParse, throwing FormatError on text it cannot read.
    static DateTime parse(std::string_view text);

    int64_t microsecondsSinceEpoch() const { return m_micros; }
    Kind kind() const { return m_kind; }
    bool isUtc() const { return m_kind == Kind::Utc; }

    // The same instant as a local or a UTC time.
    DateTime toLocal() const { return DateTime(m_micros, Kind::Local); }
    DateTime toUtc() const { return DateTime(m_micros, Kind::Utc); }

    cloud::Timestamp toTimestamp() const { return cloud::Timestamp{m_micros}; }

    // ISO-8601 extended text of the held fields (local fields for a local value): milliseconds
    // always, microseconds only when they are not zero, "Z" only for a UTC value.
    // Example: 2025-03-05T14:07:09.120 or 2025-03-05T13:07:09.120450Z.
    std::string toIsoString() const;

    // Millisecond precision only; local or UTC as held.
    QDateTime toQDateTime() const;

    // Call after changing the process's time zone (TZ) to have local times follow at once;
    // a change of the system zone is otherwise seen within a few seconds.
    static void localZoneChanged();

    // While one lives on a thread, the local zone is checked once (at its start) instead of at
    // every date: for converting a whole list of records.
    class ConversionRun {
    public:
        ConversionRun();
        ~ConversionRun();
        ConversionRun(const ConversionRun&) = delete;
        ConversionRun& operator=(const ConversionRun&) = delete;
    };

    // Equal when both the instant and the kind agree; ordered by instant first.
    auto operator<=>(const DateTime&) const = default;

private:
    DateTime(int64_t micros, Kind kind) : m_micros(micros), m_kind(kind) {}

    int64_t m_micros = 0;
    Kind m_kind = Kind::Local;
};

// Fixes the time that DateTime::now() returns while it lives, so that tests can check the
// records' "current time" defaults exactly. Not for concurrent use from several threads.
class ClockOverride {
public:
    explicit ClockOverride(DateTime fixed);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    std::optional<int64_t> m_previous;
};

}  // namespace ostrel
