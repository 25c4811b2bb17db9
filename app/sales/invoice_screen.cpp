/*
 * Holds one sale for the view, loads the business details that head it, and turns both into
 * printed or shared PDFs. Loading starts in the constructor, gathers its values in a local copy
 * and publishes them together at the end. Printing and sharing work on copies of the sale and the
 * business details taken when they start, so later changes to the screen do not reach a running
 * job. The coroutines can outlive the screen, so after a wait they check a QPointer before they
 * touch a member or show a message. Failures end up as a message to the user or, while loading, as
 * a debug line.
 */
#include "invoice_screen.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <stdexcept>
#include <utility>

#include <async/async.h>
#include <cloud/exception.h>
#include <engine/app_binding.h>
#include <printing/document_fonts.h>

#include "models/account_documents.h"
#include "services/service_error.h"

namespace ostrel {
namespace {

namespace cf = docs::companyField;

// A null member means no override, so the host's facility is looked up instead.
struct FacilityOverrides {
    std::shared_ptr<printing::Printing> printing;
    std::shared_ptr<printing::ShareSheet> shareSheet;
};

// Built on first use and shared by the whole process, so an override stays until it is set again.
FacilityOverrides& overrides() {
    static FacilityOverrides o;
    return o;
}

// The registrar is the name under which the host offers the facility. A logic_error becomes null,
// which the print and share operations report when they are used; other exceptions pass through to
// the caller.
template <class T>
std::shared_ptr<T> hostFacility(const char* registrar) {
    try {
        return engine::AppBinding::ensureInitialized().plugin<T>(registrar);
    } catch (const std::logic_error&) {
        return nullptr;  // no UI engine runs (a view loaded on its own)
    }
}

void debugLine(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

// A missing value and one of blanks alone both come out empty, so callers need a single isEmpty
// check.
QString trimmedText(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value).trimmed() : QString();
}

// The documents are built from copies, so that a print or share outlives its screen.
QCoro::Task<QByteArray> invoicePdf(invoice::InvoiceSale sale, invoice::BusinessInformation business,
                                   std::shared_ptr<printing::Printing> facility,
                                   printing::PageFormat format) {
    // The parameters are taken by value and so live in the coroutine frame. That keeps the
    // facility alive while the font loader, which gets a bare pointer, is awaited.
    auto loading = printing::loadDocumentFonts(facility.get());
    const printing::DocumentFonts fonts = co_await std::move(loading);
    QByteArray bytes = invoice::buildInvoicePdf(sale, business, fonts, format);
    co_return bytes;
}

QCoro::Task<QByteArray> receiptPdf(invoice::InvoiceSale sale, invoice::BusinessInformation business,
                                   std::shared_ptr<printing::Printing> facility,
                                   printing::PageFormat format) {
    auto loading = printing::loadDocumentFonts(facility.get());
    const printing::DocumentFonts fonts = co_await std::move(loading);
    QByteArray bytes = invoice::buildReceiptPdf(sale, business, fonts, format);
    co_return bytes;
}

// Downloads the logo: the object that the company's logoUrl names (the onboarding upload, or
// the settings' one), else the settings' fixed object. Missing objects give an empty result.
QCoro::Task<QByteArray> downloadLogo(cloud::Storage storage, std::string companyId,
                                     std::string logoUrl) {
    // The closing slash matters for the prefix test below: with it, an object of company "c10"
    // does not pass as one of company "c1".
    const std::string folder = std::string(docs::kCompanies) + "/" + companyId + "/";
    const std::string fixed = folder + "branding/company_logo";
    // Holds one or two paths in order of preference, with the fixed one last. A URL that names the
    // fixed object adds nothing, so the same object is not requested twice.
    std::vector<std::string> candidates;
    const std::string named = InvoiceScreen::objectPathOfDownloadUrl(logoUrl);
    // Only the company's own objects: a URL into another folder is not this company's logo.
    if (!named.empty() && named.rfind(folder, 0) == 0 && named != fixed)
        candidates.push_back(named);
    candidates.push_back(fixed);
    // The first download that succeeds ends the search.
    for (size_t i = 0; i < candidates.size(); ++i) {
        try {
            auto reading = storage.ref(candidates[i]).getData(InvoiceScreen::kMaxLogoBytes);
            QByteArray bytes = co_await std::move(reading);
            co_return bytes;
        } catch (const cloud::Exception& e) {
            // Only a missing object with another candidate behind it moves the loop on. Any other
            // error, or a miss on the last candidate, goes to the caller, which logs it and leaves
            // the logo empty.
            if (e.code() != "object-not-found" || i + 1 == candidates.size())
                throw;
        }
    }
    co_return QByteArray();
}

}  // namespace

// Each facility is chosen on its own, so a test can replace printing and still get the host's
// share sheet. The host is not asked for a facility that has an override.
InvoiceScreen::Environment InvoiceScreen::Environment::defaultApp() {
    Environment env;
    env.services = shell::Services::defaultApp();
    env.preferences = LocalPreferences::shared();
    env.printing = overrides().printing ? overrides().printing
                                        : hostFacility<printing::Printing>("pdf_printing");
    env.shareSheet = overrides().shareSheet ? overrides().shareSheet
                                            : hostFacility<printing::ShareSheet>("sharing");
    return env;
}

// Replaces both overrides at once. Screens that already exist keep theirs, because each takes its
// environment when it is constructed.
void InvoiceScreen::setDefaultFacilitiesForTesting(
    std::shared_ptr<printing::Printing> printing,
    std::shared_ptr<printing::ShareSheet> shareSheet) {
    overrides() = FacilityOverrides{std::move(printing), std::move(shareSheet)};
}

InvoiceScreen::InvoiceScreen(QObject* parent) : InvoiceScreen(Environment::defaultApp(), parent) {}

// The load starts only after the environment is in place, since it copies m_env first. A QCoro
// task runs at once up to its first suspension, so with no signed-in user the load is already over
// when the constructor returns.
InvoiceScreen::InvoiceScreen(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    async::startDetached(_loadBusinessInformation());
}

InvoiceScreen::~InvoiceScreen() = default;

// Like the setters below, returns early on an equal value, so that a binding writing the same
// value back does not set off another round of updates. One signal serves the whole sale and also
// refreshes the derived texts.
void InvoiceScreen::setInvoiceNumber(const QString& value) {
    if (m_sale.invoiceNumber == value)
        return;
    m_sale.invoiceNumber = value;
    emit saleChanged();
}

void InvoiceScreen::setCustomerName(const QString& value) {
    if (m_sale.customerName == value)
        return;
    m_sale.customerName = value;
    emit saleChanged();
}

void InvoiceScreen::setCustomerPhone(const QString& value) {
    if (m_sale.customerPhone == value)
        return;
    m_sale.customerPhone = value;
    emit saleChanged();
}

void InvoiceScreen::setCustomerEmail(const QString& value) {
    if (m_sale.customerEmail == value)
        return;
    m_sale.customerEmail = value;
    emit saleChanged();
}

// QDateTime counts milliseconds and the sale microseconds, hence the factor: 1500 ms becomes
// 1500000. A finer time passed through here loses its last three digits; setSale keeps them.
void InvoiceScreen::setDate(const QDateTime& value) {
    const DateTime date = DateTime::fromMicrosecondsSinceEpoch(value.toMSecsSinceEpoch() * 1000);
    if (m_sale.date == date)
        return;
    m_sale.date = date;
    emit saleChanged();
}

void InvoiceScreen::setProductName(const QString& value) {
    if (m_sale.productName == value)
        return;
    m_sale.productName = value;
    emit saleChanged();
}

// Changes amountText through the shared signal, but leaves subtotal and total alone; the caller
// sets those.
void InvoiceScreen::setQuantity(int value) {
    if (m_sale.quantity == value)
        return;
    m_sale.quantity = value;
    emit saleChanged();
}

void InvoiceScreen::setUnitPrice(double value) {
    if (m_sale.unitPrice == value)
        return;
    m_sale.unitPrice = value;
    emit saleChanged();
}

void InvoiceScreen::setSubtotal(double value) {
    if (m_sale.subtotal == value)
        return;
    m_sale.subtotal = value;
    emit saleChanged();
}

void InvoiceScreen::setTotalAmount(double value) {
    if (m_sale.totalAmount == value)
        return;
    m_sale.totalAmount = value;
    emit saleChanged();
}

// Emits once for the whole sale and without comparing, so handing over the same sale again still
// notifies the view.
void InvoiceScreen::setSale(invoice::InvoiceSale sale) {
    m_sale = std::move(sale);
    emit saleChanged();
}

// The view's counterpart of the lines buildInvoicePdf prints; labels and order have to match
// there.
QStringList InvoiceScreen::contactLines() const {
    QStringList lines;
    if (!m_business.address.isEmpty())
        lines << m_business.address;
    if (!m_business.phone.isEmpty())
        lines << QStringLiteral("Phone: ") + m_business.phone;
    if (!m_business.email.isEmpty())
        lines << QStringLiteral("Email: ") + m_business.email;
    if (!m_business.registration.isEmpty())
        lines << QStringLiteral("Registration No: ") + m_business.registration;
    if (!m_business.tin.isEmpty())
        lines << QStringLiteral("TIN: ") + m_business.tin;
    return lines;
}

QStringList InvoiceScreen::receiptContactLines() const {
    QStringList lines;
    if (!m_business.address.isEmpty())
        lines << m_business.address;
    if (!m_business.phone.isEmpty())
        lines << QStringLiteral("Phone: ") + m_business.phone;
    if (!m_business.email.isEmpty())
        lines << QStringLiteral("Email: ") + m_business.email;
    return lines;
}

// Traced with ".../o/shops%2Fc1%2Flogo.png?alt=media": the text after "/o/" up to the "?" is
// "shops%2Fc1%2Flogo.png", which decodes to "shops/c1/logo.png". The last "/o/" is taken, as
// slashes within the object path are expected in encoded form.
std::string InvoiceScreen::objectPathOfDownloadUrl(const std::string& url) {
    const std::string text = docs::trim(url);
    const size_t marker = text.rfind("/o/");
    if (marker == std::string::npos)
        return {};
    // Skips the three characters of "/o/".
    const size_t start = marker + 3;
    const size_t end = text.find_first_of("?#", start);
    const std::string encoded =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Decoding comes after the cut, so an encoded "?" or "#" inside the object name does not end
    // it early.
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString();
}

// Reads the locally stored details first and then the company document, whose name replaces the
// local one if it is not empty. Phone, email, registration, TIN and address come from the local
// store alone. Each stage catches its own errors, so a failure in one keeps what the others
// delivered.
QCoro::Task<void> InvoiceScreen::_loadBusinessInformation() {
    // Becomes null when the screen is deleted during a wait. Until it is checked near the end, the
    // code works on the copied environment and the local result instead of members.
    QPointer<InvoiceScreen> self(this);
    Environment env = m_env;
    invoice::BusinessInformation read;
    // The struct starts with the placeholder name; clearing it lets the check at the end tell
    // whether a real name was found.
    read.name.clear();
    std::optional<cloud::User> user;
    // If this fails, user stays empty, both reads below are skipped and the placeholder name is
    // used.
    try {
        if (env.services.auth)
            user = env.services.auth->currentUser();
    } catch (const std::exception& e) {
        debugLine(std::string("INVOICE COMPANY NAME ERROR: ") + e.what());
    }
    if (user && env.preferences) {
        try {
            const std::string uid = user->uid();
            // Paired by position with the key prefixes below: for user "u1" the fifth pair reads
            // "businessTIN_u1" into read.tin. A new entry has to go into both arrays at the same
            // place.
            QString* targets[] = {&read.name,         &read.phone, &read.email,
                                  &read.registration, &read.tin,   &read.address};
            const char* keys[] = {"businessName_",         "businessPhone_", "businessEmail_",
                                  "businessRegistration_", "businessTIN_",   "businessAddress_"};
            // The values are read one after another, so an error part way keeps those already
            // stored and leaves the rest empty.
            for (size_t i = 0; i < std::size(keys); ++i) {
                auto reading = env.preferences->getString(keys[i] + uid);
                const std::optional<std::string> value = co_await std::move(reading);
                *targets[i] = trimmedText(value);
            }
        } catch (...) {
            debugLine("INVOICE COMPANY NAME ERROR: " + errorText(std::current_exception()));
        }
    }
    if (user) {
        try {
            const cloud::Firestore& db = env.services.database();
            auto profileRead = docs::userProfile(db, user->uid()).get();
            const cloud::DocumentSnapshot profile = co_await std::move(profileRead);
            // A missing profile counts as having no company, which skips the company read and
            // keeps the local details.
            const std::string companyId =
                profile.exists() ? docs::text(profile.data(), docs::profileField::kCompanyId) : "";
            if (!companyId.empty()) {
                auto companyRead = docs::company(db, companyId).get();
                const cloud::DocumentSnapshot company = co_await std::move(companyRead);
                if (company.exists()) {
                    const cloud::Map data = company.data();
                    // `name` wins even when blank; `companyName` only stands in for a missing one.
                    const bool hasName = data.find(cf::kName) && !data.get(cf::kName).isNull();
                    const std::string name =
                        docs::text(data, hasName ? cf::kName : cf::kCompanyName);
                    // An empty result does not wipe the local name. With a blank `name` and a
                    // filled `companyName`, the latter is not consulted and the local name stays.
                    if (!name.empty())
                        read.name = QString::fromStdString(name);
                    const std::string logoUrl = docs::text(data, cf::kLogoUrl);
                    if (!logoUrl.empty()) {
                        // A failed download is logged under its own label and costs nothing but
                        // the logo.
                        try {
                            auto downloading =
                                downloadLogo(env.services.objects(), companyId, logoUrl);
                            read.logo = co_await std::move(downloading);
                        } catch (...) {
                            debugLine("INVOICE COMPANY LOGO ERROR: " +
                                      errorText(std::current_exception()));
                        }
                    }
                }
            }
        } catch (...) {
            debugLine("INVOICE COMPANY NAME ERROR: " + errorText(std::current_exception()));
        }
    }
    // The screen may be gone by now; writing to its members would then touch freed memory, so the
    // result is dropped.
    if (!self)
        co_return;
    if (read.name.isEmpty())
        read.name = QStringLiteral("Your Business Name");
    // The details and the loading flag change before the one signal that covers both, so the view
    // does not see a half-filled heading. This point is also reached after failed reads, which
    // ends the loading state.
    m_business = std::move(read);
    m_loading = false;
    emit businessChanged();
}

// Not a coroutine itself: the arguments are copied during the call, so the task shows the sale as
// it was then and does not need the screen afterwards.
QCoro::Task<QByteArray> InvoiceScreen::_generateInvoicePdf(printing::PageFormat format) const {
    return invoicePdf(m_sale, m_business, m_env.printing, format);
}

QCoro::Task<QByteArray> InvoiceScreen::_generateReceiptPdf(printing::PageFormat format) const {
    return receiptPdf(m_sale, m_business, m_env.printing, format);
}

void InvoiceScreen::_printInvoice() {
    async::startDetached(runPrintInvoice());
}

// The guard keeps the signal to real changes; closeReceipt does the same in the other direction.
void InvoiceScreen::_showReceipt() {
    if (m_receiptOpen)
        return;
    m_receiptOpen = true;
    emit receiptOpenChanged();
}

void InvoiceScreen::closeReceipt() {
    if (!m_receiptOpen)
        return;
    m_receiptOpen = false;
    emit receiptOpenChanged();
}

void InvoiceScreen::_printReceipt() {
    // The dialog closes before the print dialog opens and does not come back.
    closeReceipt();
    async::startDetached(runPrintReceipt());
}

// Opens the general share sheet with the PDF, by the same path the email button takes once it has
// an address.
void InvoiceScreen::_shareViaWhatsApp() {
    async::startDetached(_shareInvoicePdf());
}

void InvoiceScreen::_sendViaEmail() {
    async::startDetached(runSendViaEmail());
}

QCoro::Task<void> InvoiceScreen::runPrintInvoice() {
    return runPrintDocument(false);
}

QCoro::Task<void> InvoiceScreen::runPrintReceipt() {
    return runPrintDocument(true);
}

// Shared by both print buttons; the flag selects the builder, the job name and the wording of the
// failure message.
QCoro::Task<void> InvoiceScreen::runPrintDocument(bool receipt) {
    QPointer<InvoiceScreen> self(this);
    std::exception_ptr failure;
    try {
        std::shared_ptr<printing::Printing> facility = m_env.printing;
        // Thrown inside the try, so a missing facility is reported the same way as a failed print
        // job.
        if (!facility)
            throw printing::PrintingError("Printing is not available on this computer.");
        // Called with the page format to lay out for, possibly after the sale has changed or the
        // screen is gone, so it captures copies and not the screen. The PDF coroutines copy their
        // arguments again and so do not depend on the captures while they wait.
        printing::LayoutOperation layout = [sale = m_sale, business = m_business, facility,
                                            receipt](printing::PageFormat format) {
            return receipt ? receiptPdf(sale, business, facility, format)
                           : invoicePdf(sale, business, facility, format);
        };
        const QString jobName = receipt ? invoice::receiptJobName(m_sale.invoiceNumber)
                                        : invoice::invoiceJobName(m_sale.invoiceNumber);
        auto printingJob = facility->layoutPdf(jobName.toStdString(), layout);
        co_await std::move(printingJob);
    } catch (...) {
        failure = std::current_exception();
    }
    // showMessage reads m_env, so a failure after the screen is gone goes unreported.
    if (failure && self)
        showMessage((receipt ? QStringLiteral("Unable to print receipt: ")
                             : QStringLiteral("Unable to print invoice: ")) +
                    QString::fromStdString(errorText(failure)));
}

QCoro::Task<void> InvoiceScreen::_shareInvoicePdf() {
    QPointer<InvoiceScreen> self(this);
    // Copied before the first wait because the number and customer are used again after it. File
    // name, share text and PDF thus describe the same sale even if the screen has moved on to
    // another.
    const invoice::InvoiceSale sale = m_sale;
    const invoice::BusinessInformation business = m_business;
    std::shared_ptr<printing::Printing> facility = m_env.printing;
    std::shared_ptr<printing::ShareSheet> sheet = m_env.shareSheet;
    std::exception_ptr failure;
    std::string outcome;
    try {
        // Checked before the PDF is built, so no work is done when it cannot be shared.
        if (!sheet)
            throw printing::PrintingError("Sharing is not available on this computer.");
        // There is no print dialog to give a page format here, so A4 is fixed. The printing
        // facility serves just to load the fonts.
        auto building = invoicePdf(sale, business, facility, printing::PageFormat::a4());
        QByteArray pdf = co_await std::move(building);
        std::vector<printing::SharedFile> files;
        files.push_back(
            printing::SharedFile{std::move(pdf), "application/pdf",
                                 invoice::invoiceFileName(sale.invoiceNumber).toStdString()});
        auto sharing = sheet->shareFiles(
            std::move(files),
            invoice::shareText(sale.invoiceNumber, sale.customerName).toStdString(),
            "Share Invoice");
        outcome = co_await std::move(sharing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure takes precedence; otherwise a text returned by the share sheet is shown, and an
    // empty one means there is nothing to tell the user.
    if (failure)
        showMessage(QStringLiteral("Unable to share invoice: ") +
                    QString::fromStdString(errorText(failure)));
    else if (!outcome.empty())
        showMessage(QString::fromStdString(outcome));
}

QCoro::Task<void> InvoiceScreen::runSendViaEmail() {
    // The address decides whether sharing starts and is not passed on to _shareInvoicePdf. Blanks
    // alone count as no address.
    if (m_sale.customerEmail.trimmed().isEmpty()) {
        showMessage(QStringLiteral("Customer email address is not available."));
        co_return;
    }
    auto sharing = _shareInvoicePdf();
    co_await std::move(sharing);
}

// Without a message handler in the services the text is silently dropped.
void InvoiceScreen::showMessage(const QString& text) const {
    if (m_env.services.showMessage)
        m_env.services.showMessage(text);
}

}  // namespace ostrel
