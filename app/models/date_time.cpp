/*
 * Converts between instants, held as microseconds since 1970 UTC, and ISO-8601 text in UTC or
 * local time, and supplies the current time, which a ClockOverride can freeze. tryParse() walks
 * the text with a Cursor, turns the date into a day count and subtracts the written or the
 * looked-up local offset; toIsoString() goes the other way. Local offsets pass through a
 * per-thread cache that refreshOffsets() drops after five seconds or a zone change. A
 * ConversionRun does that check once at its start, so the conversions inside it share one view of
 * the zone.
 */
#include "models/date_time.h"

#include <QDateTime>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>

#include "models/record_errors.h"

namespace ostrel {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// The clock override of the tests; checked on every now().
std::atomic<bool> g_clockFixed{false};
std::atomic<int64_t> g_fixedMicros{0};

// Divides rounding toward negative infinity (b must not be 0), because times before 1970 are
// negative: floorDiv(-1, 1000) is -1, where plain division gives 0 and would put the instant in
// the wrong day or millisecond.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Proleptic Gregorian calendar <-> days since 1970-01-01.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // The 153/5 term yields the days before a month counted from March: April is month 1, (153 +
    // 2) / 5 = 31.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day, hour, minute, second, micro;
};

// Inverse of daysFromCivil() plus the time of day. Flooring keeps `rest` non-negative: -1 gives
// day -1 and 86399999999 microseconds, which is 1969-12-31 23:59:59.999999.
Civil civilFromMicros(int64_t micros) {
    const int64_t days = floorDiv(micros, kMicrosPerDay);
    int64_t rest = micros - days * kMicrosPerDay;
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps the final day of an era,
    // 146096, in year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.micro = static_cast<int>(rest % kMicrosPerSecond);
    rest /= kMicrosPerSecond;
    c.second = static_cast<int>(rest % 60);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.hour = static_cast<int>(rest / 3600);
    return c;
}

// `month` must be 1 to 12, since it indexes the table. 2000 is a leap year, 1900 is not.
int daysInMonth(int64_t year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Offset of local time from UTC, in microseconds, at an instant, as the C library says.
int64_t systemOffsetAt(int64_t micros) {
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::LocalTime);
    return dt.isValid() ? int64_t{dt.offsetFromUtc()} * kMicrosPerSecond : 0;
}

// Where no TZ variable is set, the C library reads the zone file again on every call (some
// microseconds each), and a date is converted several times. So a UTC day whose offset is the
// same at both ends is remembered; the cache is dropped every few seconds so that a change of
// the system zone is seen.
struct OffsetCache {
    struct Entry {
        // Marks an empty slot: dividing any 64-bit microsecond count by a day's length stays far
        // from this value, so it can't match a real day.
        int64_t day = std::numeric_limits<int64_t>::min();
        int64_t offset = 0;
    };
    std::array<Entry, 8192> entries{};  // about 22 years of days: a long history's dates
    std::chrono::steady_clock::time_point expires{};
};
// Each thread has its own cache and so needs no lock; the shared generation counter is how a zone
// change reaches all of them.
thread_local OffsetCache t_offsets;
std::atomic<uint64_t> g_zoneGeneration{0};
thread_local uint64_t t_zoneGeneration = 0;

thread_local int t_conversionRuns = 0;

// Drops the remembered offsets once they are a few seconds old or the zone was changed.
void refreshOffsets() {
    const auto now = std::chrono::steady_clock::now();
    const uint64_t generation = g_zoneGeneration.load(std::memory_order_relaxed);
    if (now >= t_offsets.expires || generation != t_zoneGeneration) {
        t_offsets.entries.fill({});
        t_offsets.expires = now + std::chrono::seconds(5);
        t_zoneGeneration = generation;
    }
}

int64_t localOffsetAt(int64_t micros) {
    // Within a conversion run the zone was checked once, at its start.
    if (t_conversionRuns == 0)
        refreshOffsets();
    const int64_t day = floorDiv(micros, kMicrosPerDay);
    // Days 8192 apart share a slot, and the later one overwrites the earlier. Negative days wrap
    // to a valid index, and the `day` test tells slot sharers apart.
    OffsetCache::Entry& entry =
        t_offsets.entries[static_cast<uint64_t>(day) % t_offsets.entries.size()];
    if (entry.day == day)
        return entry.offset;

    int64_t start = 0, end = 0;
    // The first and last days of the 64-bit range are cut short, so their bounds may overflow;
    // such an instant is looked up directly and not cached.
    if (__builtin_mul_overflow(day, kMicrosPerDay, &start) ||
        __builtin_add_overflow(start, kMicrosPerDay - 1, &end)) {
        return systemOffsetAt(micros);
    }
    const int64_t offset = systemOffsetAt(start);
    if (systemOffsetAt(end) != offset)
        return systemOffsetAt(micros);  // a change that day
    entry = {day, offset};
    return offset;
}

