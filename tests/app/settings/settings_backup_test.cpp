// The backup record and the restore's checks: a refused record stores nothing.
#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace {

using namespace ostrel::settings;

class SettingsBackupTest : public settingstest::SettingsFixture {
protected:
    void backup() { testsupport::await(screen->runBackupData()); }
    void restore() { testsupport::await(screen->runRestoreData()); }
    void openData() { testsupport::await(screen->runShowDataManagement()); }

    // Held by this class, so it is destroyed before the base destructor resets the preferences and
    // the default app it works with.
    std::unique_ptr<ostrel::SettingsScreen> screen;
};

// Compares the whole text, so the key order, the explicit nulls and the number type are all part
// of the format. Here two values are stored: the phone appears as the text "0801" and the limit as
// the bare number 3, while the other ten keys are null.
TEST_F(SettingsBackupTest, RecordHasAllTwelveKeysWithNullsForWhatWasNeverStored) {
    member("owner");
    testsupport::await(store->setString(businessKey(Phone, uid), "0801"));
    testsupport::await(store->setInt(kLowStockKey, 3));
    EXPECT_EQ(buildBackup(*store, uid),
              R"({"customers":null,"products":null,"transactions":null,"expenses":null,)"
              R"("businessName":null,"businessPhone":"0801","businessEmail":null,)"
              R"("businessRegistration":null,"businessTIN":null,"businessAddress":null,)"
              R"("currency":null,"defaultLowStockLimit":3})");
}

TEST_F(SettingsBackupTest, RoundTripRestoresEveryValueAndNullsKeepTheCurrentOnes) {
    member("owner");
    screen = open();
    // One value of each kind is stored: a data list, a business field kept per account, the
    // currency and a number. The phone is left out on purpose to get a null in the record.
    testsupport::await(store->setString("customers", "[1,2]"));
    testsupport::await(store->setString(businessKey(Name, uid), "Ada Stores"));
    testsupport::await(store->setString(kCurrencyKey, "USD"));
    testsupport::await(store->setInt(kLowStockKey, 7));
    openData();
    backup();
    EXPECT_FALSE(screen->dataDialogOpen());
    EXPECT_EQ(shown.last(), ostrel::SettingsScreen::kBackedUp);

    // Every value is changed after the backup, so the old ones can come only from the restore. The
    // phone has no old value to return to and must keep "0999".
    testsupport::await(store->setString("customers", "changed"));
    testsupport::await(store->setString(businessKey(Name, uid), "Other"));
    testsupport::await(store->setString(businessKey(Phone, uid), "0999"));  // null in the backup
    testsupport::await(store->setString(kCurrencyKey, "EUR"));
    testsupport::await(store->setInt(kLowStockKey, 1));
    // A successful backup closed the dialog, so it is opened again for the restore.
    openData();
    restore();
    EXPECT_FALSE(screen->dataDialogOpen());
    EXPECT_EQ(shown.last(), ostrel::SettingsScreen::kRestored);
    EXPECT_EQ(text("customers"), "[1,2]");
    EXPECT_EQ(text(businessKey(Name, uid)), "Ada Stores");
    EXPECT_EQ(text(businessKey(Phone, uid)), "0999");
    EXPECT_EQ(text(kCurrencyKey), "USD");
    EXPECT_EQ(store->getInt(kLowStockKey), 7);
}

TEST_F(SettingsBackupTest, AnotherAccountFindsNoBackup) {
    member("owner");
    screen = open();
    openData();
    backup();
    // Signs in a different address, so the uid changes while the same page stays open. The restore
    // must look under the account signed in now, not the one that was there when the page opened.
    member("admin");
    openData();
    restore();
    EXPECT_EQ(shown.last(), ostrel::SettingsScreen::kNoBackup);
}

// One refused record: the stored text and the reason expected after the "Restore failed: " prefix.
struct BadBackup {
    const char* name;
    const char* text;
    const char* error;
};

class SettingsMalformedRestoreTest : public SettingsBackupTest,
                                     public ::testing::WithParamInterface<BadBackup> {};

