/*
 * Lays out one sale as an invoice or a receipt and returns the PDF bytes, keeping nothing between
 * calls. Each builder writes from top to bottom into its own PdfDocument, so the order of the
 * calls is the order on the page, and finish comes last to yield the bytes. Money and dates pass
 * through the formatters defined here, which InvoiceScreen uses as well, so that paper and screen
 * show the same text. The names for print jobs and shared files are put together from the invoice
 * number.
 */
#include "invoice_documents.h"

#include <printing/pdf_document.h>

#include "models/formatting.h"

namespace ostrel::invoice {
namespace {

using printing::Align;
using printing::Block;
using printing::Face;
using printing::PdfDocument;
using printing::TableCell;
using printing::TextStyle;

// Shared by the text styles, the tables and the closing line, so body text changes size in one
// place.
constexpr double kDefaultSize = 12;

TextStyle regular(double size = kDefaultSize, Align align = Align::Left) {
    return TextStyle{Face::Regular, size, align};
}
TextStyle bold(double size = kDefaultSize, Align align = Align::Left) {
    return TextStyle{Face::Bold, size, align};
}

// The cell of an invoice table: 7 points of space on every side are the table's padding.
TableCell pdfCell(const QString& text, bool isBold = false, Align align = Align::Left) {
    return TableCell{text, isBold, align};
}

QString amountOf(const InvoiceSale& sale) {
    return formatMoney(sale.unitPrice * sale.quantity);
}

}  // namespace

QString formatMoney(double amount) {
    return QString::fromStdString(formatNaira(amount));
}

// The ostrel:: is needed, because inside this namespace the bare name also finds this very
// function.
QString formatDate(const DateTime& date) {
    return QString::fromStdString(ostrel::formatDate(date));
}

QByteArray buildInvoicePdf(const InvoiceSale& sale, const BusinessInformation& business,
                           const printing::DocumentFonts& fonts,
                           const printing::PageFormat& format) {
    PdfDocument doc(format, 32, fonts);
    // The gap belongs to the logo: without one, both are left out and the heading starts at the
    // top.
    if (!business.logo.isEmpty()) {
        doc.image(business.logo, 180, 70);
        doc.space(8);
    }
    doc.text(QStringLiteral("OSTREL DEDIDO DORA"), regular(11));
    doc.space(4);
    doc.text(business.name, bold(24));
    doc.space(8);
    // An absent value becomes an empty string, label included, and the loop below drops it, so a
    // bare "TIN: " is never printed. InvoiceScreen::contactLines has the same labels in the same
    // order for the view; change the two together.
    const QString lines[] = {
        business.address,
        business.phone.isEmpty() ? QString() : QStringLiteral("Phone: ") + business.phone,
        business.email.isEmpty() ? QString() : QStringLiteral("Email: ") + business.email,
        business.registration.isEmpty()
            ? QString()
            : QStringLiteral("Registration No: ") + business.registration,
        business.tin.isEmpty() ? QString() : QStringLiteral("TIN: ") + business.tin,
    };
    for (const QString& line : lines) {
        if (!line.isEmpty())
            doc.text(line, regular());
    }
    doc.space(15);
    doc.rule();
    doc.space(15);
    doc.text(QStringLiteral("BUSINESS INVOICE"), bold(18));
    doc.space(12);
    doc.twoEnds(QStringLiteral("Invoice Number: ") + sale.invoiceNumber, bold(),
                QStringLiteral("Date: ") + invoice::formatDate(sale.date), regular());
    doc.space(25);
    doc.text(QStringLiteral("BILL TO"), bold(14));
    doc.space(6);
    doc.text(sale.customerName, bold(15));
    if (!sale.customerPhone.isEmpty())
        doc.text(sale.customerPhone, regular());
    doc.space(25);
    // The widths are shares: 4 + 1 + 2 + 2 makes 9, so the product column takes 4/9 of the table.
    // Both rows need their cells in this order and with matching alignment, so that figures stand
    // under their titles.
    doc.table({4, 1, 2, 2},
              {
                  {pdfCell(QStringLiteral("Product"), true),
                   pdfCell(QStringLiteral("Qty"), true, Align::Center),
                   pdfCell(QStringLiteral("Unit Price"), true, Align::Right),
                   pdfCell(QStringLiteral("Amount"), true, Align::Right)},
                  {pdfCell(sale.productName),
                   pdfCell(QString::number(sale.quantity), false, Align::Center),
                   pdfCell(formatMoney(sale.unitPrice), false, Align::Right),
                   pdfCell(amountOf(sale), false, Align::Right)},
              },
              7, 0.5, kDefaultSize);
    doc.space(25);
    // One block serves the three rows and the rule between them, so that labels, amounts and line
    // keep the same edges.
    const Block totals{250, Align::Right};
    doc.twoEnds(QStringLiteral("Subtotal"), bold(), formatMoney(sale.subtotal), regular(), totals);
    doc.space(8);
    // InvoiceSale carries no discount, so this row is a constant zero, as discountText is on the
    // screen.
    doc.twoEnds(QStringLiteral("Discount"), bold(), formatMoney(0), regular(), totals);
    doc.rule(totals);
    doc.twoEnds(QStringLiteral("TOTAL"), bold(18), formatMoney(sale.totalAmount), bold(18), totals);
    doc.space(30);
    doc.rule();
    doc.space(12);
    doc.text(QStringLiteral("Thank you."), TextStyle{Face::Italic, kDefaultSize, Align::Center});
    return doc.finish();
}

// Follows the invoice's flow, but is held to one page and prints the total as its single sum,
// without subtotal or discount rows.
QByteArray buildReceiptPdf(const InvoiceSale& sale, const BusinessInformation& business,
                           const printing::DocumentFonts& fonts,
                           const printing::PageFormat& format) {
    PdfDocument doc(format, 24, fonts, /*singlePage=*/true);
    if (!business.logo.isEmpty()) {
        doc.image(business.logo, 150, 60, Block{0, Align::Center});
        doc.space(8);
    }
    doc.text(QStringLiteral("OSTREL DEDIDO DORA"), regular(10, Align::Center));
    doc.space(4);
    doc.text(business.name, bold(18, Align::Center));
    doc.space(6);
    // InvoiceScreen::receiptContactLines gives the view these same lines in the same order.
    if (!business.address.isEmpty())
        doc.text(business.address, regular(kDefaultSize, Align::Center));
    if (!business.phone.isEmpty())
        doc.text(QStringLiteral("Phone: ") + business.phone, regular(kDefaultSize, Align::Center));
    if (!business.email.isEmpty())
        doc.text(QStringLiteral("Email: ") + business.email, regular(kDefaultSize, Align::Center));
    doc.space(10);
    doc.rule();
    doc.space(8);
    doc.text(QStringLiteral("RECEIPT"), bold(17, Align::Center));
    doc.space(12);
    doc.twoEnds(QStringLiteral("Receipt No:"), bold(), sale.invoiceNumber, regular());
    doc.space(5);
    doc.twoEnds(QStringLiteral("Date:"), bold(), invoice::formatDate(sale.date), regular());
    doc.space(5);
    doc.twoEnds(QStringLiteral("Customer:"), bold(), sale.customerName, regular());
    // The gap sits inside the condition, so a missing phone number leaves no extra space above the
    // rule.
    if (!sale.customerPhone.isEmpty()) {
        doc.space(5);
        doc.twoEnds(QStringLiteral("Phone:"), bold(), sale.customerPhone, regular());
    }
    doc.space(15);
    doc.rule();
    // The receipt's item lines are a borderless table in the same proportions as the invoice's.
    doc.table({4, 1, 2, 2},
              {{pdfCell(QStringLiteral("Item"), true),
                pdfCell(QStringLiteral("Qty"), true, Align::Center),
                pdfCell(QStringLiteral("Price"), true, Align::Right),
                pdfCell(QStringLiteral("Amount"), true, Align::Right)}},
              4, 0, kDefaultSize);
    doc.space(4);
    doc.rule();
    // The item row is a second table because a rule runs between it and the headings. The columns
    // line up only while both tables keep the same widths and padding.
    doc.table(
        {4, 1, 2, 2},
        {{pdfCell(sale.productName), pdfCell(QString::number(sale.quantity), false, Align::Center),
          pdfCell(formatMoney(sale.unitPrice), false, Align::Right),
          pdfCell(amountOf(sale), false, Align::Right)}},
        4, 0, kDefaultSize);
    doc.space(11);
    doc.rule();
    doc.space(4);
    doc.twoEnds(QStringLiteral("TOTAL"), bold(17), formatMoney(sale.totalAmount), bold(17));
    doc.space(30);
    doc.rule();
    doc.space(10);
    doc.text(QStringLiteral("Thank you."), TextStyle{Face::Italic, kDefaultSize, Align::Center});
    return doc.finish();
}

QString invoiceJobName(const QString& invoiceNumber) {
    return QStringLiteral("Invoice-") + invoiceNumber;
}

QString receiptJobName(const QString& invoiceNumber) {
    return QStringLiteral("Receipt-") + invoiceNumber;
}

// The prefix is written out again here, so a change to invoiceJobName does not reach the file
// name. INV-7 gives Invoice-INV-7.pdf.
QString invoiceFileName(const QString& invoiceNumber) {
    return QStringLiteral("Invoice-") + invoiceNumber + QStringLiteral(".pdf");
}

QString shareText(const QString& invoiceNumber, const QString& customerName) {
    return QStringLiteral("Invoice ") + invoiceNumber + QStringLiteral(" for ") + customerName;
}

}  // namespace ostrel::invoice
