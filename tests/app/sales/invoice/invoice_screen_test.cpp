// The invoice screen over a fresh embedded backend: the business information it reads (the
// settings on this computer, the company and its logo), and its print and share actions.

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cloud/embedded/embedded_backend.h>
#include <cloud/firestore.h>
#include <cloud/storage.h>
#include <prefs/preferences.h>
#include <printing/recording_doubles.h>

#include "app/sales/invoice/pdf_probe.h"
#include "sales/invoice_screen.h"
#include "support/await.h"
#include "support/png_image.h"

namespace {

using namespace ostrel;
using testsupport::await;
using testsupport::PdfProbe;
using testsupport::waitUntil;

// Every test gets a new fixture, and with it an empty backend, a new preferences file and empty
// recordings. A test writes its documents and settings first and then calls openScreen, which
// returns a screen that has finished loading.
class InvoiceScreenTest : public ::testing::Test {
protected:
    // Static because the constructor calls it before any member exists.
    static cloud::embedded::EmbeddedOptions options() {
        cloud::embedded::EmbeddedOptions o;
        o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        return o;
    }

    // Members are built in the order of their declarations: the backend before the handles that
    // take its services, and dir before store, whose file lies in it.
    InvoiceScreenTest()
        : backend(cloud::embedded::EmbeddedBackend::open(options())),
          db(backend->services().documents),
          auth(backend->services().auth),
          storage(backend->services().storage),
          store(prefs::Preferences::openForTesting(dir.filePath("preferences.json"))),
          printer(std::make_shared<printing::RecordingPrinting>()),
          sheet(std::make_shared<printing::RecordingShareSheet>()) {}

    // Creates the account, links it to companies/acme and keeps the uid for setting(). The
    // companyId is stored as " acme " on purpose, so the screen finds the company only if it trims
    // the value. Call it once in a test, as the address is fixed.
    std::string signInWithCompany(cloud::Map company) {
        uid = await(auth.createUserWithEmailAndPassword("owner@example.com", "secret123")).uid();
        await(db.doc("users/" + uid).set(cloud::Map{{"companyId", std::string(" acme ")}}));
        await(db.doc("companies/acme").set(std::move(company)));
        return uid;
    }

    // The key ends in the uid, so sign in first; before that uid is empty and the value would
    // belong to no user.
    void setting(const std::string& key, const std::string& value) {
        await(ostrel::LocalPreferences::of(store)->setString(key + uid, value));
    }

    // The URL that an upload of `bytes` to `path` leaves in the company's logoUrl.
    std::string upload(const std::string& path, QByteArray bytes) {
        auto object = cloud::Storage(backend->services().storage).ref(path);
        await(object.putData(std::move(bytes), "image/png"));
        return await(object.getDownloadURL());
    }