TEST_P(SettingsMalformedRestoreTest, IsRefusedWithItsReasonAndStoresNothing) {
    member("owner");
    screen = open();
    // These three values are ones the records below try to replace, so a write made before the
    // fault was noticed would show up in them.
    testsupport::await(store->setString(businessKey(Name, uid), "Kept"));
    testsupport::await(store->setString(kCurrencyKey, "GBP"));
    testsupport::await(store->setInt(kLowStockKey, 9));
    // The text goes straight under the account's backup key, since the page's own backup would not
    // produce such records.
    testsupport::await(store->setString(backupKey(uid), GetParam().text));
    openData();
    restore();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().toStdString(), std::string("Restore failed: ") + GetParam().error);
    // A failed restore leaves the dialog open, unlike a successful one.
    EXPECT_TRUE(screen->dataDialogOpen());
    EXPECT_EQ(text(businessKey(Name, uid)), "Kept");
    EXPECT_EQ(text(kCurrencyKey), "GBP");
    EXPECT_EQ(store->getInt(kLowStockKey), 9);
}

// The cases go from text that can't be parsed, through JSON of the wrong shape, to objects with
// one bad entry beside a good one. The limit is refused as text, below zero, as a fraction, and as
// 18446744073709551615, which is 2^64 - 1 and does not fit a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMalformedRestoreTest,
    ::testing::Values(
        BadBackup{"NotJson", "{\"businessName\":", "The backup is not valid JSON."},
        BadBackup{"Array", "[1,2]", "The backup is not a backup record."},
        BadBackup{"Text", "\"hello\"", "The backup is not a backup record."},
        // The first value is fine: a late fault must not leave a half-restored store.
        BadBackup{"NumberForName", R"({"currency":"USD","businessName":42})",
                  "The backup's \"businessName\" is not a text."},
        BadBackup{"UnknownCurrency", R"({"businessName":"X","currency":"JPY"})",
                  "The backup's currency \"JPY\" is not offered."},
        BadBackup{"TextLimit", R"({"businessName":"X","defaultLowStockLimit":"5"})",
                  "The backup's \"defaultLowStockLimit\" is not a whole number of 0 or more."},
        BadBackup{"NegativeLimit", R"({"businessName":"X","defaultLowStockLimit":-1})",
                  "The backup's \"defaultLowStockLimit\" is not a whole number of 0 or more."},
        BadBackup{"RealLimit", R"({"businessName":"X","defaultLowStockLimit":2.5})",
                  "The backup's \"defaultLowStockLimit\" is not a whole number of 0 or more."},
        BadBackup{"HugeLimit", R"({"businessName":"X","defaultLowStockLimit":18446744073709551615})",
                  "The backup's \"defaultLowStockLimit\" is not a whole number of 0 or more."},
        BadBackup{"UnknownKey", R"({"businessName":"X","owner":"me"})",
                  "The backup holds an unknown entry \"owner\"."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A store write that fails part-way through a restore must leave every value as it was.
TEST_F(SettingsBackupTest, ARestoreWhoseWriteFailsStoresNothing) {
    member("owner");
    testsupport::await(store->setString(businessKey(Name, uid), "Old name"));
    testsupport::await(store->setString(kCurrencyKey, "NGN"));
    BackupRecord record;
    // The texts follow the order of the record's keys: customers, products, transactions and
    // expenses take 0 to 3, so 4 is the business name and 5 the phone.
    record.texts[4] = "New name";
    // The byte 0xFF never occurs in UTF-8. The bad text comes after a good one, so a restore that
    // wrote value by value would already have replaced the name when it failed.
    record.texts[5] = "bad \xff text";  // cannot be written: not UTF-8
    record.defaultLowStockLimit = 9;
    EXPECT_THROW(testsupport::await(applyBackup(store, uid, record)), std::runtime_error);
    EXPECT_EQ(store->getString(businessKey(Name, uid)), "Old name");
    // No limit was stored before, so it must still be absent, not 9 and not a default.
    EXPECT_EQ(store->getInt(kLowStockKey), std::nullopt);
    // Opens the same file a second time to show that the values on disk are unchanged too, not
    // only those held in memory.
    auto reopened = prefs::Preferences::openForTesting(store->filePath());
    EXPECT_EQ(reopened->getString(businessKey(Name, uid)), "Old name");
    EXPECT_EQ(reopened->getString(kCurrencyKey), "NGN");
}

// 1e999 is beyond the largest double, about 1.8e308, and 100000 open brackets would drive a
// recursive parser very deep. Both must end in a BackupError, the type that carries a reason, and
// not in some other exception or an exhausted stack.
TEST(SettingsBackupParseTest, NumbersOutOfRangeAndDeepNestingAreRefusedClearly) {
    EXPECT_THROW(parseBackup(R"({"defaultLowStockLimit": 1e999})"), BackupError);
    EXPECT_THROW(parseBackup(std::string(100000, '[')), BackupError);
}

}  // namespace
