/*
 * Lays text, rules, images and tables down the pages of a PDF that is built in memory. The
 * constructor sets up a chain of painter, writer, buffer and byte array. Each drawing method works
 * out its block's place and height, calls reserve, which may start a new page, then draws at the
 * cursor y and moves it down by the height used. All measures are in points, with y growing
 * downwards from the top of the page. finish closes the chain and returns the bytes, and drawing
 * is over from then on.
 */
#include "printing/pdf_document.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace printing {
namespace {

int flagsOf(Align align) {
    switch (align) {
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

// A rule's thickness: the writer's standard one.
constexpr double kRule = 1.0;

}  // namespace

struct PdfDocument::State {
    PageFormat format;
    double margin = 0;
    DocumentFonts fonts;
    bool singlePage = false;
    // The order of these members matters: buffer writes into bytes, writer into buffer and painter
    // into writer. Destruction runs in reverse, so each user goes before what it uses.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    // Top edge of the next block, measured from the top edge of the page, margin included.
    double y = 0;
    int pages = 1;
    bool finished = false;

    double left() const { return margin; }
    double top() const { return margin; }
    // Margins wider than the page give 0, not a negative width.
    double width() const { return std::max(0.0, format.width - 2 * margin); }
    double bottom() const { return format.height - margin; }

    // Where a block of the given kind stands: its left edge and width.
    std::pair<double, double> place(const Block& block) const {
        // A width of 0 or less means the full content width, and a larger one is cut to it. On a
        // page 595 wide with margin 40 the content is 515 wide, so a block of 200 starts at 40 +
        // 315 / 2 = 197.5 when centred and at 355 when right-aligned.
        const double w = block.width > 0 ? std::min(block.width, width()) : width();
        switch (block.align) {
            case Align::Center:
                return {left() + (width() - w) / 2, w};
            case Align::Right:
                return {left() + width() - w, w};
            case Align::Left:
                break;
        }
        return {left(), w};
    }

    // Starts a new page when `height` no longer fits below the current position (never for a
    // block at the top of a page, which would not fit on any page).
    void reserve(double height) {
        if (finished)
            throw std::logic_error("The PDF document is already finished.");
        // With height 842 and margin 40 the bottom is 802: at y = 790 a block of 20 would end at
        // 810, so it moves to y = 40 on a new page. A single-page document lets content run on
        // past the bottom instead.
        if (singlePage || y + height <= bottom() || y <= top())
            return;
        writer->newPage();
        ++pages;
        y = top();
    }

    double textHeight(const QString& text, const QFont& font, double width, int flags) {
        painter.setFont(font);
        // The huge height leaves wrapping limited by the width alone, so the bounds show the
        // height the text needs.
        const QRectF bounds = painter.boundingRect(QRectF(0, 0, width, 1e6), flags, text);
        // Empty text still takes the height of one line, so a blank paragraph or cell keeps its
        // place.
        return text.isEmpty() ? QFontMetricsF(font, writer.get()).height() : bounds.height();
    }
};

PdfDocument::PdfDocument(const PageFormat& format, double margin, DocumentFonts fonts,
                         bool singlePage)
    : d(std::make_unique<State>()) {
    d->format = format;
    d->margin = margin;
    d->fonts = std::move(fonts);
    d->singlePage = singlePage;
    // Opened ahead of the painter's begin, from which point the writer sends output into it.
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    // One device unit is one point.
    d->writer->setResolution(72);
    // Size, resolution and margins are set before begin, so the first page already has them.
    // ExactMatch keeps the given size from being swapped for a standard one close to it.
    d->writer->setPageSize(QPageSize(QSizeF(format.width, format.height), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch));
    // With no margins in the writer, the painter's origin is the corner of the page, and `margin`
    // is applied once, by left() and top().
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    d->writer->setCreator(QStringLiteral("OSTREL DEDIDO DORA"));
    if (!d->painter.begin(d->writer.get()))
        throw std::runtime_error("The PDF document could not be started.");
    d->painter.setRenderHint(QPainter::Antialiasing);
    d->painter.setPen(Qt::black);
    d->y = d->top();
}

PdfDocument::~PdfDocument() {
    // Without a call to finish the painter is still active on the writer, so it is ended before
    // either is destroyed.
    if (d->painter.isActive())
        d->painter.end();
}

double PdfDocument::contentWidth() const {
    return d->width();
}

int PdfDocument::pageCount() const {
    return d->pages;
}

void PdfDocument::text(const QString& text, TextStyle style, Block block) {
    const auto [x, w] = d->place(block);
    const QFont font = d->fonts.font(style.face, style.size);
    // style.align sets the lines within the block, while block.align has already set where the
    // block itself stands.
    const int flags = flagsOf(style.align);
    const double h = d->textHeight(text, font, w, flags);
    // Must come before y is read for drawing, since it may reset y to the top of a new page.
    d->reserve(h);
    d->painter.setFont(font);
    d->painter.drawText(QRectF(x, d->y, w, h), flags, text);
    d->y += h;
}

void PdfDocument::space(double points) {
    if (d->finished)
        throw std::logic_error("The PDF document is already finished.");
    // Does not break the page itself: if y passes the bottom, the next block's reserve does, and
    // the space is not carried over.
    d->y += points;
}

void PdfDocument::rule(Block block) {
    const auto [x, w] = d->place(block);
    d->reserve(kRule);
    d->painter.setPen(QPen(Qt::black, kRule));
    // A pen is centred on its path, so the line is lowered by half its thickness to fill exactly
    // the strip from y to y + kRule.
    d->painter.drawLine(QPointF(x, d->y + kRule / 2), QPointF(x + w, d->y + kRule / 2));
    d->painter.setPen(Qt::black);
    d->y += kRule;
}

void PdfDocument::image(const QByteArray& bytes, double boxWidth, double boxHeight, Block block) {
    const QImage image = QImage::fromData(bytes);
    // Bytes that cannot be decoded draw nothing and take up no height.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    Block box = block;
    box.width = boxWidth;
    const auto [x, w] = d->place(box);
    // The smaller ratio fits the whole image and keeps its proportions, enlarging small ones too.
    // An image of 200 x 100 in a box of 100 x 100 gets min(0.5, 1) = 0.5, so it is drawn 100 x 50
    // with 25 points free above and below.
    const double scale = std::min(w / image.width(), boxHeight / image.height());
    const double iw = image.width() * scale;
    const double ih = image.height() * scale;
    // The full box height is reserved and used, whatever the image's own height, so what follows
    // starts at a predictable place.
    d->reserve(boxHeight);
    d->painter.drawImage(QRectF(x + (w - iw) / 2, d->y + (boxHeight - ih) / 2, iw, ih), image);
    d->y += boxHeight;
}

void PdfDocument::twoEnds(const QString& left, TextStyle leftStyle, const QString& right,
                          TextStyle rightStyle, Block block) {
    const auto [x, w] = d->place(block);
    const QFont leftFont = d->fonts.font(leftStyle.face, leftStyle.size);
    const QFont rightFont = d->fonts.font(rightStyle.face, rightStyle.size);
    d->painter.setFont(leftFont);
    const double leftWidth =
        std::min(w, d->painter.boundingRect(QRectF(0, 0, w, 1e6), Qt::AlignLeft, left).width());
    const double gap = 8;
    // The right text wraps in what the left one leaves: with w = 300 and a left text of 120 it
    // gets 300 - 120 - 8 = 172. A left text that fills the block leaves it 0.
    const double rightWidth = std::max(0.0, w - leftWidth - gap);
    const int rightFlags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    const double h =
        std::max(d->textHeight(left, leftFont, leftWidth + 1, Qt::AlignLeft | Qt::AlignTop),
                 d->textHeight(right, rightFont, rightWidth, rightFlags));
    d->reserve(h);
    // Measuring left the painter on rightFont, so each side sets its font again before drawing.
    d->painter.setFont(leftFont);
    d->painter.drawText(QRectF(x, d->y, leftWidth + 1, h), Qt::AlignLeft | Qt::AlignTop, left);
    d->painter.setFont(rightFont);
    d->painter.drawText(QRectF(x + w - rightWidth, d->y, rightWidth, h), rightFlags, right);
    d->y += h;
}

void PdfDocument::table(const std::vector<double>& proportions,
                        const std::vector<std::vector<TableCell>>& rows, double padding,
                        double border, double fontSize) {
    const double total = std::accumulate(proportions.begin(), proportions.end(), 0.0);
    if (proportions.empty() || total <= 0)
        throw std::invalid_argument("A table needs columns of positive widths.");
    const double x0 = d->left();
    std::vector<double> widths;
    // Proportions count relative to their sum: {1, 3} over a content width of 400 gives columns of
    // 100 and 300.
    for (double p : proportions)
        widths.push_back(d->width() * p / total);
    const QPen pen(Qt::black, border);
    for (const auto& row : rows) {
        double h = 0;
        // Cells beyond the last column are ignored, here and in the drawing loop.
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            const QFont font = d->fonts.font(row[c].bold ? Face::Bold : Face::Regular, fontSize);
            h = std::max(h, d->textHeight(row[c].text, font, std::max(1.0, widths[c] - 2 * padding),
                                          flagsOf(row[c].align)));
        }
        h += 2 * padding;
        // A row is reserved as a whole, so it is not split between pages.
        d->reserve(h);
        double x = x0;
        // Runs over the columns, not the cells, so a short row still gets its empty bordered
        // boxes.
        for (size_t c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, d->y, widths[c], h);
            // A pen of width 0 would still draw a hairline.
            if (border > 0) {
                d->painter.setPen(pen);
                d->painter.setBrush(Qt::NoBrush);
                d->painter.drawRect(cell);
            }
            d->painter.setPen(Qt::black);
            if (c < row.size()) {
                d->painter.setFont(
                    d->fonts.font(row[c].bold ? Face::Bold : Face::Regular, fontSize));
                d->painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                                    flagsOf(row[c].align), row[c].text);
            }
            x += widths[c];
        }
        d->y += h;
    }
}

QByteArray PdfDocument::finish() {
    if (d->finished)
        throw std::logic_error("The PDF document is already finished.");
    d->finished = true;
    // Ending the painter completes the PDF, which still needs the writer and an open buffer, so
    // the three are shut down in this order.
    d->painter.end();
    d->writer.reset();
    d->buffer.close();
    return d->bytes;
}

}  // namespace printing
