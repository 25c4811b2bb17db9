// The configuration page: loading with and without documents, the two saves and their checks,
// the return time picker's range, and a page closed during a save.
#include <gtest/gtest.h>

#include "announcements_fixture.h"
#include "console/platform_configuration_screen.h"

using announcementstest::NoticesFixture;
using Screen = ostrel::PlatformConfigurationScreen;

namespace {

// A fixed local time handed to the page as its clock. The dates expected below, such as the
// picker's range, would otherwise change with the day of the run.
const QDateTime kNow(QDate(2026, 5, 10), QTime(14, 30));

class ConfigurationTest : public NoticesFixture {
protected:
    // Gives the page back only after its loads have settled, so a test that edits a field cannot
    // have the edit overwritten by a late load.
    std::unique_ptr<Screen> open() {
        auto screen = std::make_unique<Screen>(newService(), [] { return kNow; });
        settle(*screen);
        return screen;
    }
};

// Missing documents are the normal state of a new platform: the page fills in defaults and reports
// nothing, as the empty list of shown messages proves.
TEST_F(ConfigurationTest, FirstUseShowsTheDefaults) {
    platformOwner();
    auto screen = open();
    EXPECT_FALSE(screen->settingsLoading());
    EXPECT_FALSE(screen->maintenanceLoading());
    EXPECT_EQ(screen->property("platformName").toString(), "OSTREL DEDIDO DORA");
    EXPECT_EQ(screen->property("logoUrl").toString(), "");
    EXPECT_FALSE(screen->property("maintenanceEnabled").toBool());
    EXPECT_EQ(screen->returnTimeText(), "No return date selected.");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ConfigurationTest, LoadsStoredValues) {
    platformOwner();
    put("platformSettings/general", {{"platformName", "Dora"}, {"whatsappNumber", "0803"}});
    // The return time is one day after the fixed clock, 11 May 2026 at 14:30, and is expected back
    // as day, month and year in local time.
    put("platformMaintenance/status",
        {{"enabled", true},
         {"message", "Upgrade"},
         {"expectedReturnAt", ostrel::announcements::timestampOf(kNow.addDays(1))}});
    auto screen = open();
    EXPECT_EQ(screen->property("platformName").toString(), "Dora");
    EXPECT_EQ(screen->property("whatsappNumber").toString(), "0803");
    EXPECT_TRUE(screen->property("maintenanceEnabled").toBool());
    EXPECT_EQ(screen->property("maintenanceMessage").toString(), "Upgrade");
    EXPECT_EQ(screen->returnTimeText(), "Selected: 11/05/2026 at 14:30");
}

TEST_F(ConfigurationTest, LoadFailuresAreReportedAndLeaveDefaults) {
    platformOwner();
    // Fails two reads, one for the settings and one for the maintenance notice. Each load reports
    // its own failure and ends its own loading flag.
    hooks().failNext("get", cloud::Exception("unavailable", "Offline."), 2);
    auto screen = open();
    EXPECT_FALSE(screen->settingsLoading());
    EXPECT_FALSE(screen->maintenanceLoading());
    // Empty, and not the default name that a missing document gives: a failed read must not pass
    // for a first use.
    EXPECT_EQ(screen->property("platformName").toString(), "");
    ASSERT_EQ(shown.size(), 2);
    // The two loads may fail in either order, so the messages are sorted before they are compared.
    QStringList sorted = shown;
    sorted.sort();
    EXPECT_TRUE(sorted[0].startsWith(Screen::kLoadMaintenanceFailed));
    EXPECT_TRUE(sorted[1].startsWith(Screen::kLoadSettingsFailed));
}

TEST_F(ConfigurationTest, SavesTrimmedSettingsByMerge) {
    platformOwner();
    // A field the page does not know, to show that saving leaves it in place.
    put("platformSettings/general", {{"extra", "kept"}});
    auto screen = open();
    screen->setProperty("platformName", "  Dora  ");
    screen->setProperty("supportEmail", " help@dora.ng ");
    screen->_saveSettings();
    settle(*screen);
    const cloud::Map stored = read("platformSettings/general");
    EXPECT_EQ(stored.get("platformName").asString(), "Dora");
    EXPECT_EQ(stored.get("supportEmail").asString(), "help@dora.ng");
    // The page writes its empty fields too. This is how a value that the user has cleared gets
    // emptied in the store as well.
    EXPECT_EQ(stored.get("logoUrl").asString(), "");
    EXPECT_EQ(stored.get("updatedBy").asString(), uid);
    EXPECT_EQ(stored.get("extra").asString(), "kept");
    EXPECT_EQ(shown, QStringList({Screen::kSettingsSaved}));
}

// The two halves of the page are saved on their own. An invalid name blocks the settings, yet an
// urgent maintenance notice can still go out.
TEST_F(ConfigurationTest, BlankPlatformNameWritesNothingButMaintenanceStillSaves) {
    platformOwner();
    auto screen = open();
    screen->setProperty("platformName", "   ");
    screen->_saveSettings();
    settle(*screen);
    // This error belongs to the name field and is not shown as a message, which is why the list at
    // the end holds the maintenance text alone.
    EXPECT_EQ(screen->platformNameError(), "Platform name is required.");
    EXPECT_FALSE(exists("platformSettings/general"));
    screen->setProperty("maintenanceEnabled", true);
    screen->setProperty("maintenanceMessage", "Upgrade");
    screen->_saveMaintenanceSettings();
    settle(*screen);
    EXPECT_TRUE(read("platformMaintenance/status").get("enabled").asBool());
    EXPECT_EQ(shown, QStringList({Screen::kMaintenanceSaved}));
}

// First a blank message with maintenance on, then the same form corrected. The correction must be
// enough, with no reload in between.
TEST_F(ConfigurationTest, BlankMessageIsRefusedAndAPastReturnTimeIsSaved) {
    platformOwner();
    auto screen = open();
    screen->setProperty("maintenanceEnabled", true);
    screen->setProperty("maintenanceMessage", "   ");
    screen->_saveMaintenanceSettings();
    settle(*screen);
    EXPECT_FALSE(exists("platformMaintenance/status"));
    // Earlier today: the work may have run late, and nothing refuses a return already passed.
    screen->setProperty("maintenanceMessage", "Upgrade");
    screen->_selectMaintenanceReturnTime();
    // 9:00 is five and a half hours before the fixed clock but on the same day. The picker checks
    // the date against its range and does not hold the hour against the clock.
    ASSERT_TRUE(screen->confirmReturnTime(kNow.date(), 9, 0));
    screen->_saveMaintenanceSettings();
    settle(*screen);
    const cloud::Map stored = read("platformMaintenance/status");
    EXPECT_TRUE(stored.get("enabled").asBool());
    ASSERT_TRUE(stored.get("expectedReturnAt").isTimestamp());
    // The store keeps a point in time, so it is turned back into local time before being compared
    // with the hour that was picked.
    EXPECT_EQ(ostrel::announcements::localTime(stored.get("expectedReturnAt").asTimestamp()),
              QDateTime(kNow.date(), QTime(9, 0)));
    EXPECT_EQ(shown, QStringList({ostrel::announcements::kMaintenanceMessageRequired,
                                  Screen::kMaintenanceSaved}));
}

TEST_F(ConfigurationTest, ClearedReturnTimeIsRemovedFromTheStoredNotice) {
    platformOwner();
    put("platformMaintenance/status",
        {{"enabled", true},
         {"message", "Upgrade"},
         {"expectedReturnAt", ostrel::announcements::timestampOf(kNow.addDays(1))}});
    auto screen = open();
    // Makes sure that the time was loaded. Without it the final check could pass on a page that
    // never had anything to clear.
    ASSERT_TRUE(screen->hasReturnTime());
    screen->clearReturnTime();
    screen->_saveMaintenanceSettings();
    settle(*screen);
    EXPECT_FALSE(read("platformMaintenance/status").contains("expectedReturnAt"));
}

// The stored time is 7 May, three days before the fixed clock and so outside the picker's range.
TEST_F(ConfigurationTest, PickerOffersTodayToFiveYearsAheadAndStartsOnTodayForAPastTime) {
    platformOwner();
    put("platformMaintenance/status",
        {{"enabled", false},
         {"expectedReturnAt", ostrel::announcements::timestampOf(kNow.addDays(-3))}});
    auto screen = open();
    screen->_selectMaintenanceReturnTime();
    ASSERT_TRUE(screen->pickerOpen());
    EXPECT_EQ(screen->pickerMinimumDate(), QDate(2026, 5, 10));
    // The upper end is 1 January of the fifth year ahead, not the same day five years on: from 10
    // May 2026 it is 1 January 2031.
    EXPECT_EQ(screen->pickerMaximumDate(), QDate(2031, 1, 1));
    // The stored 7 May lies before the minimum, so the picker starts on today instead of on a date
    // it would itself refuse.
    EXPECT_EQ(screen->pickerDate(), QDate(2026, 5, 10));
    EXPECT_EQ(screen->pickerHour(), 14);
    // One day past the upper end, and in the next line one day before the lower. Both are refused
    // and the picker stays open for another choice.
    EXPECT_FALSE(screen->confirmReturnTime(QDate(2031, 1, 2), 10, 0));
    EXPECT_FALSE(screen->confirmReturnTime(QDate(2026, 5, 9), 10, 0));
    EXPECT_TRUE(screen->pickerOpen());
    EXPECT_TRUE(screen->confirmReturnTime(QDate(2031, 1, 1), 7, 5));
    // Hour and minute are padded to two digits, so 7 and 5 read as 07:05.
    EXPECT_EQ(screen->returnTimeText(), "Selected: 01/01/2031 at 07:05");
    screen->_selectMaintenanceReturnTime();
    EXPECT_EQ(screen->pickerDate(), QDate(2031, 1, 1));
    // Cancelling must drop only the picker's own state. The time confirmed earlier stays selected.
    screen->cancelReturnTimePicker();
    EXPECT_EQ(screen->returnTimeText(), "Selected: 01/01/2031 at 07:05");
}

// Two refusals with different texts. A signed-in company account gets the store's permission
// error, while a signed-out user is asked to sign in again. Exactly two messages also means that
// opening the page under the company account reported no failure.
TEST_F(ConfigurationTest, CompanyAccountAndSignedOutAreRefused) {
    companyOwner();
    auto screen = open();
    screen->_saveSettings();
    settle(*screen);
    signOut();
    screen->_saveMaintenanceSettings();
    settle(*screen);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(Screen::kSaveSettingsFailed));
    EXPECT_TRUE(shown[0].contains("permission-denied"));
    EXPECT_EQ(shown[1], Screen::kSignInAgain);
    EXPECT_FALSE(exists("platformSettings/general"));
    EXPECT_FALSE(exists("platformMaintenance/status"));
}

