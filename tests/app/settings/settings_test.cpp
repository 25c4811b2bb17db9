// The settings page's rules: business information, logo, appearance, currency, low stock,
// roles and a page closed while its work runs.
#include <gtest/gtest.h>

#include <cloud/exception.h>
#include <cloud/embedded/embedded_backend.h>

#include "services/theme_service.h"
#include "settings_fixture.h"
#include "shell/ostrel_app.h"
#include "shell/theme_settings_scope.h"

namespace {

using namespace ostrel::settings;
using ostrel::SettingsScreen;

class SettingsTest : public settingstest::SettingsFixture {
protected:
    // Goes through the dialog as a user does: it is shown first, and the save runs only if it
    // really opened.
    void save(std::unique_ptr<SettingsScreen>& screen, BusinessInformation values) {
        testsupport::await(screen->runShowBusinessInformation());
        ASSERT_TRUE(screen->businessDialog()["open"].toBool());
        testsupport::await(screen->runSaveBusinessInformation(values));
    }
    // The content is just `size` bytes of 'x', not a real picture, because these tests depend on
    // the length and the MIME type.
    static picker::PickedImage image(qsizetype size, std::string mime = "image/png") {
        return picker::PickedImage{QByteArray(size, 'x'), "logo.png", std::move(mime)};
    }
};

// What is typed into the six fields and what must be stored for it, both in the order name, phone,
// email, registration, TIN, address.
struct BusinessCase {
    const char* name;
    BusinessInformation typed;
    BusinessInformation stored;
};

class SettingsBusinessSaveTest : public SettingsTest,
                                 public ::testing::WithParamInterface<BusinessCase> {};

TEST_P(SettingsBusinessSaveTest, StoresTrimmedValuesUnderTheAccountsKeys) {
    member("owner");
    auto screen = open();
    save(screen, GetParam().typed);
    // Runs over the field indexes, so each one is checked under its own key, and a failure prints
    // the index.
    for (int field = 0; field < BusinessFieldCount; ++field)
        EXPECT_EQ(text(businessKey(field, uid)), GetParam().stored[field].toStdString()) << field;
    EXPECT_EQ(shown.last(), SettingsScreen::kBusinessSaved);
    EXPECT_FALSE(screen->businessDialog()["open"].toBool());
    // The company record must receive the trimmed name as well, not the text as typed.
    EXPECT_EQ(read("companies/c1").find("name")->asString(), GetParam().stored[Name].toStdString());
}

// Trimming removes tabs and line breaks as well as spaces, but only at the ends: "\n12 Road\nIkeja
// \n" becomes "12 Road\nIkeja" and keeps its inner line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBusinessSaveTest,
    ::testing::Values(
        BusinessCase{"Plain",
                     {"Ada Stores", "0801", "a@b.ng", "RC1", "T1", "Lagos"},
                     {"Ada Stores", "0801", "a@b.ng", "RC1", "T1", "Lagos"}},
        BusinessCase{"Blanks",
                     {"  Ada  ", "\t0801 ", " a@b.ng", "RC1 ", " T1", "\n12 Road\nIkeja \n"},
                     {"Ada", "0801", "a@b.ng", "RC1", "T1", "12 Road\nIkeja"}},
        // An empty name is stored and written to the company as empty.
        BusinessCase{"Empty", {"   ", "", "", "", "", ""}, {"", "", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, CompanyValuesReplaceLocalOnesAndSavingKeepsPhoneLocal) {
    member("owner");
    // The company has a name and a phone but no email, so the dialog must take the phone 0700 over
    // the local 0801 and fall back to the local value for the email.
    put("companies/c1", {{"name", "Co Name"}, {"phone", "0700"}});
    testsupport::await(store->setString(businessKey(Phone, uid), "0801"));
    testsupport::await(store->setString(businessKey(Email, uid), "local@x.ng"));
    auto screen = open();
    testsupport::await(screen->runShowBusinessInformation());
    const QStringList values = screen->businessDialog()["values"].toStringList();
    EXPECT_EQ(values, (QStringList{"Co Name", "0700", "local@x.ng", "", "", ""}));
    testsupport::await(screen->runSaveBusinessInformation({"Co Name", "0700", "local@x.ng", "", "", ""}));
    EXPECT_EQ(text(businessKey(Phone, uid)), "0700");
    EXPECT_EQ(read("companies/c1").find("phone")->asString(), "0700");
    // The email was part of the saved values but must stay out of the company record; it is kept
    // in the local store.
    EXPECT_FALSE(read("companies/c1").contains("email"));
}

TEST_F(SettingsTest, FailedCompanyWriteKeepsTypedValuesLocallyAndSaysSo) {
    member("owner");
    auto screen = open();
    testsupport::await(screen->runShowBusinessInformation());
    // Set only after the dialog has been loaded, so that the failure is met by the save and not by
    // the setup.
    hooks().failNext("commit", cloud::Exception("unavailable", "link down"));
    testsupport::await(screen->runSaveBusinessInformation({"Ada", "0801", "", "", "", "Ikeja"}));
    // The dialog stays open for another try, while the typed values are already in the local store
    // although the company write failed.
    EXPECT_TRUE(screen->businessDialog()["open"].toBool());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), "Could not save business information: [unavailable] link down");
    EXPECT_EQ(text(businessKey(Phone, uid)), "0801");
    EXPECT_EQ(text(businessKey(Address, uid)), "Ikeja");
}

TEST_F(SettingsTest, SignedOutAccountGetsNoDialog) {
    // No account is signed in here, so the page has no uid to build its keys from and must say so
    // instead of opening an empty dialog.
    auto screen = open();
    testsupport::await(screen->runShowBusinessInformation());
    EXPECT_FALSE(screen->businessDialog()["open"].toBool());
    EXPECT_EQ(shown, QStringList{SettingsScreen::kNoUser});
}

// Logo.

struct LogoCase {
    const char* name;
    qsizetype size;
    bool uploaded;
    const char* message;
};

class SettingsLogoSizeTest : public SettingsTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(SettingsLogoSizeTest, AcceptsOnlyLogosSmallerThanFiveMegabytes) {
    member("owner");
    auto screen = open();
    picker->enqueueImage(image(GetParam().size));
    testsupport::await(screen->runChangeLogo());
    EXPECT_EQ(shown, QStringList{GetParam().message});
    // The address in the company record is the proof of an upload: a refused logo must not leave
    // one.
    EXPECT_EQ(read("companies/c1").contains("logoUrl"), GetParam().uploaded);
    // The busy flag must be cleared after a refusal too, not only after a success.
    EXPECT_FALSE(screen->uploading());
    ASSERT_EQ(picker->requests().size(), 1u);
    EXPECT_EQ(picker->requests()[0].imageQuality, 90);
}

// The limit is 5 * 1024 * 1024 = 5,242,880 bytes and is itself refused, so one byte less is the
// largest logo accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLogoSizeTest,
    ::testing::Values(LogoCase{"JustBelow", 5'242'879, true, SettingsScreen::kLogoUpdated},
                      LogoCase{"AtTheLimit", 5'242'880, false,
                               "Logo upload failed: Exception: Logo must be smaller than 5 MB."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TwoUploadsGiveTwoAddressesOfTheSameObject) {
    member("owner");
    auto screen = open();
    // The first image has no MIME type, which must not stop the upload.
    picker->enqueueImage(image(10, ""));
    testsupport::await(screen->runChangeLogo());
    const std::string first = read("companies/c1").find("logoUrl")->asString();
    // A short pause puts some time between the two uploads, whose addresses must differ in their
    // "v" part.
    testsupport::drainEvents(std::chrono::milliseconds(5));
    picker->enqueueImage(image(20));
    testsupport::await(screen->runChangeLogo());
    const std::string second = read("companies/c1").find("logoUrl")->asString();
    EXPECT_NE(first, second);
    // With the part from "&v=" on cut off, both addresses must be equal: the second upload
    // replaces the same object. The changed ending gives the new picture an address of its own, so
    // one cached under the old address is not shown in its place.
    EXPECT_EQ(first.substr(0, first.find("&v=")), second.substr(0, second.find("&v=")));
    EXPECT_NE(first.find("company_logo"), std::string::npos);
    EXPECT_EQ(screen->logoUrl().toStdString(), second);
}

TEST_F(SettingsTest, FailedUploadKeepsThePreviousLogoAndShowsTheError) {
    member("owner");
    put("companies/c1", {{"logoUrl", "old"}});
    auto screen = open();
    picker->enqueueImage(image(10));
    // The upload itself fails, so the step that writes the new address must not run and "old" has
    // to survive.
    hooks().failNext("storage.put", cloud::Exception("unavailable", "no network"));
    testsupport::await(screen->runChangeLogo());
    EXPECT_EQ(shown, QStringList{"Logo upload failed: [unavailable] no network"});
    EXPECT_EQ(read("companies/c1").find("logoUrl")->asString(), "old");
}

TEST_F(SettingsTest, LogoNeedsACompanyAndACancelSaysNothing) {
    // An empty company leaves companyId out of the profile. The check comes before the picker, so
    // the user is not asked to choose a file that can't be used, and the pick count stays 0.
    member("owner", "");
    auto screen = open();
    testsupport::await(screen->runChangeLogo());
    EXPECT_EQ(shown, QStringList{"Logo upload failed: Exception: No company is linked to this account."});
    EXPECT_EQ(picker->pickCount(), 0);

    // Cleared so that the empty list below speaks for the cancelled pick alone.
    shown.clear();
    setProfile({{"role", "owner"}, {"companyId", "c1"}});
    picker->enqueueCancel();
    testsupport::await(screen->runChangeLogo());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(read("companies/c1").contains("logoUrl"));
}

// Roles.

struct RoleCase {
    const char* role;
    bool owner;
};

class SettingsRoleTest : public SettingsTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(SettingsRoleTest, OnlyTheOwnerSeesTheCardsAndChangesTheLogo) {
    member(GetParam().role);
    // The role is given both to the stored profile and to the page, so the two agree.
    auto screen = open(GetParam().role);
    EXPECT_EQ(screen->canOpen(), GetParam().owner);
    EXPECT_EQ(screen->canChangeLogo(), GetParam().owner);
    EXPECT_EQ(screen->cards().size(), GetParam().owner ? 10 : 0);
    // An image is queued for every role, so a pick count of 0 means that the page never asked, not
    // that there was nothing to pick.
    picker->enqueueImage(image(10));
    testsupport::await(screen->runChangeLogo());
    EXPECT_EQ(picker->pickCount(), GetParam().owner ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roles, SettingsRoleTest,
                         ::testing::Values(RoleCase{"owner", true}, RoleCase{"admin", false},
                                           RoleCase{"manager", false}, RoleCase{"staff", false}),
                         [](const auto& info) { return std::string(info.param.role); });

// These cards do no work of their own: the page emits a signal and leaves the action to whoever is
// connected. The list records the order and the arguments, so the support card must pass on the
// company id and business name set above.
TEST_F(SettingsTest, CardsLeadingElsewhereAreRequestsWithTheirArguments) {
    member("owner");
    auto screen = open();
    screen->setCompanyId("c1");
    screen->setBusinessName("Ada");
    QStringList requests;
    QObject::connect(screen.get(), &SettingsScreen::bluetoothPrinterRequested,
                     [&] { requests << "printer"; });
    QObject::connect(screen.get(), &SettingsScreen::companySupportRequested,
                     [&](const QString& c, const QString& n) { requests << "support " + c + " " + n; });
    QObject::connect(screen.get(), &SettingsScreen::logoutRequested, [&] { requests << "logout"; });
    QObject::connect(screen.get(), &SettingsScreen::accountDeletionRequested,
                     [&] { requests << "delete"; });
    for (const char* key : {"printer", "support", "logout", "delete"})
        screen->activateCard(key);
    EXPECT_EQ(requests, (QStringList{"printer", "support c1 Ada", "logout", "delete"}));
    // The fixture builds the address from the role, so the card at index 7 must show that of the
    // signed-in account.
    EXPECT_EQ(screen->cards()[7].toMap()["subtitle"].toString(), "owner@example.com");
}

// Appearance, currency and low stock.

TEST_F(SettingsTest, AppearanceChoicesReachTheRootAndTheStore) {
    ostrel::OstrelApp root;
    // The root loads its stored settings asynchronously. Without this wait, a late load could
    // overwrite the choices made below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return root.settingsLoaded(); }));
    ostrel::ThemeSettingsScope scope;
    scope.setRoot(&root);
    auto screen = open();
    screen->setThemeScope(&scope);
    screen->_showThemeSettings();
    // Nothing has been stored yet, so this is the default accent. Colours are compared as
    // 0xAARRGGBB, with FF for full opacity.
    EXPECT_EQ(screen->appearanceDialog()["accent"].value<QColor>().rgba(), 0xFF3F51B5u);
    screen->chooseThemeMode(ostrel::ThemeSettingsScope::Dark);
    screen->chooseAccentColor(QColor::fromRgba(0xFF4CAF50));
    EXPECT_EQ(root.themeMode(), ostrel::ThemeMode::dark);
    EXPECT_EQ(root.accentColor().rgba(), 0xFF4CAF50u);
    // The root changes at once, but the store is written asynchronously, so the stored values are
    // polled until both have arrived.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return testsupport::await(ostrel::ThemeService::loadThemeMode()) == ostrel::ThemeMode::dark &&
               testsupport::await(ostrel::ThemeService::loadAccentColor()) == 0xFF4CAF50u;
    }));
    // Closing the dialog only hides it: choices apply as they are made and are not taken back.
    screen->closeThemeSettings();
    EXPECT_EQ(root.themeMode(), ostrel::ThemeMode::dark);
}

