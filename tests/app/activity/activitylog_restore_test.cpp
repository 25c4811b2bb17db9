// Restoring a deleted customer from its record: the question, the owner-only rule in the store,
// the reload with the new record, failures and a screen closed meanwhile.
#include <gtest/gtest.h>

#include <cloud/embedded/embedded_backend.h>
#include <cloud/exception.h>

#include "activitylog_fixture.h"

using ostrel::ActivityLogScreen;

namespace {

// The screen puts this before the cause, which reads "Exception: ..." for a broken rule and
// "[code] text" for a failed backend call.
constexpr const char* kFailed = "Failed to restore customer: ";

// deletedCustomer() seeds a soft-deleted customer with its deletion record. requestRestore() opens
// the question, confirmRestore() starts the asynchronous work, and a success is followed by a
// reload that brings in the new record. The outcome is read from the store with isDeleted(),
// separately from what the screen claims.
class ActivityLogRestoreTest : public activitylogtest::ActivityLogFixture {
protected:
    // A flag that is absent or not a boolean counts as not deleted, so the check holds whether a
    // restore clears the field or removes it.
    bool isDeleted(const std::string& id) {
        const cloud::Map customer = read(customerPath(id));
        const auto& flag = customer.get("isDeleted");
        return flag.isBool() && flag.asBool();
    }
    // Uses the loaded records, not the filtered ones, in the order the screen holds them.
    QStringList actions(const ActivityLogScreen& screen) {
        QStringList out;
        for (const auto& r : screen.records())
            out << ActivityLogScreen::textOf(r.get("action"));
        return out;
    }
    // Asks for and confirms the restore of the shown record at `position`.
    void restoreAt(ActivityLogScreen& screen, int position) {
        // The position counts the shown records, newest first. The assertion needs a void
        // function, and its failure leaves this helper, not the calling test.
        screen.requestRestore(position);
        ASSERT_TRUE(screen.restoreDialog()["open"].toBool());
        screen.confirmRestore();
        // Waits for the restore and the reload after it, so callers see the final list.
        settle(screen);
    }
};

// The stored name has outer blanks, and the question must quote it trimmed: "  Musa Bello "
// becomes "Musa Bello".
TEST_F(ActivityLogRestoreTest, TheQuestionNamesTheCustomerAndCancelKeepsEverything) {
    deletedCustomer("k1", "  Musa Bello ");
    member("owner");
    auto screen = open();
    screen->requestRestore(0);
    const auto dialog = screen->restoreDialog();
    EXPECT_TRUE(dialog["open"].toBool());
    EXPECT_EQ(dialog["title"].toString(), "Restore Customer?");
    EXPECT_EQ(dialog["text"].toString(),
              "Restore \"Musa Bello\" back to the active customer list?");
    EXPECT_EQ(dialog["cancelLabel"].toString(), "Cancel");
    EXPECT_EQ(dialog["confirmLabel"].toString(), "Restore");
    screen->cancelRestore();
    EXPECT_FALSE(screen->restoreDialog()["open"].toBool());
    // Lets any work that cancelling might have started finish, so that an unwanted write would
    // show in the check below.
    settle(*screen);
    EXPECT_TRUE(isDeleted("k1"));
    EXPECT_EQ(messages(), QStringList{});
}

// Follows the whole successful path: store changed, one message, the busy flag cleared, and the
// new record on top after the reload.
TEST_F(ActivityLogRestoreTest, TheOwnerRestoresAndTheReloadedListHoldsTheRestore) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    ASSERT_EQ(actions(*screen), QStringList{"customer_deleted"});
    restoreAt(*screen, 0);
    EXPECT_FALSE(isDeleted("k1"));
    EXPECT_EQ(messages(), QStringList{"Customer restored successfully."});
    EXPECT_FALSE(screen->restoring());
    // The restore is newer than the deletion, so it comes first; the deletion keeps its button.
    EXPECT_EQ(actions(*screen), QStringList({"customer_restored", "customer_deleted"}));
    EXPECT_TRUE(screen->cards().at(1).toMap()["canRestore"].toBool());
}

TEST_F(ActivityLogRestoreTest, TheRestoreTakesTheRecordAskedAboutWhenTheListChangedMeanwhile) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    screen->requestRestore(0);
    // A newer deletion arrives with a refresh before the answer.
    deletedCustomer("k2", "Zainab");
    // Overwrites the record that deletedCustomer() just logged under the same id. That one has the
    // same time as the deletion of k1; a day later puts k2 surely at position 0, where k1 was when
    // the question was asked.
    log("del-k2", [] {
        auto r = activitylogtest::record("customer_deleted", "Zainab", "2025-03-08T09:00:00.000");
        r.set("entityId", "k2");
        return r;
    }());
    testsupport::await(screen->_loadLogs());
    // Must act on the record kept since the question. Looking up position 0 again would restore
    // k2.
    screen->confirmRestore();
    settle(*screen);
    EXPECT_FALSE(isDeleted("k1"));
    EXPECT_TRUE(isDeleted("k2"));
}

// Staff is not among the cases, because that role is shown no cards and so has no record to
// restore.
struct RefusalCase {
    const char* name;
    const char* role;
    const char* branch;
};

class ActivityLogRestoreRefusalTest : public ActivityLogRestoreTest,
                                      public ::testing::WithParamInterface<RefusalCase> {};