TEST_F(ConfigurationTest, SaveFailureIsReportedAndSavingEnds) {
    platformOwner();
    auto screen = open();
    // Hits the write itself. The untouched form passes its checks, because maintenance is off and
    // then needs no message.
    hooks().failNext("commit", cloud::Exception("unavailable", "Offline."));
    screen->_saveMaintenanceSettings();
    settle(*screen);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(Screen::kSaveMaintenanceFailed));
    EXPECT_TRUE(shown[0].contains("Offline."));
    // The flag has to fall after a failure too, or the page would look busy for good.
    EXPECT_FALSE(screen->maintenanceSaving());
}

// Destroys the page while its write is held back. The write must still reach the store, and
// nothing may touch the page or show a message afterwards.
TEST_F(ConfigurationTest, ClosedPageFinishesTheSaveSilently) {
    platformOwner();
    auto screen = open();
    auto deferred = hooks().deferNext("commit");
    screen->_saveSettings();
    // Waits until the save has got as far as the commit. Closing the page sooner would test a save
    // that had not yet started to write.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    EXPECT_TRUE(screen->settingsSaving());
    screen.reset();
    deferred.release();
    // The page is gone, so settle() has nothing to ask; a short run of the event loop lets the
    // write finish.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(read("platformSettings/general").get("platformName").asString(), "OSTREL DEDIDO DORA");
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
