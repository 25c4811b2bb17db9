#pragma once

// How amounts and dates are shown on every screen: the Naira sign with two decimals and no
// thousands separator, and day/month/year.

#include <string>

#include "models/date_time.h"

namespace ostrel {

// "₦" + the amount with two decimals: ₦2.50, ₦120.00, ₦-3.10 (the minus after the sign).
// Exact halves round away from zero (₦0.13 for 0.125); an amount that rounds to zero has no
// sign. NaN and infinities read ₦NaN, ₦Infinity and ₦-Infinity.
std::string formatNaira(double amount);

// The amount with two decimals, without the sign (the number part of formatNaira).
std::string formatAmount(double amount);

// The date of `value` as held (local fields for a local value): day/month/year with two-digit
// day and month, 05/03/2025.
std::string formatDate(const DateTime& value);

// The same without leading zeros: 5/3/2025.
std::string formatDateUnpadded(const DateTime& value);

}  // namespace ostrel
