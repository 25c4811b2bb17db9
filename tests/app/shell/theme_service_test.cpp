// The stored theme mode and accent colour.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "root_fixture.h"
#include "services/theme_service.h"

using ostrel::ArgbColor;
using ostrel::ThemeMode;
using ostrel::ThemeService;
using testsupport::await;

namespace {

// Checks how the theme mode and accent colour pass between ThemeService and the preferences store.
// Some tests put raw values in the store and load them through the service, others save through
// the service and look at the raw entry, and the last two make the store fail. The keys come from
// the service itself, so both sides address the same entries.
const std::string kModeKey(ThemeService::kThemeModeKey);
const std::string kColorKey(ThemeService::kAccentColorKey);

class ThemeServiceTest : public roottest::PreferencesFixture {};

TEST_F(ThemeServiceTest, NothingStoredIsSystemAndIndigo) {
    EXPECT_EQ(await(ThemeService::loadThemeMode()), ThemeMode::system);
    // The number is written out here, so a changed default colour in the service shows up as a
    // failure.
    EXPECT_EQ(await(ThemeService::loadAccentColor()), 0xFF3F51B5u);
}

TEST_F(ThemeServiceTest, StoredModeTextsReadExactly) {
    // Matching is by exact text: a capital letter or a leading blank is enough to make a stored
    // mode count as unknown, which reads as system.
    const struct {
        const char* stored;
        ThemeMode expected;
    } cases[] = {
        {"dark", ThemeMode::dark},   {"light", ThemeMode::light},  {"system", ThemeMode::system},
        {"Dark", ThemeMode::system}, {"LIGHT", ThemeMode::system}, {" dark", ThemeMode::system},
        {"", ThemeMode::system},     {"blue", ThemeMode::system},
    };
    for (const auto& c : cases) {
        await(store->setString(kModeKey, c.stored));
        EXPECT_EQ(await(ThemeService::loadThemeMode()), c.expected) << '"' << c.stored << '"';
    }
    // A value of another kind is no mode either.
    await(store->setInt(kModeKey, 2));
    EXPECT_EQ(await(ThemeService::loadThemeMode()), ThemeMode::system);
}

TEST_F(ThemeServiceTest, SavedModesAreStoredAsTheirTextsAndReadBack) {
    const struct {
        ThemeMode mode;
        const char* text;
    } cases[] = {
        {ThemeMode::dark, "dark"}, {ThemeMode::light, "light"}, {ThemeMode::system, "system"}};
    // The order matters for the check after the loop: system is saved last, so that is the text
    // the reopened file must hold.
    for (const auto& c : cases) {
        await(ThemeService::saveThemeMode(c.mode));
        EXPECT_EQ(store->getString(kModeKey), std::string(c.text));
        EXPECT_EQ(await(ThemeService::loadThemeMode()), c.mode) << c.text;
    }
    // And from the file, by a store that was not the one written through.
    auto reopened = prefs::Preferences::openForTesting(store->filePath());
    EXPECT_EQ(reopened->getString(kModeKey), std::string("system"));
}

TEST_F(ThemeServiceTest, AccentColourRoundTripsWithItsAlpha) {
    // The zero colour is a stored value like the others and must not be taken for a missing one,
    // which would load as indigo.
    for (ArgbColor color : {0xFF3F51B5u, 0x80FF0000u, 0x00000000u, 0xFFFFFFFFu, 0x01020304u}) {
        await(ThemeService::saveAccentColor(color));
        // The entry is the unsigned value widened to 64 bits: 0xFF3F51B5 is stored as 4282339765,
        // not as a negative number.
        EXPECT_EQ(store->getInt(kColorKey), int64_t(color));
        EXPECT_EQ(await(ThemeService::loadAccentColor()), color) << std::hex << color;
    }
}

// In 64 bits -16777216 is 0xFFFFFFFFFF000000, whose low half is 0xFF000000; 0x1FF00FF00 loses its
// leading 1 in the same way.
TEST_F(ThemeServiceTest, StoredColourKeepsOnlyItsLow32Bits) {
    const struct {
        int64_t stored;
        ArgbColor expected;
    } cases[] = {
        {0xFF00FF00, 0xFF00FF00u},
        {0x1FF00FF00, 0xFF00FF00u},  // a wider integer: the channels of its low 32 bits
        {-16777216, 0xFF000000u},    // written as a signed 32-bit number
        {0, 0x00000000u},
    };
    for (const auto& c : cases) {
        await(store->setInt(kColorKey, c.stored));
        EXPECT_EQ(await(ThemeService::loadAccentColor()), c.expected) << c.stored;
    }
}

TEST_F(ThemeServiceTest, ColourStoredAsTextReadsAsIndigo) {
    // The text looks like a colour but is not parsed; an entry of the wrong kind gives the
    // default.
    await(store->setString(kColorKey, "#FF0000"));
    EXPECT_EQ(await(ThemeService::loadAccentColor()), ThemeService::kDefaultAccentColor);
}

TEST_F(ThemeServiceTest, UnreadableStoreFailsEveryCallWithItsError) {
    // An unreadable store is told apart from an empty one: loading throws here and does not fall
    // back to system or indigo.
    makeStoreUnreadable();
    EXPECT_THROW(await(ThemeService::loadThemeMode()), std::runtime_error);
    EXPECT_THROW(await(ThemeService::loadAccentColor()), std::runtime_error);
    EXPECT_THROW(await(ThemeService::saveThemeMode(ThemeMode::dark)), std::runtime_error);
}

TEST_F(ThemeServiceTest, FailedSaveReportsTheErrorAndKeepsTheStoredValue) {
    makeStoreUnwritable();
    try {
        await(ThemeService::saveAccentColor(0xFF112233u));
        // Without this line a save that throws nothing would skip the catch block and go
        // unnoticed.
        ADD_FAILURE() << "the save reported success";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("preferences"), std::string::npos) << e.what();
    }
    // The refused colour must not linger in memory either: a load after the failed save still
    // gives the default.
    EXPECT_EQ(await(ThemeService::loadAccentColor()), ThemeService::kDefaultAccentColor);
    EXPECT_THROW(await(ThemeService::saveThemeMode(ThemeMode::dark)), std::runtime_error);
    EXPECT_EQ(await(ThemeService::loadThemeMode()), ThemeMode::system);
}

}  // namespace
