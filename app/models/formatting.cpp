#include "models/formatting.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace ostrel {
namespace {

// Adds one to the last digit of a decimal text such as "12.99" (carrying across the point).
std::string incrementLastDigit(std::string digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.')
            continue;
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// |amount| with two decimals, exact halves rounded up. std::to_chars rounds a half to even,
// so a half is found on the exact expansion first.
std::string twoDecimals(double magnitude) {
    // The largest double has 309 integer digits.
    char buffer[400];
    auto exact = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                               std::chars_format::fixed, 60);
    const std::string_view text(buffer, exact.ptr - buffer);
    const size_t point = text.find('.');
    const std::string_view tail = text.substr(point + 3);
    const bool half = tail.front() == '5' && tail.find_first_not_of('0', 1) == std::string_view::npos;
    if (half)
        return incrementLastDigit(std::string(text.substr(0, point + 3)));
    auto rounded = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::fixed, 2);
    return std::string(buffer, rounded.ptr - buffer);
}

struct Ymd {
    std::string year;
    int month = 0;
    int day = 0;
};

// The held fields, from the value's ISO text (YYYY-MM-DD or ±YYYYYY-MM-DD first).
Ymd fieldsOf(const DateTime& value) {
    const std::string iso = value.toIsoString();
    const size_t t = iso.find('T');
    const std::string date = iso.substr(0, t);
    const size_t dayDash = date.rfind('-');
    const size_t monthDash = date.rfind('-', dayDash - 1);
    Ymd f;
    std::string year = date.substr(0, monthDash);
    // Years outside 0000-9999 carry a sign and leading zeros; show the plain number.
    const bool negative = !year.empty() && year.front() == '-';
    if (!year.empty() && (year.front() == '+' || year.front() == '-'))
        year.erase(0, 1);
    const size_t firstDigit = year.find_first_not_of('0');
    year = firstDigit == std::string::npos ? "0" : year.substr(firstDigit);
    f.year = negative && year != "0" ? "-" + year : year;
    f.month = std::stoi(date.substr(monthDash + 1, dayDash - monthDash - 1));
    f.day = std::stoi(date.substr(dayDash + 1));
    return f;
}

std::string twoDigits(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

}  // namespace

std::string formatAmount(double amount) {
    if (std::isnan(amount))
        return "NaN";
    if (std::isinf(amount))
        return amount < 0 ? "-Infinity" : "Infinity";
    std::string digits = twoDecimals(std::fabs(amount));
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return amount < 0 && !zero ? "-" + digits : digits;
}

std::string formatNaira(double amount) {
    return "\u20A6" + formatAmount(amount);
}

std::string formatDate(const DateTime& value) {
    const Ymd f = fieldsOf(value);
    return twoDigits(f.day) + "/" + twoDigits(f.month) + "/" + f.year;
}

std::string formatDateUnpadded(const DateTime& value) {
    const Ymd f = fieldsOf(value);
    return std::to_string(f.day) + "/" + std::to_string(f.month) + "/" + f.year;
}

}  // namespace ostrel
