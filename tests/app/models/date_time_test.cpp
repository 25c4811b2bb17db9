/*
 * Pins down how DateTime turns ISO-8601 text into a value and back, and how it moves between local
 * time, UTC and store timestamps. A value is an instant in microseconds plus a kind, Local or Utc,
 * and both count in equality, so many checks compare the kind as well as the instant. The
 * parameterised suite covers accepted text, plain tests cover exact instants and refused text, and
 * a fixture that sets the process time zone covers daylight-saving changes.
 */
#include <gtest/gtest.h>

#include <models/date_time.h>
#include <models/record_errors.h>

#include "models_test_support.h"

namespace {

using ostrel::DateTime;
using Kind = DateTime::Kind;

constexpr int64_t kMicrosPerSecond = 1'000'000;
// 2025-03-05T14:07:09.120450Z
constexpr int64_t kSample = 1741183629120450;

// One accepted text with its canonical form and the kind it must get: text without a zone is
// Local, text with Z or an offset is Utc.
struct IsoCase {
    const char* text;
    const char* written;  // toIsoString() of the parsed value
    Kind kind;
};

class IsoTextTest : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoTextTest, ParsesAndWritesBack) {
    const IsoCase& c = GetParam();
    const auto dt = DateTime::tryParse(c.text);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when the
    // text was refused.
    ASSERT_TRUE(dt.has_value()) << c.text;
    EXPECT_EQ(dt->kind(), c.kind) << c.text;
    EXPECT_EQ(dt->toIsoString(), c.written) << c.text;
    // What is written reads back as the same value.
    EXPECT_EQ(DateTime::parse(dt->toIsoString()), *dt) << c.text;
}

// The prefix registers this suite as Forms/IsoTextTest, so the plain tests below can use the name
// IsoTextTest with a different fixture. Written fractions have three digits, or six when the
// microseconds are not whole milliseconds. Offsets are subtracted: 09:37:09-0430 becomes
// 14:07:09Z, and 00:07:09+10 on 6 March becomes 14:07:09Z on 5 March.
INSTANTIATE_TEST_SUITE_P(
    Forms, IsoTextTest,
    ::testing::Values(
        IsoCase{"2025-03-05T14:07:09.120", "2025-03-05T14:07:09.120", Kind::Local},
        IsoCase{"2025-03-05T14:07:09.120450", "2025-03-05T14:07:09.120450", Kind::Local},
        IsoCase{"2025-03-05T14:07:09.000001", "2025-03-05T14:07:09.000001", Kind::Local},
        IsoCase{"2025-03-05T14:07:09.120000", "2025-03-05T14:07:09.120", Kind::Local},
        IsoCase{"2025-03-05T14:07:09", "2025-03-05T14:07:09.000", Kind::Local},
        IsoCase{"2025-03-05T14:07", "2025-03-05T14:07:00.000", Kind::Local},
        IsoCase{"2025-03-05", "2025-03-05T00:00:00.000", Kind::Local},
        IsoCase{"2025-03-05 14:07:09.5", "2025-03-05T14:07:09.500", Kind::Local},
        IsoCase{"2025-03-05t14:07:09,25", "2025-03-05T14:07:09.250", Kind::Local},
        // Digits beyond the microsecond are dropped, not rounded.
        IsoCase{"2025-03-05T14:07:09.1234569", "2025-03-05T14:07:09.123456", Kind::Local},
        IsoCase{"2024-02-29T23:59:59.999999", "2024-02-29T23:59:59.999999", Kind::Local},
        IsoCase{"2025-03-05T14:07:09.120Z", "2025-03-05T14:07:09.120Z", Kind::Utc},
        IsoCase{"2025-03-05T14:07:09.120450z", "2025-03-05T14:07:09.120450Z", Kind::Utc},
        // A zone offset is converted to UTC and the value keeps the UTC kind.
        IsoCase{"2025-03-05T15:07:09.120+01:00", "2025-03-05T14:07:09.120Z", Kind::Utc},
        IsoCase{"2025-03-05T09:37:09.120-0430", "2025-03-05T14:07:09.120Z", Kind::Utc},
        IsoCase{"2025-03-06T00:07:09+10", "2025-03-05T14:07:09.000Z", Kind::Utc},
        IsoCase{"2025-01-01T00:30:00.000+01:00", "2024-12-31T23:30:00.000Z", Kind::Utc},
        IsoCase{"0000-01-01T00:00:00.000Z", "0000-01-01T00:00:00.000Z", Kind::Utc},
        IsoCase{"+012345-06-07T08:09:10.000011Z", "+012345-06-07T08:09:10.000011Z", Kind::Utc},
        IsoCase{"-000001-12-31T23:59:59.999Z", "-000001-12-31T23:59:59.999Z", Kind::Utc}));