TEST_F(SettingsTest, CurrencyAndLowStockDefaultsAreStored) {
    // Nobody is signed in, and that is enough: the currency and the limit are stored under fixed
    // keys, not under keys made from a uid.
    auto screen = open();
    testsupport::await(screen->runShowCurrencySettings());
    EXPECT_EQ(screen->currencyDialog()["index"].toInt(), 0);  // NGN when none is stored
    testsupport::await(screen->runSaveCurrency("GBP"));
    EXPECT_EQ(text(kCurrencyKey), "GBP");
    EXPECT_EQ(shown.last(), "Currency saved as GBP.");

    testsupport::await(screen->runShowLowStockSettings());
    // With no stored limit, the dialog proposes 5.
    EXPECT_EQ(screen->lowStockDialog()["text"].toString(), "5");
    // Only plain digits count as a limit, so the exponent form 1e3 is refused although it is a
    // whole number. The last text has 20 digits and is beyond a 64-bit integer, so it must be
    // refused rather than wrapped or cut.
    for (const char* refused : {"", "  ", "-1", "abc", "2.5", "1e3", "99999999999999999999"})
        EXPECT_FALSE(screen->saveLowStockLimit(refused)) << refused;
    // The refusals leave the dialog open, so the accepted value can be entered in the same one.
    EXPECT_TRUE(screen->lowStockDialog()["open"].toBool());
    // Blanks around the number are dropped, and 0 is the lowest limit allowed.
    EXPECT_TRUE(testsupport::await(screen->runSaveLowStockLimit(" 0 ")));
    EXPECT_EQ(store->getInt(kLowStockKey), 0);
    EXPECT_EQ(shown.last(), "Default low stock limit saved as 0.");
}

TEST_F(SettingsTest, ClosedPageLetsTheUploadFinishAndShowsNothing) {
    member("owner");
    auto screen = open();
    // Holding the picker stops the work in the middle of a pick, which makes it possible to
    // destroy the page at a known point.
    picker->hold();
    picker->enqueueImage(image(10));
    // Starts the work without waiting for it, unlike the awaited runs in the other tests, which
    // would block on the held picker.
    screen->changeLogo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->openCount() == 1; }));
    screen.reset();
    picker->release();
    // The upload must finish without the page, so whatever it needs after the pick can't be owned
    // by the page.
    EXPECT_TRUE(testsupport::waitUntil([&] { return read("companies/c1").contains("logoUrl"); }));
    // Lets a message that comes after the upload arrive before the list is checked.
    testsupport::drainEvents();
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
