#pragma once

// The platform's printing and sharing facilities as the application sees them. Both are used on
// the UI thread; their calls complete when the dialog or sheet is done.

#include <QByteArray>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "printing/page_format.h"
#include "printing/printing_export.h"

namespace printing {

// A dialog could not be shown, a job could not be printed or a file could not be shared.
class OSTREL_PRINTING_EXPORT PrintingError : public std::runtime_error {
public:
    explicit PrintingError(const std::string& message);
    ~PrintingError() override;
};

// The three faces of the document font.
enum class Face { Regular, Bold, Italic };

// Builds the PDF bytes of a job for the page format the printer offers.
using LayoutOperation = std::function<QCoro::Task<QByteArray>(PageFormat)>;

class OSTREL_PRINTING_EXPORT Printing {
public:
    Printing() = default;
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;
    virtual ~Printing();

    // Opens the print dialog for the job; when the user accepts, asks `layout` for the PDF of the
    // chosen page format and prints it. Cancelling completes normally. Throws PrintingError and
    // whatever `layout` throws.
    [[nodiscard]] virtual QCoro::Task<void> layoutPdf(std::string jobName,
                                                      LayoutOperation layout) = 0;

    // The TrueType bytes of a Noto Sans face from the downloadable-font service, or nullopt when
    // it cannot be had (no network, no such face). Never throws.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> fetchFont(Face face) = 0;
};

struct OSTREL_PRINTING_EXPORT SharedFile {
    QByteArray bytes;
    std::string mimeType;
    std::string fileName;
};

class OSTREL_PRINTING_EXPORT ShareSheet {
public:
    ShareSheet() = default;
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;
    virtual ~ShareSheet();

    // Offers the files to the user with a text and a title. Returns what the user should be
    // told of where the files went ("Saved to ..." on the desktop), empty when there is nothing
    // to say (closed, or a system sheet that says it itself). Throws PrintingError.
    [[nodiscard]] virtual QCoro::Task<std::string> shareFiles(std::vector<SharedFile> files,
                                                              std::string text,
                                                              std::string title) = 0;
};

}  // namespace printing