TEST(IsoTextTest, ZonedTextGivesTheExactInstant) {
    EXPECT_EQ(DateTime::parse("2025-03-05T14:07:09.120450Z").microsecondsSinceEpoch(), kSample);
    // 16:07:09 at +02:00 is 14:07:09Z, so it must give the same count as the line above.
    EXPECT_EQ(DateTime::parse("2025-03-05T16:07:09.120450+02:00").microsecondsSinceEpoch(),
              kSample);
    EXPECT_EQ(DateTime::parse("1970-01-01T00:00:00.000001Z").microsecondsSinceEpoch(), 1);
    // Before 1970 the count is negative while the written fraction still runs forward: one
    // microsecond before the epoch is second -1 plus 999999 microseconds.
    EXPECT_EQ(DateTime::parse("1969-12-31T23:59:59.999999Z").microsecondsSinceEpoch(), -1);
}

TEST(IsoTextTest, WritesMicrosecondsOnlyWhenNotZero) {
    // The last two rows differ by 450 microseconds: .120450 needs six digits, but without the 450
    // it is a whole 120 milliseconds and takes three. The row for -1 fails if the split into
    // seconds and fraction rounds toward zero instead of down.
    const struct {
        int64_t micros;
        const char* written;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1, "1970-01-01T00:00:00.000001Z"},
        {1000, "1970-01-01T00:00:00.001Z"},
        {1001, "1970-01-01T00:00:00.001001Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
        {kSample, "2025-03-05T14:07:09.120450Z"},
        {kSample - 450, "2025-03-05T14:07:09.120Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(c.micros, Kind::Utc).toIsoString(),
                  c.written);
    }
}

TEST(IsoTextTest, RefusesMalformedText) {
    // Each entry breaks one rule of the accepted grammar or calendar, such as two-digit fields,
    // minutes after an hour, or a time before a zone. The last is well formed, but a signed 64-bit
    // microsecond count reaches only about 292,000 years from 1970.
    const char* malformed[] = {
        "",
        "yesterday",
        "2025",
        "2025-03",
        "2025-3-05",
        "2025-03-5",
        "25-03-05",
        "12025-03-05",      // five-digit year without a sign
        "+12345-03-05",     // expanded years have six digits
        "20250305T140709",  // basic form
        "2025-00-05",
        "2025-13-05",
        "2025-02-29",  // not a leap year
        "2025-04-31",
        "2025-03-00",
        "2025-03-05T",
        "2025-03-05T14",
        "2025-03-05T24:00:00",
        "2025-03-05T14:60",
        "2025-03-05T14:07:60",
        "2025-03-05T14:07:09.",
        "2025-03-05T14:07:9",
        "2025-03-05X14:07:09",
        " 2025-03-05T14:07:09",  // no trimming
        "2025-03-05T14:07:09 ",
        "2025-03-05T14:07:09+1",
        "2025-03-05T14:07:09+01:",
        "2025-03-05T14:07:09+01:0",
        "2025-03-05T14:07:09+24:00",
        "2025-03-05T14:07:09+01:60",
        "2025-03-05T14:07:09ZZ",
        "2025-03-05T14:07:09 Z",
        "2025-03-05Z",
        "+999999-12-31T23:59:59Z",  // beyond the microsecond range
    };
    for (const char* text : malformed) {
        EXPECT_FALSE(DateTime::tryParse(text).has_value()) << '"' << text << '"';
    }
    // parse() reports through an exception what tryParse() reports as an empty optional, and
    // quotes the refused text in the message.
    modelstest::expectThrow<ostrel::FormatError>([] { DateTime::parse("2025-02-29"); },
                                                 "Invalid ISO-8601 date-time: \"2025-02-29\"");
}

TEST(DateTimeTest, LocalTextRoundTripsInTheMachineZone) {
    // Whatever the zone of the machine, local text away from a daylight-saving change reads
    // back to the same text and through a timestamp to the same value.
    for (const char* text :
         {"2025-03-05T14:07:09.120", "2025-07-01T00:00:00.000001", "1999-12-31T23:59:59.999"}) {
        // The three dates cover winter, summer and a year end, so a zone with daylight saving is
        // tried at both of its offsets.
        const DateTime dt = DateTime::parse(text);
        EXPECT_EQ(dt.toIsoString(), text);
        // fromTimestamp() gives a Local value, so this equality can hold only because dt, parsed
        // from text without a zone, is Local too.
        EXPECT_EQ(DateTime::fromTimestamp(dt.toTimestamp()), dt);
    }
}

