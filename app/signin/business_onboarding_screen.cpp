/*
 * Runs the two-step business setup behind the QML page and writes its results to the profile, the
 * company and the object storage. The invokable methods start the run coroutines detached and pass
 * no failure handler, because each coroutine catches the errors of its store work and turns them
 * into a message. A coroutine may resume after the screen is gone, so it holds a QPointer to the
 * screen and checks it before it touches a member or emits.
 */
#include "business_onboarding_screen.h"

#include <QPointer>

#include <stdexcept>

#include <async/async.h>
#include <picker/image_picker.h>

#include "models/account_documents.h"

namespace ostrel {

namespace pf = docs::profileField;
namespace cf = docs::companyField;
using shell::OwnFailure;

namespace {

struct BusinessDetails {
    std::string name;
    std::string type;
    std::string country;
    std::string state;
    std::string city;
    std::string address;
};

std::string trimmed(const QString& text) {
    return docs::trim(text.toStdString());
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The profile's company, read anew for every save and upload; "" when it names none.
QCoro::Task<std::string> profileCompanyId(cloud::Firestore db, std::string uid) {
    auto ref = docs::userProfile(db, uid);
    auto snapshot = co_await ref.get();
    co_return snapshot.exists() ? docs::text(snapshot.data(), pf::kCompanyId) : std::string();
}

// Merging leaves the profile's other fields in place, among them the company id that
// profileCompanyId() reads.
QCoro::Task<void> mergeOnboardingStatus(cloud::Firestore db, std::string uid, const char* status) {
    auto ref = docs::userProfile(db, uid);
    auto merge = cloud::SetOptions::Merge();
    cloud::Map fields{{pf::kBusinessOnboardingStatus, status}};
    auto statusWrite = ref.set(std::move(fields), merge);
    co_await std::move(statusWrite);
}

// The company's details first, then the profile's status: a setup marked "completed" always
// has its details stored.
QCoro::Task<void> saveSetup(cloud::Firestore db, std::string uid, BusinessDetails details) {
    auto lookup = profileCompanyId(db, uid);
    const std::string companyId = co_await std::move(lookup);
    // Thrown before the first write, so a profile without a company leaves both documents as they
    // were.
    if (companyId.empty())
        throw OwnFailure("Company ID is missing from the registered user account.");
    auto companyRef = docs::company(db, companyId);
    // The business name goes into two fields of the company, which have to stay equal.
    cloud::Map company{
        {cf::kName, details.name},         {cf::kCompanyName, details.name},
        {cf::kBusinessType, details.type}, {cf::kCountry, details.country},
        {cf::kState, details.state},       {cf::kCity, details.city},
        {cf::kAddress, details.address},
    };
    auto merge = cloud::SetOptions::Merge();
    auto companyWrite = companyRef.set(std::move(company), merge);
    co_await std::move(companyWrite);
    auto marking = mergeOnboardingStatus(db, uid, docs::onboarding::kCompleted);
    co_await std::move(marking);
}

// No auth service, no user and an empty uid all count as signed out. The callers differ in what
// follows: runSkipForNow() completes anyway, the other two end without a message.
std::optional<std::string> currentUid(const shell::Services& services) {
    if (!services.auth)
        return std::nullopt;
    auto user = services.auth->currentUser();
    if (!user || user->uid().empty())
        return std::nullopt;
    return user->uid();
}

}  // namespace

BusinessOnboardingScreen::BusinessOnboardingScreen(QObject* parent)
    : BusinessOnboardingScreen(shell::Services::defaultApp(), parent) {}

BusinessOnboardingScreen::BusinessOnboardingScreen(shell::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

BusinessOnboardingScreen::~BusinessOnboardingScreen() = default;

std::string BusinessOnboardingScreen::logoExtension(const std::string& fileName) {
    // Directories are cut off first, so that a dot in a folder name is not taken for the
    // extension: "logos.v2/mark" gives "mark" and so "jpg".
    const size_t separator = fileName.find_last_of("/\\");
    const std::string base =
        separator == std::string::npos ? fileName : fileName.substr(separator + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos)
        return "jpg";
    const std::string extension = base.substr(dot + 1);
    // "logo." has nothing after the dot and "logo.jpeg2000" has eight characters, so both become
    // "jpg", while "my.logo.PNG" keeps "PNG" in its own case. The result becomes part of a storage
    // path, which is why the loop below lets nothing but ASCII letters and digits through.
    if (extension.empty() || extension.size() > 5)
        return "jpg";
    for (char c : extension) {
        if (!isAsciiLetterOrDigit(c))
            return "jpg";
    }
    return extension;
}

QString BusinessOnboardingScreen::logoSource() const {
    // The chosen bytes are kept after the upload, so the preview stays on the local image even
    // when the uploaded URL is known.
    if (m_logoBytes) {
        const QString type =
            QString::fromStdString(m_logoMimeType.empty() ? "image/jpeg" : m_logoMimeType);
        return QStringLiteral("data:") + type + QStringLiteral(";base64,") +
               QString::fromLatin1(m_logoBytes->toBase64());
    }
    return m_uploadedLogoUrl;
}

QString BusinessOnboardingScreen::logoButtonText() const {
    if (m_uploading)
        return QStringLiteral("Uploading...");
    if (!m_logoBytes && m_uploadedLogoUrl.isEmpty())
        return QStringLiteral("Choose Logo");
    return QStringLiteral("Change Logo");
}

QString BusinessOnboardingScreen::logoStatusText() const {
    return m_uploading
               ? QStringLiteral("Uploading logo...")
               : QStringLiteral("Add your business logo for invoices, reports and documents.");
}

// An equal value returns before the signal, which keeps a two-way QML binding from triggering
// itself again and again.
#define OSTREL_INPUT_SETTER(Setter, field, signal)                \
    void BusinessOnboardingScreen::Setter(const QString& value) { \
        if (value == field)                                       \
            return;                                               \
        field = value;                                            \
        emit signal();                                            \
    }
OSTREL_INPUT_SETTER(setBusinessName, m_businessName, businessNameChanged)
OSTREL_INPUT_SETTER(setBusinessType, m_businessType, businessTypeChanged)
OSTREL_INPUT_SETTER(setCountry, m_country, countryChanged)
OSTREL_INPUT_SETTER(setState, m_state, stateChanged)
OSTREL_INPUT_SETTER(setCity, m_city, cityChanged)
OSTREL_INPUT_SETTER(setBusinessAddress, m_businessAddress, businessAddressChanged)
#undef OSTREL_INPUT_SETTER

void BusinessOnboardingScreen::showMessage(const QString& text) const {
    if (m_services.showMessage)
        m_services.showMessage(text);
}

void BusinessOnboardingScreen::nextStep() {
    async::startDetached(runNextStep());
}

// Acts on step 1 alone; the texts entered in step 0 are members and are still there after going
// back.
void BusinessOnboardingScreen::previousStep() {
    if (m_step != 1)
        return;
    m_step = 0;
    emit currentStepChanged();
}

void BusinessOnboardingScreen::skipForNow() {
    async::startDetached(runSkipForNow());
}

void BusinessOnboardingScreen::_pickBusinessLogo() {
    async::startDetached(runPickBusinessLogo());
}

QCoro::Task<void> BusinessOnboardingScreen::runNextStep() {
    // The first call just turns the page and stores nothing; saving begins with the call made on
    // step 1.
    if (m_step == 0) {
        m_step = 1;
        emit currentStepChanged();
        co_return;
    }
    const auto uid = currentUid(m_services);
    if (!uid)
        co_return;
    QPointer<BusinessOnboardingScreen> self(this);
    // The texts are copied and trimmed before the first wait, so edits made while the save runs do
    // not reach it.
    BusinessDetails details{trimmed(m_businessName), trimmed(m_businessType),
                            trimmed(m_country),      trimmed(m_state),
                            trimmed(m_city),         trimmed(m_businessAddress)};
    // The error is carried out of the catch block so that one check of self covers both success
    // and failure.
    std::exception_ptr failure;
    try {
        auto saving = saveSetup(m_services.database(), *uid, std::move(details));
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed save leaves the step at 1 and does not emit completed(), so the user can finish
    // again.
    if (failure) {
        showMessage(QStringLiteral("Unable to save business setup: ") +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    emit completed();
}

QCoro::Task<void> BusinessOnboardingScreen::runSkipForNow() {
    const auto uid = currentUid(m_services);
    // With nobody signed in there is no profile to mark, so the skip completes at once.
    if (!uid) {
        emit completed();
        co_return;
    }
    QPointer<BusinessOnboardingScreen> self(this);
    std::exception_ptr failure;
    try {
        auto marking =
            mergeOnboardingStatus(m_services.database(), *uid, docs::onboarding::kSkipped);
        co_await std::move(marking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMessage(QStringLiteral("Unable to skip business setup: ") +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    emit completed();
}

QCoro::Task<void> BusinessOnboardingScreen::runPickBusinessLogo() {
    if (m_uploading)
        co_return;
    const auto uid = currentUid(m_services);
    if (!uid)
        co_return;
    QPointer<BusinessOnboardingScreen> self(this);
    // A copy in the coroutine's own frame, because the picker and the storage are used after waits
    // during which the screen, and m_services with it, may be destroyed.
    const shell::Services services = m_services;
    std::exception_ptr failure;
    try {
        const cloud::Firestore db = services.database();
        auto lookup = profileCompanyId(db, *uid);
        const std::string companyId = co_await std::move(lookup);
        // Checked before the picker opens, so that nobody chooses an image that has no company to
        // go to.
        if (companyId.empty()) {
            if (self)
                showMessage(QStringLiteral("Your company information could not be found."));
            co_return;
        }
        if (!services.picker)
            throw std::runtime_error("No image picker is available on this system.");
        const picker::PickOptions options{kLogoQuality, kLogoMaxSize, kLogoMaxSize};
        auto picking = services.picker->pickImage(options);
        std::optional<picker::PickedImage> picked = co_await std::move(picking);
        // A picker closed without a choice is not an error: no message appears and the earlier
        // logo stays.
        if (!picked)
            co_return;
        // The limit itself is refused: 5 * 1024 * 1024 is 5242880, so a file of 5242879 bytes is
        // the largest that passes.
        if (picked->bytes.size() >= kMaxLogoBytes) {
            if (self)
                showMessage(QStringLiteral("Logo must be smaller than 5 MB."));
            co_return;
        }
        // The preview and the uploading state are set before the upload starts, so the page shows
        // the new image while the bytes are still on their way.
        if (self) {
            m_logoName = picked->fileName;
            m_logoBytes = picked->bytes;
            m_logoMimeType = picked->mimeType;
            m_uploading = true;
            emit logoChanged();
        }

        // The upload and the company's logoUrl are written even when the screen closes.
        auto companyRef = docs::company(db, companyId);
        // The base name is fixed, so a new logo with the same extension lands on the same path.
        // For company "c1" and a file "mark.png" the path ends in
        // "/c1/branding/business_logo.png".
        const std::string path = std::string(docs::kCompanies) + "/" + companyId +
                                 "/branding/business_logo." + logoExtension(picked->fileName);
        const auto object = services.objects().ref(path);
        const std::string contentType =
            picked->mimeType.empty() ? std::string("image/jpeg") : picked->mimeType;
        auto uploadingBytes = object.putData(picked->bytes, contentType);
        co_await std::move(uploadingBytes);
        // The order matters: the bytes must be stored before the object has a URL to fetch, and
        // the company gets the URL last, so it does not name a logo whose upload failed.
        auto fetchingUrl = object.getDownloadURL();
        const std::string url = co_await std::move(fetchingUrl);
        auto merge = cloud::SetOptions::Merge();
        cloud::Map logo{{cf::kLogoUrl, url}};
        auto companyWrite = companyRef.set(std::move(logo), merge);
        co_await std::move(companyWrite);
        if (self) {
            m_uploadedLogoUrl = QString::fromStdString(url);
            m_uploading = false;
            emit logoChanged();
            showMessage(QStringLiteral("Business logo saved successfully."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // Without this reset the check at the top would turn away every later attempt. The chosen
    // bytes stay, so the preview still shows the image that was not saved.
    m_uploading = false;
    emit logoChanged();
    showMessage(QStringLiteral("Unable to save business logo: ") +
                QString::fromStdString(shell::errorText(failure)));
}

}  // namespace ostrel
