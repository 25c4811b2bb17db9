// Building the invoice and receipt PDFs of one sale (fonts registered once, as after the first
// document of a session), with and without a logo; and loading the document fonts again.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <async/blocking.h>
#include <printing/document_fonts.h>

#include "sales/invoice_documents.h"

namespace {

using namespace ostrel;

// Times the PDF builders on one fixed sale. The sale, the business details and the fonts are
// prepared before the loop, so the builder call is what gets measured; the font benchmark instead
// repeats the loading step itself.
invoice::InvoiceSale sale() {
    invoice::InvoiceSale s;
    s.invoiceNumber = "INV-00127";
    s.customerName = "Adaeze Okafor";
    s.customerPhone = "0812 000 4471";
    s.date = DateTime::parse("2025-03-05T10:30:00.000");
    s.productName = "Kings Vegetable Oil 3L";
    s.quantity = 3;
    s.unitPrice = 7250;
    // The amounts are written out, not computed: 3 x 7250 = 21750. Change quantity, price,
    // subtotal and total together.
    s.subtotal = 21750;
    s.totalAmount = 21750;
    return s;
}

invoice::BusinessInformation business(bool withLogo) {
    invoice::BusinessInformation b;
    b.name = "Mama Nkechi Provisions";
    b.phone = "0803 555 0142";
    b.email = "hello@mamankechi.ng";
    b.registration = "RC-1043387";
    b.tin = "21874455-0001";
    b.address = "14 Ogui Road, Enugu";
    // Without a logo the field keeps its default value.
    if (withLogo) {
        QImage image(800, 300, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it must be filled before it is encoded.
        image.fill(QColor("#1565c0"));
        // The buffer writes the PNG straight into b.logo and is gone before b is returned.
        QBuffer buffer(&b.logo);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return b;
}

printing::DocumentFonts fonts() {
    return async::waitFor(printing::loadDocumentFonts(nullptr), std::chrono::seconds(10));
}

void BM_InvoicePdf(benchmark::State& state) {
    const auto f = fonts();
    const auto s = sale();
    const auto b = business(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(invoice::buildInvoicePdf(s, b, f, printing::PageFormat::a4()));
}
BENCHMARK(BM_InvoicePdf)->Arg(0)->Arg(1)->ArgName("logo")->Unit(benchmark::kMillisecond);

void BM_ReceiptPdf(benchmark::State& state) {
    const auto f = fonts();
    const auto s = sale();
    const auto b = business(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(invoice::buildReceiptPdf(s, b, f, printing::PageFormat::a4()));
}
BENCHMARK(BM_ReceiptPdf)->Unit(benchmark::kMillisecond);

// The first load stays outside the loop, so the one-time work is not counted.
void BM_LoadDocumentFonts(benchmark::State& state) {
    (void)fonts();
    for (auto _ : state)
        benchmark::DoNotOptimize(fonts());
}
BENCHMARK(BM_LoadDocumentFonts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin on construction. A value
    // that is already set is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
