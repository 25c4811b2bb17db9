/*
 * Gives A4 as a default-constructed PageFormat and defines the constructor and destructors of the
 * printing classes out of line.
 */
#include "printing/page_format.h"

#include "printing/facilities.h"

namespace printing {

PageFormat PageFormat::a4() {
    return PageFormat{};
}

PrintingError::PrintingError(const std::string& message) : std::runtime_error(message) {}
PrintingError::~PrintingError() = default;

Printing::~Printing() = default;
ShareSheet::~ShareSheet() = default;

}  // namespace printing