// The button depends on the record alone, so admins and managers see it too; the refusal comes
// only after confirming. The manager's branch is b1 to match the seeded record, otherwise the list
// would be empty.
TEST_P(ActivityLogRestoreRefusalTest, OnlyTheOwnerMayRestore) {
    deletedCustomer("k1", "Musa");
    member(GetParam().role, GetParam().branch);
    auto screen = open();
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_TRUE(screen->cards().at(0).toMap()["canRestore"].toBool());  // shown to every reader
    restoreAt(*screen, 0);
    EXPECT_TRUE(isDeleted("k1"));
    EXPECT_EQ(messages(),
              QStringList{QString(kFailed) + "Exception: Only the company owner can restore customers."});
    // No customer_restored entry may appear for a refused attempt.
    EXPECT_EQ(actions(*screen), QStringList{"customer_deleted"});
}

INSTANTIATE_TEST_SUITE_P(Roles, ActivityLogRestoreRefusalTest,
                         ::testing::Values(RefusalCase{"admin", "admin", ""},
                                           RefusalCase{"manager", "manager", "b1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLogRestoreTest, RestoringACustomerRestoredEarlierFails) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    restoreAt(*screen, 0);
    ASSERT_FALSE(isDeleted("k1"));
    // Lets the first restore's queued message arrive before the list is cleared; otherwise it
    // could turn up among the messages of the second attempt.
    messages();
    shown.clear();
    // The deletion's record still offers the restore.
    restoreAt(*screen, 1);
    EXPECT_EQ(messages(), QStringList{QString(kFailed) + "Exception: This customer is not deleted."});
}

TEST_F(ActivityLogRestoreTest, AMissingCustomerOrAnUnsafeIdFailsAndWritesNothing) {
    auto gone = activitylogtest::record("customer_deleted", "Gone", "2025-03-07T09:00:00.000");
    // No customer document exists under this id, so the lookup itself fails.
    gone.set("entityId", "nobody");
    log("g", std::move(gone));
    auto unsafe = activitylogtest::record("customer_deleted", "Sly", "2025-03-06T09:00:00.000");
    // An id with a slash does not name a single document in the customers collection. The test
    // fixes only the start of this message, not the cause.
    unsafe.set("entityId", "../k1");
    log("u", std::move(unsafe));
    member("owner");
    auto screen = open();
    ASSERT_EQ(screen->cards().size(), 2);
    // Failed restores add no record, so the positions stay put: "g" of 7 March at 0 and "u" of 6
    // March at 1.
    restoreAt(*screen, 0);
    restoreAt(*screen, 1);
    const auto shownNow = messages();
    ASSERT_EQ(shownNow.size(), 2);
    EXPECT_EQ(shownNow[0], QString(kFailed) + "Exception: Customer could not be found.");
    EXPECT_TRUE(shownNow[1].startsWith(kFailed)) << shownNow[1].toStdString();
    EXPECT_EQ(count(std::string("companies/") + activitylogtest::kCompany + "/activityLogs"), 2u);
}

TEST_F(ActivityLogRestoreTest, AFailedWriteIsShownAndTheCustomerStaysDeleted) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    // Set after the list has loaded, so the failure hits the restore's own write.
    hooks().failNext("commit", cloud::Exception("unavailable", "No connection."));
    restoreAt(*screen, 0);
    EXPECT_TRUE(isDeleted("k1"));
    EXPECT_EQ(messages(), QStringList{QString(kFailed) + "[unavailable] No connection."});
    EXPECT_FALSE(screen->restoring());
}

TEST_F(ActivityLogRestoreTest, TheButtonsWaitWhileARestoreIsStored) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    auto held = hooks().deferNext("commit");
    screen->requestRestore(0);
    screen->confirmRestore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(screen->restoring());
    // While the first restore is being stored a further request is ignored, so the question stays
    // closed and a second restore cannot overlap it.
    screen->requestRestore(0);
    EXPECT_FALSE(screen->restoreDialog()["open"].toBool());
    held.release();
    settle(*screen);
    EXPECT_FALSE(screen->restoring());
    EXPECT_EQ(messages(), QStringList{"Customer restored successfully."});
}

TEST_F(ActivityLogRestoreTest, ASuccessMessageFollowsTheReload) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    // The opening load is already done, so the query held here is that of the reload.
    auto held = hooks().deferNext("query");
    screen->requestRestore(0);
    screen->confirmRestore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // The customer is already restored in the store, yet no message is out: it waits until the
    // list shows the result too.
    EXPECT_FALSE(isDeleted("k1"));
    EXPECT_EQ(messages(), QStringList{});
    held.release();
    settle(*screen);
    EXPECT_EQ(messages(), QStringList{"Customer restored successfully."});
}

TEST_F(ActivityLogRestoreTest, AScreenClosedDuringTheRestoreStillRestoresButShowsNothing) {
    deletedCustomer("k1", "Musa");
    member("owner");
    auto screen = open();
    auto held = hooks().deferNext("commit");
    screen->requestRestore(0);
    screen->confirmRestore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    screen.reset();
    // Counts from the moment of closing, so that any query counted later must come from a reload.
    hooks().resetCounts();
    held.release();
    // The store is polled because the closed screen can no longer report that its work has ended.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !isDeleted("k1"); }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(hooks().callCount("query"), 0);  // no reload for a closed screen
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(ActivityLogRestoreTest, AScreenClosedBeforeARefusalShowsNothing) {
    deletedCustomer("k1", "Musa");
    member("admin", "");
    auto screen = open();
    // Set after opening, so it holds the profile read of the restore and not that of the first
    // load. The same refusal with the screen open does show a message.
    auto held = hooks().deferNext("get", "users/");
    screen->requestRestore(0);
    screen->confirmRestore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    screen.reset();
    held.release();
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(isDeleted("k1"));
    EXPECT_EQ(messages(), QStringList{});
}

}  // namespace