    // Passes every dependency through the Environment, so these tests do not depend on
    // process-wide defaults. The documents and settings must be written before the call.
    std::unique_ptr<InvoiceScreen> openScreen() {
        InvoiceScreen::Environment env;
        env.services.db = db;
        env.services.auth = auth;
        env.services.storage = cloud::Storage(backend->services().storage);
        // The callback writes into the fixture, which outlives the screens that the tests hold as
        // locals.
        env.services.showMessage = [this](const QString& text) { messages << text; };
        env.preferences = ostrel::LocalPreferences::of(store);
        env.printing = printer;
        env.shareSheet = sheet;
        auto screen = std::make_unique<InvoiceScreen>(std::move(env));
        invoice::InvoiceSale sale;
        sale.invoiceNumber = "INV-0007";
        sale.customerName = "Tunde Bakare";
        sale.customerPhone = "08120000001";
        sale.customerEmail = "tunde@example.com";
        sale.date = DateTime::parse("2025-11-30T09:00:00.000");
        sale.productName = "Palm oil 5L";
        sale.quantity = 2;
        sale.unitPrice = 6250;
        sale.subtotal = 12500;
        sale.totalAmount = 12500;
        screen->setSale(sale);
        // Loading starts no later than setSale and runs on through events, so the screen is handed
        // out only when it is over. EXPECT is used because ASSERT needs a function that returns
        // void.
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }

    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    cloud::Firestore db;
    cloud::Auth auth;
    std::shared_ptr<cloud::StorageBackend> storage;
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<printing::RecordingPrinting> printer;
    std::shared_ptr<printing::RecordingShareSheet> sheet;
    // Empty until signInWithCompany has run.
    std::string uid;
    // What the screen told the user, oldest first.
    QStringList messages;
};

// The padded name and phone number check the trimming, and the name in the settings is there to
// lose against the one in the company document.
TEST_F(InvoiceScreenTest, ReadsTheSettingsAndTheCompanyName) {
    signInWithCompany(cloud::Map{{"name", std::string("  Acme Stores ")}});
    setting("businessName_", "Settings Name");
    setting("businessPhone_", " 0700 ");
    setting("businessEmail_", "shop@acme.ng");
    setting("businessRegistration_", "RC-1");
    setting("businessTIN_", "TIN-2");
    setting("businessAddress_", "3 Marina");
    auto screen = openScreen();
    EXPECT_EQ(screen->businessName(), "Acme Stores");
    EXPECT_EQ(screen->contactLines(), QStringList({"3 Marina", "Phone: 0700", "Email: shop@acme.ng",
                                                   "Registration No: RC-1", "TIN: TIN-2"}));
    // The receipt leaves out the registration number and the TIN that the invoice shows.
    EXPECT_EQ(screen->receiptContactLines(),
              QStringList({"3 Marina", "Phone: 0700", "Email: shop@acme.ng"}));
    EXPECT_FALSE(screen->hasLogo());
    EXPECT_EQ(screen->dateText(), "30/11/2025");
    // Two decimals and no thousands separator: 12500 becomes 12500.00.
    EXPECT_EQ(screen->amountText(), "₦12500.00");
}

// The order is name, then companyName, then the settings, then the placeholder. companyName counts
// only when the name field is missing, so {name: "", companyName: "Acme Ltd"} falls through to
// "Settings Name".
TEST_F(InvoiceScreenTest, BusinessNameRules) {
    struct Case {
        const char* what;
        cloud::Map company;
        std::string settingsName;
        QString expected;
    };
    const Case cases[] = {
        {"name and companyName missing", cloud::Map{}, "", "Your Business Name"},
        {"blank name", cloud::Map{{"name", std::string("  ")}}, "", "Your Business Name"},
        {"companyName when name is missing", cloud::Map{{"companyName", std::string("Acme Ltd")}},
         "Settings Name", "Acme Ltd"},
        // A present name, even empty, keeps companyName out.
        {"empty name and a companyName",
         cloud::Map{{"name", std::string("")}, {"companyName", std::string("Acme Ltd")}},
         "Settings Name", "Settings Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // set replaces the whole document, so no field of the case before is left over.
        await(db.doc("companies/acme").set(c.company));
        // Only the first round signs in. It has to come before setting(), whose key needs the uid.
        if (uid.empty())
            signInWithCompany(c.company);
        setting("businessName_", c.settingsName);
        EXPECT_EQ(openScreen()->businessName(), c.expected);
    }
}

// The onboarding uploads the logo under its own name and stores that object's URL in logoUrl:
// the invoice must show it although the settings' fixed object does not exist.
TEST_F(InvoiceScreenTest, LogoFromTheOnboardingUploadBehindLogoUrl) {
    const QByteArray logo = testsupport::pngImage(300, 120);
    signInWithCompany(cloud::Map{{"name", std::string("Acme Stores")}});
    const std::string url = upload("companies/acme/branding/business_logo.png", logo);
    // The URL exists only after the upload, so the company is written a second time. The name is
    // repeated because set replaces the document.
    await(db.doc("companies/acme")
              .set(cloud::Map{{"name", std::string("Acme Stores")}, {"logoUrl", url}}));
    auto screen = openScreen();
    ASSERT_TRUE(screen->hasLogo());
    // The same bytes come back, so the screen keeps the file as it was uploaded.
    EXPECT_EQ(screen->business().logo, logo);
    const QByteArray pdf = await(screen->_generateInvoicePdf(printing::PageFormat::a4()));
    EXPECT_EQ(PdfProbe(pdf).images(), 1);
}

// Here logoUrl points to the fixed object of the settings, whose name has no extension. The
// company has no name, which must not keep the logo from loading.
TEST_F(InvoiceScreenTest, LogoFromTheSettingsObject) {
    const QByteArray logo = testsupport::pngImage(120, 120);
    signInWithCompany(cloud::Map{});
    const std::string url = upload("companies/acme/branding/company_logo", logo);
    await(db.doc("companies/acme").set(cloud::Map{{"logoUrl", url}}));
    EXPECT_EQ(openScreen()->business().logo, logo);
}

TEST_F(InvoiceScreenTest, NoLogoWithoutLogoUrlOrWhenTooLarge) {
    signInWithCompany(cloud::Map{});
    const std::string url = upload("companies/acme/branding/company_logo", testsupport::pngImage(50, 50));
    // An existing object is not downloaded while logoUrl is blank.
    await(db.doc("companies/acme").set(cloud::Map{{"logoUrl", std::string("  ")}}));
    // The object from the upload above exists, so only the blank logoUrl can explain the missing
    // logo.
    EXPECT_FALSE(openScreen()->hasLogo());

    // One byte over the limit, the smallest size that is too large.
    QByteArray huge(InvoiceScreen::kMaxLogoBytes + 1, 'x');
    const std::string hugeUrl = upload("companies/acme/branding/business_logo.jpg", huge);
    await(db.doc("companies/acme").set(cloud::Map{{"logoUrl", hugeUrl}}));
    auto screen = openScreen();
    EXPECT_FALSE(screen->hasLogo());
    // The company document now holds only logoUrl, so the name falls back to the placeholder. The
    // dropped logo does not stop the rest of the screen or the PDF.
    EXPECT_EQ(screen->businessName(), "Your Business Name");
    const QByteArray pdf = await(screen->_generateInvoicePdf(printing::PageFormat::a4()));
    EXPECT_EQ(PdfProbe(pdf).images(), 0);
}

// The path is the part between "/o/" and "?", percent-decoded: "companies%2Fa%20b%2Flogo" becomes
// "companies/a b/logo". A URL without "/o/" gives an empty path, as does an empty URL.
TEST_F(InvoiceScreenTest, ObjectPathOfDownloadUrl) {
    const std::pair<std::string, std::string> cases[] = {
        {"embedded://bucket/o/companies%2Facme%2Fbranding%2Fbusiness_logo.png?alt=media&token=t",
         "companies/acme/branding/business_logo.png"},
        {"https://host/v0/b/bucket/o/companies%2Fa%20b%2Flogo?alt=media", "companies/a b/logo"},
        {"https://example.com/logo.png", ""},
        {"", ""},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(InvoiceScreen::objectPathOfDownloadUrl(url), path) << url;
}

// No account is created here, so there is no user whose company or settings could be read, and
// loading must still end.
TEST_F(InvoiceScreenTest, SignedOutShowsTheInitialValues) {
    auto screen = openScreen();
    EXPECT_EQ(screen->businessName(), "Your Business Name");
    EXPECT_TRUE(screen->contactLines().isEmpty());
}

TEST_F(InvoiceScreenTest, PrintsInvoiceAndReceiptThroughTheDialog) {
    signInWithCompany(cloud::Map{{"name", std::string("Acme Stores")}});
    auto screen = openScreen();
    await(screen->runPrintInvoice());
    screen->_showReceipt();
    EXPECT_TRUE(screen->receiptOpen());
    // Unlike runPrintInvoice this returns no task to await, so the test has to poll for the job
    // below.
    screen->_printReceipt();
    // The receipt dialog closes before the print dialog opens.
    EXPECT_FALSE(screen->receiptOpen());
    // A job may be listed before its PDF is filled in, so both are waited for. The size is tested
    // first to keep the index valid, and ASSERT stops the test before jobs are read that do not
    // exist.
    ASSERT_TRUE(
        waitUntil([&] { return printer->jobs.size() == 2 && !printer->jobs[1].pdf.isEmpty(); }));
    EXPECT_EQ(printer->jobs[0].name, "Invoice-INV-0007");
    EXPECT_EQ(printer->jobs[1].name, "Receipt-INV-0007");
    const QString invoiceText = PdfProbe(printer->jobs[0].pdf).text();
    EXPECT_TRUE(invoiceText.contains("BUSINESS INVOICE"));
    EXPECT_TRUE(invoiceText.contains("Acme Stores"));
    EXPECT_TRUE(invoiceText.contains("₦12500.00"));
    const PdfProbe receipt(printer->jobs[1].pdf);
    EXPECT_TRUE(receipt.text().contains("RECEIPT"));
    EXPECT_EQ(receipt.pages(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// The double reports its failure text, and the screen puts its own words in front for each
// document. Awaiting the two calls in turn fixes the order of the messages.
TEST_F(InvoiceScreenTest, PrintFailuresAreShown) {
    auto screen = openScreen();
    printer->failure = "No printer is installed.";
    await(screen->runPrintInvoice());
    await(screen->runPrintReceipt());
    EXPECT_EQ(messages, QStringList({"Unable to print invoice: No printer is installed.",
                                     "Unable to print receipt: No printer is installed."}));
}

TEST_F(InvoiceScreenTest, SharesTheInvoicePdf) {
    auto screen = openScreen();
    await(screen->_shareInvoicePdf());
    // The sizes are asserted before the first share and its first file are read.
    ASSERT_EQ(sheet->shares.size(), 1u);
    const auto& share = sheet->shares[0];
    EXPECT_EQ(share.title, "Share Invoice");
    EXPECT_EQ(share.text, "Invoice INV-0007 for Tunde Bakare");
    ASSERT_EQ(share.files.size(), 1u);
    EXPECT_EQ(share.files[0].fileName, "Invoice-INV-0007.pdf");
    EXPECT_EQ(share.files[0].mimeType, "application/pdf");
    const PdfProbe probe(share.files[0].bytes);
    EXPECT_TRUE(probe.text().contains("Invoice Number: INV-0007"));
    EXPECT_TRUE(probe.text().contains("Tunde Bakare"));
}

TEST_F(InvoiceScreenTest, SendViaEmailNeedsTheCustomerAddress) {
    auto screen = openScreen();
    // An address of blanks counts as missing: the user gets a message and nothing reaches the
    // share sheet.
    screen->setCustomerEmail("   ");
    await(screen->runSendViaEmail());
    EXPECT_EQ(messages, QStringList({"Customer email address is not available."}));
    EXPECT_TRUE(sheet->shares.empty());

    screen->setCustomerEmail("tunde@example.com");
    await(screen->runSendViaEmail());
    // Still one share in total, so the refused attempt before it added none.
    EXPECT_EQ(sheet->shares.size(), 1u);

    sheet->failure = "The share sheet is busy.";
    await(screen->runSendViaEmail());
    // The list still holds the message about the missing address, so only the last entry is
    // compared.
    EXPECT_EQ(messages.last(), "Unable to share invoice: The share sheet is busy.");
}

TEST_F(InvoiceScreenTest, NothingIsShownAfterTheScreenClosed) {
    auto screen = openScreen();
    printer->failure = "No printer is installed.";
    // Starts the printing without waiting, so the screen can be destroyed while the work is under
    // way.
    screen->_printInvoice();
    screen.reset();
    // Gives the abandoned work time to come to its failure. A message sent now would still be
    // recorded, because the list belongs to the fixture.
    testsupport::drainEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
