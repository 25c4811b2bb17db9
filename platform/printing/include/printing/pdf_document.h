#pragma once

// A flowing PDF document: blocks stacked from the top margin down, continuing on a new page
// when a block does not fit (or clipped at the bottom in a one-page document). Text, spaces,
// rules, an image in a box, two-ended lines and tables with proportional columns. Units are
// points. Needs a QGuiApplication (fonts).

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "printing/document_fonts.h"
#include "printing/page_format.h"
#include "printing/printing_export.h"

namespace printing {

enum class Align { Left, Center, Right };

struct OSTREL_PRINTING_EXPORT TextStyle {
    Face face = Face::Regular;
    double size = 12;
    Align align = Align::Left;
};

struct OSTREL_PRINTING_EXPORT TableCell {
    QString text;
    bool bold = false;
    Align align = Align::Left;
};

// Where a block narrower than the content width stands.
struct OSTREL_PRINTING_EXPORT Block {
    double width = 0;  // 0: the full content width
    Align align = Align::Left;
};

class OSTREL_PRINTING_EXPORT PdfDocument {
public:
    // `margin` on every side, whatever margins the format carries.
    PdfDocument(const PageFormat& format, double margin, DocumentFonts fonts,
                bool singlePage = false);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    double contentWidth() const;

    void text(const QString& text, TextStyle style, Block block = {});
    void space(double points);
    // A horizontal rule (black, 1 point).
    void rule(Block block = {});
    // The image scaled to fit the box, keeping its proportions, centred in the box. Bytes that
    // are no image leave nothing (and no space).
    void image(const QByteArray& bytes, double boxWidth, double boxHeight, Block block = {});
    // `left` at the left and `right` at the right end of one line (the right text wraps in what
    // is left of the line).
    void twoEnds(const QString& left, TextStyle leftStyle, const QString& right,
                 TextStyle rightStyle, Block block = {});
    // Columns in the proportions given; every cell edge a black line `border` wide.
    void table(const std::vector<double>& proportions,
               const std::vector<std::vector<TableCell>>& rows, double padding, double border,
               double fontSize);

    // Ends the document and returns its bytes; nothing may be added afterwards.
    QByteArray finish();

    int pageCount() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace printing
