#pragma once

// A page size and its margins, in points (1/72 inch).

#include "printing/printing_export.h"

namespace printing {

struct OSTREL_PRINTING_EXPORT PageFormat {
    double width = 595.28;
    double height = 841.89;
    double marginLeft = 56.69;
    double marginTop = 56.69;
    double marginRight = 56.69;
    double marginBottom = 56.69;

    // A4 with 2 cm margins.
    static PageFormat a4();
};

}  // namespace printing