// Instant of a local wall-clock time given as microseconds "as if it were UTC".
std::optional<int64_t> instantOfLocalWall(int64_t wall) {
    // The offsets a day either side bracket any daylight-saving change near `wall`.
    int64_t candidates[3];
    int n = 0;
    int64_t probe = 0;
    // The day before must come first: candidates[0] is used below as the offset in force before a
    // change.
    for (int64_t shift : {-kMicrosPerDay, kMicrosPerDay}) {
        if (__builtin_add_overflow(wall, shift, &probe))
            probe = wall;
        candidates[n++] = localOffsetAt(probe);
    }
    int64_t guess = 0;
    if (__builtin_sub_overflow(wall, candidates[0], &guess))
        return std::nullopt;
    candidates[n++] = localOffsetAt(guess);

    std::optional<int64_t> best;
    for (int64_t offset : candidates) {
        int64_t t = 0;
        if (__builtin_sub_overflow(wall, offset, &t))
            continue;
        // Keeps an offset only if it leads to an instant where it really applies. With clocks
        // going back from +2h to +1h at 01:00 UTC, wall time 02:30 fits both 00:30 and 01:30 UTC,
        // and the earlier wins.
        if (localOffsetAt(t) != offset)
            continue;  // that offset is not in force at t
        if (!best || t < *best)
            best = t;  // repeated hour: the first occurrence
    }
    if (best)
        return best;
    // In a gap no offset fits: read the wall time with the offset from before the change.
    return guess;
}