TEST(DateTimeTest, TimestampsCarryTheInstantAndReadBackAsLocal) {
    const DateTime utc = DateTime::parse("2025-03-05T14:07:09.120450Z");
    EXPECT_EQ(utc.toTimestamp().micros, kSample);
    // A timestamp holds only the instant, so the Utc kind of the original is lost on the way and
    // Local takes its place.
    const DateTime back = DateTime::fromTimestamp(cloud::Timestamp{kSample});
    EXPECT_EQ(back.kind(), Kind::Local);
    EXPECT_EQ(back.microsecondsSinceEpoch(), kSample);
    EXPECT_NE(back, utc);  // same instant, other kind
    EXPECT_EQ(back.toUtc(), utc);
}

TEST(DateTimeTest, ClockOverrideFixesNowAndNests) {
    const DateTime a = DateTime::fromMicrosecondsSinceEpoch(kSample);
    const DateTime b = DateTime::fromMicrosecondsSinceEpoch(42);
    {
        // The override lasts as long as this object, so it needs a name; an unnamed temporary
        // would end at the semicolon and now() would run freely again.
        ostrel::ClockOverride fixA(a);
        EXPECT_EQ(DateTime::now(), a);
        {
            ostrel::ClockOverride fixB(b);
            EXPECT_EQ(DateTime::now(), b);
        }
        // Leaving the inner block brings back the outer override, not the real clock.
        EXPECT_EQ(DateTime::now(), a);
    }
    EXPECT_NE(DateTime::now(), a);
    EXPECT_EQ(DateTime::now().kind(), Kind::Local);
}

// A fresh fixture is built for each test, so the zone is set before the body runs and restored
// after it, even when a check fails. The zone belongs to the whole process, so these tests must
// not share it with threads that read local time.
class BerlinTimeTest : public ::testing::Test {
protected:
    modelstest::ScopedTimeZone zone{modelstest::kBerlinRule};
};

TEST_F(BerlinTimeTest, LocalTextUsesTheOffsetInForce) {
    // 10:00 is one hour ahead of UTC in March and two hours ahead in July. For 02:30 in the gap,
    // the earlier offset of one hour gives 01:30Z.
    const struct {
        const char* local;
        const char* utc;
    } cases[] = {
        {"2025-03-05T10:00:00.000", "2025-03-05T09:00:00.000Z"},
        {"2025-07-01T10:00:00.000250", "2025-07-01T08:00:00.000250Z"},
        // In the spring gap the offset from before the change applies: 02:30 reads as 03:30.
        {"2025-03-30T02:30:00.000", "2025-03-30T01:30:00.000Z"},
        // The repeated autumn hour reads as its first occurrence.
        {"2025-10-26T02:30:00.000", "2025-10-26T00:30:00.000Z"},
    };
    for (const auto& c : cases) {
        const DateTime local = DateTime::parse(c.local);
        EXPECT_EQ(local.kind(), Kind::Local);
        EXPECT_EQ(local.toUtc().toIsoString(), c.utc) << c.local;
    }
    // The gap time does not read back as written: 01:30Z is already past the change at 01:00Z, so
    // it shows at two hours ahead, as 03:30.
    EXPECT_EQ(DateTime::parse("2025-03-30T02:30:00.000").toIsoString(), "2025-03-30T03:30:00.000");
}

TEST_F(BerlinTimeTest, LocalFieldsOfAnInstant) {
    // The last two instants are an hour apart yet show the same local text, so local text from the
    // repeated hour cannot tell them apart.
    const struct {
        const char* utc;
        const char* local;
    } cases[] = {
        {"2025-03-05T09:00:00.000Z", "2025-03-05T10:00:00.000"},
        {"2025-03-05T23:30:00.000001Z", "2025-03-06T00:30:00.000001"},
        {"2025-10-26T00:30:00.000Z", "2025-10-26T02:30:00.000"},
        {"2025-10-26T01:30:00.000Z", "2025-10-26T02:30:00.000"},  // second occurrence
    };
    for (const auto& c : cases) {
        const DateTime utc = DateTime::parse(c.utc);
        EXPECT_EQ(utc.toLocal().toIsoString(), c.local) << c.utc;
        // Going through a timestamp must give the same local fields as toLocal().
        EXPECT_EQ(DateTime::fromTimestamp(utc.toTimestamp()).toIsoString(), c.local) << c.utc;
    }
}

}  // namespace
