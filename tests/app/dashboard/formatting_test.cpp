// Amounts and dates as every screen shows them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "models/date_time.h"
#include "models/formatting.h"

namespace {

using ostrel::DateTime;

TEST(Formatting, NairaAmounts) {
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        {0, "\u20A60.00"},
        {2.5, "\u20A62.50"},
        {120, "\u20A6120.00"},
        {1234567.891, "\u20A61234567.89"},  // no thousands separator
        {-3.1, "\u20A6-3.10"},              // the minus after the sign
        {0.125, "\u20A60.13"},              // an exact half rounds away from zero
        {0.375, "\u20A60.38"},
        {-0.125, "\u20A6-0.13"},
        {2.675, "\u20A62.67"},  // stored just below the half
        {1.005, "\u20A61.00"},
        {0.005, "\u20A60.01"},  // stored just above the half
        {9.999, "\u20A610.00"},
        {-0.001, "\u20A60.00"},  // rounds to zero: no sign
        {-0.0, "\u20A60.00"},
        {1e15, "\u20A61000000000000000.00"},
        {std::numeric_limits<double>::quiet_NaN(), "\u20A6NaN"},
        {std::numeric_limits<double>::infinity(), "\u20A6Infinity"},
        {-std::numeric_limits<double>::infinity(), "\u20A6-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ostrel::formatNaira(c.amount), c.expected) << c.amount;
    EXPECT_EQ(ostrel::formatAmount(-3.1), "-3.10");
}

TEST(Formatting, Dates) {
    const struct {
        const char* iso;
        const char* padded;
        const char* unpadded;
    } cases[] = {
        {"2025-03-05T14:07:09", "05/03/2025", "5/3/2025"},
        {"2025-12-31T23:59:59.999", "31/12/2025", "31/12/2025"},
        {"2025-01-01", "01/01/2025", "1/1/2025"},
        // A value read with a zone keeps its UTC fields.
        {"2025-03-05T23:30:00Z", "05/03/2025", "5/3/2025"},
        {"0987-06-07", "07/06/987", "7/6/987"},
    };
    for (const auto& c : cases) {
        const DateTime value = DateTime::parse(c.iso);
        EXPECT_EQ(ostrel::formatDate(value), c.padded) << c.iso;
        EXPECT_EQ(ostrel::formatDateUnpadded(value), c.unpadded) << c.iso;
    }
}

}  // namespace
