#pragma once
// Helpers shared by the sales screen's files.
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel::salesdetail {

// The text without surrounding blanks as a whole number (an optional sign, then digits only),
// or none.
std::optional<int64_t> wholeNumber(const QString& text);

}  // namespace ostrel::salesdetail