// Forward-only reader over the text. A failed take() or digits() leaves the position unchanged. It
// holds a view, so the text must outlive it.
class Cursor {
public:
    explicit Cursor(std::string_view s) : m_s(s) {}
    bool atEnd() const { return m_i == m_s.size(); }
    char peek() const { return atEnd() ? '\0' : m_s[m_i]; }
    // `c` must not be '\0', which peek() also returns at the end of the text.
    bool take(char c) {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    // Exactly `count` decimal digits.
    std::optional<int64_t> digits(size_t count) {
        if (m_s.size() - m_i < count)
            return std::nullopt;
        int64_t v = 0;
        for (size_t k = 0; k < count; ++k) {
            const char c = m_s[m_i + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        m_i += count;
        return v;
    }
    size_t digitRun() const {
        size_t k = m_i;
        while (k < m_s.size() && m_s[k] >= '0' && m_s[k] <= '9')
            ++k;
        return k - m_i;
    }

private:
    std::string_view m_s;
    size_t m_i = 0;
};

}  // namespace

DateTime DateTime::now() {
    if (g_clockFixed.load())
        return DateTime(g_fixedMicros.load(), Kind::Local);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // Tagged Local, which affects how the value is shown, not the instant stored.
    return DateTime(static_cast<int64_t>(us), Kind::Local);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(int64_t micros, Kind kind) {
    return DateTime(micros, kind);
}

DateTime DateTime::fromTimestamp(cloud::Timestamp timestamp) {
    return DateTime(timestamp.micros, Kind::Local);
}

// Accepts a date alone (local midnight) or with a time whose seconds, fraction and zone are
// optional. Returns nullopt for anything else, including trailing characters and instants outside
// the 64-bit range.
std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    Cursor in(text);

    int64_t year = 0;
    if (in.peek() == '+' || in.peek() == '-') {
        const bool negative = in.peek() == '-';
        in.take(in.peek());
        // A signed year needs exactly six digits, matching what toIsoString() writes for years
        // outside 0 to 9999.
        if (in.digitRun() != 6)
            return std::nullopt;
        year = *in.digits(6);
        if (negative)
            year = -year;
    } else {
        auto y = in.digits(4);
        if (!y)
            return std::nullopt;
        year = *y;
    }
    if (!in.take('-'))
        return std::nullopt;
    auto month = in.digits(2);
    if (!month || !in.take('-'))
        return std::nullopt;
    auto day = in.digits(2);
    // The month is tested before daysInMonth() runs, because that function indexes its table with
    // it.
    if (!day || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(year, static_cast<int>(*month))) {
        return std::nullopt;
    }

    int64_t hour = 0, minute = 0, second = 0, micro = 0;
    std::optional<int64_t> zoneOffset;  // microseconds east of UTC
    if (!in.atEnd()) {
        if (!in.take('T') && !in.take('t') && !in.take(' '))
            return std::nullopt;
        auto h = in.digits(2);
        if (!h || !in.take(':'))
            return std::nullopt;
        auto mi = in.digits(2);
        if (!mi)
            return std::nullopt;
        hour = *h;
        minute = *mi;
        if (in.take(':')) {
            auto s = in.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (in.take('.') || in.take(',')) {
                const size_t run = in.digitRun();
                if (run == 0)
                    return std::nullopt;
                const size_t kept = run < 6 ? run : 6;
                micro = *in.digits(kept);
                // Scales a short fraction up to microseconds: ".5" reads 5 and becomes 500000.
                // Digits past the sixth are cut, not rounded.
                for (size_t k = kept; k < 6; ++k)
                    micro *= 10;
                in.digits(run - kept);
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;

        if (in.take('Z') || in.take('z')) {
            zoneOffset = 0;
        } else if (in.peek() == '+' || in.peek() == '-') {
            const int64_t sign = in.peek() == '-' ? -1 : 1;
            in.take(in.peek());
            auto zh = in.digits(2);
            if (!zh)
                return std::nullopt;
            int64_t zm = 0;
            // The offset may be written +05, +0530 or +05:30; whatever follows the hours must be
            // minutes.
            if (!in.atEnd()) {
                in.take(':');
                auto m = in.digits(2);
                if (!m)
                    return std::nullopt;
                zm = *m;
            }
            if (*zh > 23 || zm > 59)
                return std::nullopt;
            zoneOffset = sign * (*zh * 3600 + zm * 60) * kMicrosPerSecond;
        }
    }
    if (!in.atEnd())
        return std::nullopt;

    // Years fit easily; the microsecond total may not, near the ends of the 64-bit range.
    const __int128 wall = static_cast<__int128>(daysFromCivil(year, static_cast<int>(*month),
                                                              static_cast<int>(*day))) *
                              kMicrosPerDay +
                          ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + micro;
    const __int128 lo = std::numeric_limits<int64_t>::min();
    const __int128 hi = std::numeric_limits<int64_t>::max();
    if (zoneOffset) {
        // An offset east of UTC is ahead, so it is subtracted: 12:00+05:30 becomes 06:30 UTC. The
        // result is tagged Utc, and the written offset is not kept.
        const __int128 instant = wall - *zoneOffset;
        if (instant < lo || instant > hi)
            return std::nullopt;
        return DateTime(static_cast<int64_t>(instant), Kind::Utc);
    }
    if (wall < lo || wall > hi)
        return std::nullopt;
    auto instant = instantOfLocalWall(static_cast<int64_t>(wall));
    if (!instant)
        return std::nullopt;
    return DateTime(*instant, Kind::Local);
}

DateTime DateTime::parse(std::string_view text) {
    if (auto dt = tryParse(text))
        return *dt;
    throw FormatError("Invalid ISO-8601 date-time: \"" + std::string(text) + "\"");
}

// Local values are shifted to wall time and get no suffix, Utc values end in Z; tryParse() relies
// on that to give back the same kind.
std::string DateTime::toIsoString() const {
    int64_t wall = m_micros;
    if (m_kind == Kind::Local && __builtin_add_overflow(m_micros, localOffsetAt(m_micros), &wall)) {
        wall = m_micros;  // only at the very ends of the range
    }
    const Civil c = civilFromMicros(wall);
    char buf[48];
    int len = 0;
    if (c.year >= 0 && c.year <= 9999) {
        len = std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(c.year));
    } else {
        len = std::snprintf(buf, sizeof buf, "%c%06lld", c.year < 0 ? '-' : '+',
                            static_cast<long long>(c.year < 0 ? -c.year : c.year));
    }
    len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len),
                         "-%02d-%02dT%02d:%02d:%02d.%03d", c.month, c.day, c.hour, c.minute,
                         c.second, c.micro / 1000);
    std::string out(buf, static_cast<size_t>(len));
    // Three fraction digits are always written, the other three only when needed: 120000 gives
    // .120 and 123456 gives .123456.
    if (c.micro % 1000 != 0) {
        std::snprintf(buf, sizeof buf, "%03d", c.micro % 1000);
        out += buf;
    }
    if (m_kind == Kind::Utc)
        out += 'Z';
    return out;
}

QDateTime DateTime::toQDateTime() const {
    // QDateTime counts milliseconds, so the microseconds below that are dropped, rounding down
    // before 1970 too.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000),
                                          m_kind == Kind::Utc ? Qt::UTC : Qt::LocalTime);
}

DateTime::ConversionRun::ConversionRun() {
    // Runs may nest: only the outermost one refreshes. The counter is per thread, so a run must
    // end on the thread that began it.
    if (t_conversionRuns++ == 0)
        refreshOffsets();
}

DateTime::ConversionRun::~ConversionRun() {
    --t_conversionRuns;
}

void DateTime::localZoneChanged() {
    // Only raises the counter; each thread empties its own cache at its next refresh, which for a
    // thread inside a ConversionRun comes after that run.
    g_zoneGeneration.fetch_add(1);
}

ClockOverride::ClockOverride(DateTime fixed) {
    // Remembers an override already in force so that nested ones can restore it; they must
    // therefore end in reverse order.
    if (g_clockFixed.load())
        m_previous = g_fixedMicros.load();
    // The time is stored before the flag, so a now() that sees the flag set also finds a valid
    // time.
    g_fixedMicros.store(fixed.microsecondsSinceEpoch());
    g_clockFixed.store(true);
}

ClockOverride::~ClockOverride() {
    if (m_previous) {
        g_fixedMicros.store(*m_previous);
    } else {
        g_clockFixed.store(false);
    }
}

}  // namespace ostrel
