#pragma once

// Numbers typed into the forms of several screens (product prices and counts, expense amounts).

#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel::input {

// A real written in decimal ("12", "-0.5", "1e3"); nothing for anything else, and for
// values that are not finite ("nan", "inf", "1e999"): a stock value must stay a number.
std::optional<double> parseReal(const QString& text);
// A whole number in decimal with an optional sign, within the 64-bit range.
std::optional<int64_t> parseWhole(const QString& text);

}  // namespace ostrel::input
