#pragma once

// The document font: the regular, bold and italic faces of Noto Sans. Each face comes from the
// printing facility's font service; when that fails, from the system's Noto Sans files; and
// when those are missing too, the face is Helvetica (which the PDF writer maps to a system sans).

#include <QFont>
#include <QString>

#include <qcoro/qcorotask.h>

#include "printing/facilities.h"
#include "printing/printing_export.h"

namespace printing {

enum class FontSource { Service, System, Helvetica };

struct OSTREL_PRINTING_EXPORT DocumentFonts {
    // The font family of each face as registered with the font database.
    QString regularFamily = QStringLiteral("Helvetica");
    QString boldFamily = QStringLiteral("Helvetica");
    QString italicFamily = QStringLiteral("Helvetica");
    FontSource regularSource = FontSource::Helvetica;
    FontSource boldSource = FontSource::Helvetica;
    FontSource italicSource = FontSource::Helvetica;

    // The face at `pointSize`.
    QFont font(Face face, double pointSize) const;
};

// Where the system's Noto Sans files are looked for (Debian's fonts-noto-core).
OSTREL_PRINTING_EXPORT QString systemNotoFolder();
// Replaces the folder, for tests of the fallback (empty: the default again).
OSTREL_PRINTING_EXPORT void setSystemNotoFolderForTesting(const QString& folder);

// Registers the three faces (from `printing` first). Needs a QGuiApplication. Never throws.
[[nodiscard]] OSTREL_PRINTING_EXPORT QCoro::Task<DocumentFonts> loadDocumentFonts(
    Printing* printing);

}  // namespace printing
