#pragma once

// The desktop facilities: the system print dialog (Qt Print Support; needs a QApplication, as
// every widget dialog does) with the downloadable-font service, and the share sheet stand-in,
// which offers to save the file and then opens it with the desktop's default application.

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

#include "printing/facilities.h"

namespace printing {

// The font service's folder of Noto Sans TrueType files (NotoSans-Regular.ttf, ...), from
// OSTREL_FONT_SERVICE_URL; empty (no service: the system's faces are used) when unset.
OSTREL_PRINTING_EXPORT QUrl defaultFontServiceUrl();

OSTREL_PRINTING_EXPORT std::shared_ptr<Printing> createSystemPrinting(
    QUrl fontService = defaultFontServiceUrl(),
    std::chrono::milliseconds fontTimeout = std::chrono::seconds(4));

OSTREL_PRINTING_EXPORT std::shared_ptr<ShareSheet> createDesktopShareSheet();

// The local file a save dialog's answer names: a file address, or a path typed in the name
// field (absolute, "~/..." or relative to `folder`, the folder the dialog showed, also when the
// dialog has put the folder before a typed absolute path). Empty when it names no local file.
OSTREL_PRINTING_EXPORT QString chosenSavePath(const QUrl& chosen, const QString& folder);

}  // namespace printing
