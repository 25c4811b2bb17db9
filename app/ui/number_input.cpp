/*
 * Turns typed text into numbers, giving nothing unless the whole trimmed text is one number.
 */
#include "number_input.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ostrel::input {

std::optional<double> parseReal(const QString& text) {
    // Decimal notation only: strtod alone would also take "nan", "inf" and hex forms.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    const std::string utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod(utf8.c_str(), &end);
    // The pattern lets "1e999" through and strtod makes it infinity, so the finite check is what
    // rejects it.
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseWhole(const QString& text) {
    std::string utf8 = text.trimmed().toStdString();
    // from_chars takes a minus sign but no plus, so the plus is cut off first; the digit check
    // keeps "+-5" from passing as -5.
    if (!utf8.empty() && utf8.front() == '+') {
        utf8.erase(0, 1);
        if (utf8.empty() || utf8.front() < '0' || utf8.front() > '9')
            return std::nullopt;
    }
    if (utf8.empty())
        return std::nullopt;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
    // An overflow sets ec, while "12a" parses as 12 and leaves ptr before the end.
    if (ec != std::errc() || ptr != utf8.data() + utf8.size())
        return std::nullopt;
    return value;
}

}  // namespace ostrel::input
