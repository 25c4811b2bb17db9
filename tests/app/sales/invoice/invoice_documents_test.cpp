// The invoice and receipt documents built without a window and read back as a person reads them.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <printing/document_fonts.h>
#include <printing/recording_doubles.h>

#include "app/sales/invoice/pdf_probe.h"
#include "sales/invoice_documents.h"
#include "support/await.h"
#include "support/png_image.h"

namespace {

using namespace ostrel;
using testsupport::PdfProbe;

// Shared by the tests below. Quantity times unit price is 7501.50 while the totals are 7000, so a
// document that mixes up the row amount and the sale's total is noticed. The e-mail address is
// filled in so that a test can show it is not printed.
invoice::InvoiceSale fixtureSale() {
    invoice::InvoiceSale sale;
    sale.invoiceNumber = "INV-0042";
    sale.customerName = "Adaeze Okafor";
    sale.customerPhone = "08031234567";
    sale.customerEmail = "adaeze@example.com";
    sale.date = DateTime::parse("2025-03-05T14:07:09.120");
    sale.productName = "Rice 50kg";
    sale.quantity = 3;
    sale.unitPrice = 2500.5;
    // The totals are the sale's own (after a price change), not unit price x quantity.
    sale.subtotal = 7000;
    sale.totalAmount = 7000;
    return sale;
}

// Every contact line is filled in and the logo is left unset, which is why documents built from it
// contain no image until a test adds one.
invoice::BusinessInformation fixtureBusiness() {
    invoice::BusinessInformation business;
    business.name = "Mama Put Provisions";
    business.phone = "0802 555 0101";
    business.email = "sales@mamaput.ng";
    business.registration = "RC-778812";
    business.tin = "TIN-44-0091";
    business.address = "12 Broad Street, Lagos";
    return business;
}

// A null service skips the download, so the faces come from the system folder. The tests that look
// for the Naira sign or for embedded Noto Sans rely on those faces being installed.
printing::DocumentFonts systemFonts() {
    return testsupport::await(printing::loadDocumentFonts(nullptr));
}

// Collapses runs of blanks so that column layout does not matter to the checks.
QString squeezed(QString text) {
    // Takes its argument by value and changes the copy. Only blanks and tabs are collapsed, not
    // line breaks: "Subtotal     ₦7000.00" becomes "Subtotal ₦7000.00", but a label and its amount
    // on separate lines still do not match.
    return text.replace(QRegularExpression("[ \\t]+"), " ");
}

TEST(InvoiceDocuments, InvoiceCarriesTheSaleTheBusinessAndNairaAmounts) {
    const QByteArray pdf = invoice::buildInvoicePdf(fixtureSale(), fixtureBusiness(), systemFonts(),
                                                    printing::PageFormat::a4());
    PdfProbe probe(pdf);
    const QString text = squeezed(probe.text());
    // The row shows 3 x 2500.50 = 7501.50, whereas subtotal and total show the sale's own 7000.00.
    // The difference of 501.50 is not presented as a discount, which stays at 0.00. This loop
    // proves presence only; the order of the contact lines is checked further down.
    for (const char* expected : {"OSTREL DEDIDO DORA",
                                 "Mama Put Provisions",
                                 "12 Broad Street, Lagos",
                                 "Phone: 0802 555 0101",
                                 "Email: sales@mamaput.ng",
                                 "Registration No: RC-778812",
                                 "TIN: TIN-44-0091",
                                 "BUSINESS INVOICE",
                                 "Invoice Number: INV-0042",
                                 "Date: 05/03/2025",
                                 "BILL TO",
                                 "Adaeze Okafor",
                                 "08031234567",
                                 "Product",
                                 "Qty",
                                 "Unit Price",
                                 "Amount",
                                 "Rice 50kg",
                                 "₦2500.50",
                                 "₦7501.50",
                                 "Subtotal ₦7000.00",
                                 "Discount ₦0.00",
                                 "TOTAL ₦7000.00",
                                 "Thank you."}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
    // The e-mail address of the customer is not printed.
    EXPECT_FALSE(text.contains("adaeze@example.com"));
    // The contact lines keep their order.
    EXPECT_LT(text.indexOf("12 Broad Street"), text.indexOf("Phone: 0802"));
    // `indexOf` gives -1 for a text that is missing, which would count as coming first; the
    // presence checks above are what make these comparisons meaningful.
    EXPECT_LT(text.indexOf("Phone: 0802"), text.indexOf("Email: sales@"));
    EXPECT_LT(text.indexOf("Email: sales@"), text.indexOf("Registration No:"));
    EXPECT_LT(text.indexOf("Registration No:"), text.indexOf("TIN: "));
    EXPECT_EQ(probe.pages(), 1);
    // The business has no logo here, so nothing may stand in for one.
    EXPECT_EQ(probe.images(), 0);
    // The Naira sign needs a face that has it: Noto Sans, embedded.
    const QString fonts = probe.fonts();
    EXPECT_TRUE(fonts.contains("NotoSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NotoSans-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NotoSans-Italic")) << fonts.toStdString();
}

// Clears the optional values and checks that their labels vanish with them, so no bare "Phone:"
// remains. The business name is different: its initial value is a placeholder text, and that one
// is printed.
TEST(InvoiceDocuments, EmptyContactLinesAndCustomerPhoneAreLeftOut) {
    invoice::InvoiceSale sale = fixtureSale();
    sale.customerPhone.clear();
    // This is the number of a sale that has no invoice; it is printed as it stands.
    sale.invoiceNumber = "INV-";
    invoice::BusinessInformation business;  // the initial values
    const QString text = squeezed(PdfProbe(invoice::buildInvoicePdf(sale, business, systemFonts(),
                                                                    printing::PageFormat::a4()))
                                      .text());
    EXPECT_TRUE(text.contains("Your Business Name"));
    EXPECT_TRUE(text.contains("Invoice Number: INV-"));
    // "Phone:" covers the business line, and the digits cover the customer's own number, which the
    // invoice prints without a label.
    for (const char* absent : {"Phone:", "Email:", "Registration No:", "TIN:", "08031234567"})
        EXPECT_FALSE(text.contains(absent)) << absent;
}

TEST(InvoiceDocuments, ALogoIsEmbeddedOnlyWhenLoaded) {
    invoice::BusinessInformation business = fixtureBusiness();
    // The same picture goes through both builders, as invoice and receipt each place the logo
    // themselves.
    business.logo = testsupport::pngImage(400, 100, QColor("#1565c0"));
    EXPECT_EQ(PdfProbe(invoice::buildInvoicePdf(fixtureSale(), business, systemFonts(),
                                                printing::PageFormat::a4()))
                  .images(),
              1);
    EXPECT_EQ(PdfProbe(invoice::buildReceiptPdf(fixtureSale(), business, systemFonts(),
                                                printing::PageFormat::a4()))
                  .images(),
              1);
    // Bytes that are no image leave the document without one instead of failing it.
    business.logo = "not an image";
    EXPECT_EQ(PdfProbe(invoice::buildInvoicePdf(fixtureSale(), business, systemFonts(),
                                                printing::PageFormat::a4()))
                  .images(),
              0);
}

TEST(InvoiceDocuments, ALongInvoiceFlowsOntoMorePages) {
    invoice::InvoiceSale sale = fixtureSale();
    // 400 repeats of 20 characters give a product name of 8000 characters, more than one A4 page
    // holds, all within a single table cell.
    sale.productName = QString("Assorted provisions ").repeated(400);
    PdfProbe probe(invoice::buildInvoicePdf(sale, fixtureBusiness(), systemFonts(),
                                            printing::PageFormat::a4()));
    // A lower bound, because the exact number of pages depends on the metrics of the installed
    // font. The total comes after the table, so finding it shows that nothing behind the long cell
    // was cut off.
    EXPECT_GE(probe.pages(), 2);
    EXPECT_TRUE(squeezed(probe.text()).contains("TOTAL ₦7000.00"));
}

// Two documents are built: a small page with a customer name of 420 characters, checked for its
// page count alone, and an A4 page from the unchanged sale, checked for its texts.
TEST(InvoiceDocuments, ReceiptIsOnePageWithoutRegistrationOrTin) {
    invoice::InvoiceSale sale = fixtureSale();
    printing::PageFormat small;  // a receipt-sized page, where a long name could push past one page
    small.width = 300;
    small.height = 420;
    sale.customerName = QString("Adaeze Okafor ").repeated(30);
    PdfProbe probe(invoice::buildReceiptPdf(sale, fixtureBusiness(), systemFonts(), small));
    EXPECT_EQ(probe.pages(), 1);
    const QString text =
        squeezed(PdfProbe(invoice::buildReceiptPdf(fixtureSale(), fixtureBusiness(), systemFonts(),
                                                   printing::PageFormat::a4()))
                     .text());
    // The receipt words some lines differently from the invoice: the number is labelled "Receipt
    // No", and the customer's name and phone have labels of their own.
    for (const char* expected :
         {"OSTREL DEDIDO DORA", "Mama Put Provisions", "12 Broad Street, Lagos",
          "Phone: 0802 555 0101", "Email: sales@mamaput.ng", "RECEIPT", "Receipt No: INV-0042",
          "Date: 05/03/2025", "Customer: Adaeze Okafor", "Phone: 08031234567", "Item", "Price",
          "Rice 50kg", "₦2500.50", "₦7501.50", "TOTAL ₦7000.00", "Thank you."}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
    // Both values are set in the fixture, so their absence comes from the receipt's layout and not
    // from empty data.
    EXPECT_FALSE(text.contains("Registration No"));
    EXPECT_FALSE(text.contains("TIN"));
}

// A face that can be had from neither the font service nor the system is Helvetica, and the
// document is built all the same; a face from the service is used before the system's.
TEST(InvoiceDocuments, FontsFallBackFromServiceToSystemToHelvetica) {
    // Pointing the system folder at an empty directory takes away the second source, and a
    // recording service without font bytes takes away the first, so only Helvetica is left.
    QTemporaryDir empty;
    printing::setSystemNotoFolderForTesting(empty.path());
    printing::RecordingPrinting offline;
    const printing::DocumentFonts helvetica =
        testsupport::await(printing::loadDocumentFonts(&offline));
    // The folder is a process-wide setting. It is restored right after the load and before any
    // check, since the next steps and the other tests need the real one.
    printing::setSystemNotoFolderForTesting({});
    // One request for each of regular, bold and italic: a failed face does not stop the loader
    // from asking for the others. The count is read before the same double is used again.
    EXPECT_EQ(offline.fontRequests, 3);
    EXPECT_EQ(helvetica.regularSource, printing::FontSource::Helvetica);
    EXPECT_EQ(helvetica.boldSource, printing::FontSource::Helvetica);
    EXPECT_EQ(helvetica.italicSource, printing::FontSource::Helvetica);
    // Looks for plain Latin text only, because the Naira sign needs a face that has it.
    EXPECT_TRUE(squeezed(PdfProbe(invoice::buildInvoicePdf(fixtureSale(), fixtureBusiness(),
                                                           helvetica, printing::PageFormat::a4()))
                             .text())
                    .contains("Invoice Number: INV-0042"));

    // The service still delivers nothing, but the system folder is back, so the second source is
    // used.
    const printing::DocumentFonts system =
        testsupport::await(printing::loadDocumentFonts(&offline));
    EXPECT_EQ(system.regularSource, printing::FontSource::System);
    EXPECT_EQ(system.italicSource, printing::FontSource::System);

    // Borrows an installed face as the service's answer, because the loader accepts only bytes
    // that are a real font. If the file is missing, the test stops here.
    QFile face(QDir(printing::systemNotoFolder()).filePath("NotoSans-Regular.ttf"));
    ASSERT_TRUE(face.open(QIODevice::ReadOnly));
    printing::RecordingPrinting online;
    online.fontBytes = face.readAll();
    const printing::DocumentFonts served = testsupport::await(printing::loadDocumentFonts(&online));
    // The system could supply this face too, as the step before showed, so the result proves that
    // the service comes first.
    EXPECT_EQ(served.regularSource, printing::FontSource::Service);

    // Bytes from the service that are no font do not stop the fallback.
    online.fontBytes = QByteArray("<html>not found</html>");
    // Models a service that answers with an error page instead of a font: the bytes arrive, are
    // rejected, and the system face takes their place.
    const printing::DocumentFonts garbage =
        testsupport::await(printing::loadDocumentFonts(&online));
    EXPECT_EQ(garbage.boldSource, printing::FontSource::System);
}

// The names put a prefix before the number and change nothing in it, so "INV-0042" gives
// "Invoice-INV-0042"; only the file name adds ".pdf". For a sale without an invoice the trailing
// hyphen stays, and the names remain usable.
TEST(InvoiceDocuments, JobAndFileNames) {
    struct Case {
        const char* number;
        const char* invoiceJob;
        const char* receiptJob;
        const char* file;
    };
    const Case cases[] = {
        {"INV-0042", "Invoice-INV-0042", "Receipt-INV-0042", "Invoice-INV-0042.pdf"},
        // A sale without an invoice.
        {"INV-", "Invoice-INV-", "Receipt-INV-", "Invoice-INV-.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invoice::invoiceJobName(c.number), c.invoiceJob);
        EXPECT_EQ(invoice::receiptJobName(c.number), c.receiptJob);
        EXPECT_EQ(invoice::invoiceFileName(c.number), c.file);
    }
}

}  // namespace
