// The settings page's Business Information dialog and the company logo.
#include "settings_screen.h"

#include <QDateTime>
#include <QPointer>

#include <cloud/firestore.h>
#include <picker/image_picker.h>
#include <prefs/preferences.h>

#include "models/account_documents.h"

namespace ostrel {

namespace pf = docs::profileField;
namespace cf = docs::companyField;
using shell::OwnFailure;

namespace {

// The company fields of the dialog's values, in their order.
constexpr const char* kCompanyFields[settings::BusinessFieldCount] = {
    cf::kName, cf::kPhone, cf::kEmail, cf::kRegistration, cf::kTIN, cf::kAddress};

// Gives an empty string when the user has no profile document. The arguments are taken by value so
// that they stay valid in the coroutine's frame while the read is pending.
QCoro::Task<std::string> profileCompanyId(cloud::Firestore db, std::string uid) {
    auto reading = docs::userProfile(db, uid).get();
    const cloud::DocumentSnapshot profile = co_await std::move(reading);
    co_return profile.exists() ? docs::text(profile.data(), pf::kCompanyId) : std::string();
}

}  // namespace

// The values are listed by BusinessField, the same order in which saveBusinessInformation takes
// them back.
QVariantMap SettingsScreen::businessDialog() const {
    QStringList values;
    for (const QString& value : m_business)
        values << value;
    return {{"open", m_businessOpen}, {"loading", m_businessLoading}, {"values", values}};
}

QString SettingsScreen::logoButtonText() const {
    return m_uploading ? QStringLiteral("Uploading...") : QStringLiteral("Change Logo");
}

void SettingsScreen::_showBusinessInformation() {
    start(runShowBusinessInformation());
}

// Starts from the values stored on the device and lays the company's values over them, so the
// dialog can open even when the cloud cannot be read.
QCoro::Task<void> SettingsScreen::runShowBusinessInformation() {
    // The page may be destroyed during an await. The pointer then becomes null, and members may be
    // touched only after it has been checked again.
    QPointer<SettingsScreen> self(this);
    auto opening = prefs::Preferences::getInstance();
    const auto store = co_await std::move(opening);
    if (!self)
        co_return;
    const auto uid = currentUid();
    if (!uid) {
        showMessage(kNoUser);
        co_return;
    }
    settings::BusinessInformation values = settings::readBusinessInformation(*store, *uid);
    // Announced before the cloud reads begin; the dialog itself opens only once they have ended.
    m_businessLoading = true;
    emit businessDialogChanged();
    try {
        const cloud::Firestore db = m_services.database();
        auto lookup = profileCompanyId(db, *uid);
        const std::string companyId = co_await std::move(lookup);
        if (!companyId.empty()) {
            auto reading = docs::company(db, companyId).get();
            const cloud::DocumentSnapshot company = co_await std::move(reading);
            if (company.exists()) {
                for (int field = 0; field < settings::BusinessFieldCount; ++field) {
                    const std::string value = docs::text(company.data(), kCompanyFields[field]);
                    // An empty company value does not erase a stored one: with "0801" on the
                    // device and no phone in the company, the dialog shows "0801".
                    if (!value.empty())
                        values[field] = QString::fromStdString(value);
                }
            }
        }
    } catch (...) {
        // The failure is only logged; values keeps what was gathered so far and the dialog still
        // opens.
        shell::log("BUSINESS INFORMATION LOAD ERROR: " + shell::errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // The members are set together after the last await, so one signal shows a complete state.
    m_business = values;
    m_businessLoading = false;
    m_businessOpen = true;
    emit businessDialogChanged();
}

// Values are matched by position. Extra ones are ignored and missing ones become empty: a list of
// four leaves Tin and Address empty, and they are stored that way.
void SettingsScreen::saveBusinessInformation(const QStringList& values) {
    settings::BusinessInformation fields;
    for (int field = 0; field < settings::BusinessFieldCount && field < values.size(); ++field)
        fields[field] = values[field];
    start(runSaveBusinessInformation(fields));
}

QCoro::Task<void> SettingsScreen::runSaveBusinessInformation(settings::BusinessInformation values) {
    if (!m_businessOpen)
        co_return;
    const auto uid = currentUid();
    if (!uid) {
        showMessage(kNoUser);
        co_return;
    }
    // Trimming before the first write keeps the stored values, the company's name and m_business
    // the same.
    values = settings::trimmed(values);
    QPointer<SettingsScreen> self(this);
    // A copy in the coroutine's frame, because the writes go on after the page is gone and
    // m_services would be gone with it.
    const shell::Services services = m_services;
    // The exception is kept until after the handler, so that the page is checked before a message
    // is shown.
    std::exception_ptr failure;
    try {
        // Every value is kept on this device first, so that a failed company write loses
        // none of what was typed.
        auto opening = prefs::Preferences::getInstance();
        const auto store = co_await std::move(opening);
        for (int field = 0; field < settings::BusinessFieldCount; ++field) {
            auto writing =
                store->setString(settings::businessKey(field, *uid), values[field].toStdString());
            co_await std::move(writing);
        }
        const cloud::Firestore db = services.database();
        auto lookup = profileCompanyId(db, *uid);
        const std::string companyId = co_await std::move(lookup);
        if (!companyId.empty()) {
            // Of the six values only the name goes to the company document; the other five stay on
            // the device.
            cloud::Map fields{{cf::kName, values[settings::Name].toStdString()},
                              {cf::kUpdatedAt, cloud::Value::serverTimestamp()}};
            // Merging leaves the document's other fields alone; a plain set would replace the
            // whole document.
            auto merge = cloud::SetOptions::Merge();
            auto writing = docs::company(db, companyId).set(std::move(fields), merge);
            co_await std::move(writing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The dialog stays open with what was typed.
        showMessage(QStringLiteral("Could not save business information: ") +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    m_business = values;
    // The dialog may have been closed while the writes were pending, and then there is no change
    // to announce.
    if (m_businessOpen) {
        m_businessOpen = false;
        emit businessDialogChanged();
    }
    // The dashboard reads the name again only after the writes have ended. The page can go away
    // during this await too, hence the last check.
    auto reloading = reloadBusinessName();
    co_await std::move(reloading);
    if (self)
        showMessage(kBusinessSaved);
}

// Drops what was typed without touching m_business. A save already under way is not stopped.
void SettingsScreen::closeBusinessInformation() {
    m_businessOpen = false;
    emit businessDialogChanged();
}

void SettingsScreen::changeLogo() {
    start(runChangeLogo());
}

// Picks an image, uploads it, then writes its address to the company document. Each step needs the
// one before it, and url is filled only when all have succeeded.
QCoro::Task<void> SettingsScreen::runChangeLogo() {
    if (m_uploading || !canChangeLogo())
        co_return;
    // No await lies between the test of m_uploading and this line, so a second call cannot slip in
    // between.
    m_uploading = true;
    emit logoChanged();
    QPointer<SettingsScreen> self(this);
    const shell::Services services = m_services;
    std::exception_ptr failure;
    std::string url;
    try {
        // The refusals below are thrown inside the try block so that they pass the common end,
        // where m_uploading is reset.
        const auto uid = currentUid();
        if (!uid)
            throw OwnFailure("No signed-in user found.");
        const cloud::Firestore db = services.database();
        auto lookup = profileCompanyId(db, *uid);
        const std::string companyId = co_await std::move(lookup);
        if (companyId.empty())
            throw OwnFailure("No company is linked to this account.");
        // The id is checked before it becomes part of the storage path.
        docs::checkedId("company", companyId);
        if (!services.picker)
            throw OwnFailure("No image picker is available on this system.");
        auto picking = services.picker->pickImage(picker::PickOptions{kLogoQuality, 0, 0});
        std::optional<picker::PickedImage> picked = co_await std::move(picking);
        if (picked) {
            // An image of exactly kMaxLogoBytes is already refused.
            if (picked->bytes.size() >= kMaxLogoBytes)
                throw OwnFailure(kLogoTooLarge);
            // The upload and the company's logoUrl go on when the page closes.
            const auto object = services.objects().ref(std::string(docs::kCompanies) + "/" +
                                                       companyId + "/branding/company_logo");
            const std::string contentType =
                picked->mimeType.empty() ? std::string("image/jpeg") : picked->mimeType;
            // The path holds no changing part, so a company's new logo takes the place of its old
            // one.
            auto uploading = object.putData(picked->bytes, contentType);
            co_await std::move(uploading);
            auto fetching = object.getDownloadURL();
            // The version is appended with "&", which relies on the address already having a
            // query: "...?alt=media" becomes "...?alt=media&v=1700000000000".
            const std::string address = co_await std::move(fetching);
            // A new address for every upload, so that no cached image is shown.
            const std::string versioned =
                address + "&v=" + std::to_string(QDateTime::currentMSecsSinceEpoch());
            cloud::Map fields{{cf::kLogoUrl, versioned},
                              {cf::kUpdatedAt, cloud::Value::serverTimestamp()}};
            auto merge = cloud::SetOptions::Merge();
            auto writing = docs::company(db, companyId).set(std::move(fields), merge);
            co_await std::move(writing);
            // Set after the company write, so a non-empty url means that both the image and its
            // address are stored.
            url = versioned;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Reset after success, failure and an empty choice alike; otherwise the button would stay on
    // "Uploading..." and later calls would be ignored.
    m_uploading = false;
    emit logoChanged();
    if (failure) {
        showMessage(QString::fromUtf8(kLogoFailed) +
                    QString::fromStdString(shell::errorText(failure)));
        co_return;
    }
    if (url.empty())
        co_return;  // nothing chosen
    setLogoUrl(QString::fromStdString(url));
    auto reloading = reloadBusinessName();
    co_await std::move(reloading);
    if (self)
        showMessage(kLogoUpdated);
}

}  // namespace ostrel
