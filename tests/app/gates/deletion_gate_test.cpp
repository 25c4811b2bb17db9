// The account deletion gate: what it reads from the profile, the remaining-time sentence, the
// cancellation and its confirmation, and a gate closed while its work runs.
#include <QDateTime>

#include <memory>
#include <optional>

#include "gate_fixture.h"
#include "gates/account_deletion_gate.h"
#include "models/account_documents.h"
#include "models/date_time.h"

using ostrel::AccountCreationTracker;
using ostrel::AccountDeletionGate;
using ostrel::DateTime;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

// Durations are in microseconds, as DateTime counts them. The 64-bit type matters: a day is
// 86,400,000,000, more than 32 bits hold.
constexpr int64_t kMinute = int64_t{60} * 1000 * 1000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// One row of the sentence table. A negative offset is a scheduled time already past, which differs
// from having no scheduled time.
struct RemainingCase {
    std::optional<int64_t> aheadMicros;  // scheduled time minus now; none: no scheduled time
    const char* sentence;
};

TEST(RemainingTimeText, FollowsTheRemainingTime) {
    // The rows sit on the edges. Under 1000 microseconds, one millisecond, the period counts as
    // ended. Above that the largest whole unit is shown, rounded down: a microsecond short of a
    // day gives 23 hours, 36 hours give 1 day, and 14 days less a minute give 13.
    const RemainingCase cases[] = {
        {std::nullopt, "Your account is scheduled for deletion."},
        {-kHour, "Your recovery period has ended."},
        {0, "Your recovery period has ended."},
        {999, "Your recovery period has ended."},
        {1000, "Less than one hour remains to recover your account."},
        {30 * kMinute, "Less than one hour remains to recover your account."},
        {kHour, "1 hour remain to recover your account."},
        {2 * kHour, "2 hours remain to recover your account."},
        {kDay - 1, "23 hours remain to recover your account."},
        {kDay, "1 day remain to recover your account."},
        {36 * kHour, "1 day remain to recover your account."},
        {14 * kDay - kMinute, "13 days remain to recover your account."},
    };
    // A fixed present passed as an argument keeps the edge rows exact, whatever the real clock
    // says.
    const DateTime now = DateTime::fromMicrosecondsSinceEpoch(1'740'000'000'000'000);
    for (const auto& c : cases) {
        std::optional<DateTime> scheduled;
        if (c.aheadMicros)
            scheduled = DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() +
                                                             *c.aheadMicros);
        EXPECT_EQ(AccountDeletionGate::remainingTimeText(scheduled, now).toStdString(),
                  c.sentence)
            << "ahead: " << (c.aheadMicros ? std::to_string(*c.aheadMicros) : "none");
    }
}

// Gives each test a signed-up user and two ways to get a gate: makeGate() returns it at once,
// perhaps with its check still running, while checkedGate() returns it when the check is over.
class DeletionGateTest : public gatetest::GateFixture {
protected:
    std::unique_ptr<AccountDeletionGate> makeGate() {
        auto gate = std::make_unique<AccountDeletionGate>(handles());
        return gate;
    }
    std::unique_ptr<AccountDeletionGate> checkedGate() {
        auto gate = makeGate();
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(waitUntil([&] { return !gate->loading(); }));
        return gate;
    }
    // A profile with a full deletion request of both kinds and two fields of its own.
    cloud::Map pendingProfile(cloud::Value status, std::optional<cloud::Value> scheduledAt) {
        // These two fields are no part of the deletion request. They show later that a
        // cancellation leaves the rest of the profile alone.
        cloud::Map profile{{"companyId", uid}, {"role", "owner"}};
        profile.set("accountStatus", std::move(status));
        profile.set("deletionType", "business_closure");
        profile.set("deletionRequestedAt", cloud::Timestamp{1});
        // With a scheduled time the request has ten fields, without one nine. The value may be of
        // any type, so a test can store one that is not a timestamp.
        if (scheduledAt)
            profile.set("deletionScheduledAt", *scheduledAt);
        for (const char* f : {"pendingOwnerId", "pendingOwnerName", "pendingOwnerEmail",
                              "businessClosureReason", "businessClosureDetails"})
            profile.set(f, "x");
        profile.set("ownershipTransferScheduledAt", cloud::Timestamp{2});
        return profile;
    }

    // Initialized after the base fixture is built, so signUp() can use its backend, and before any
    // SetUp() runs that needs the uid.
    std::string uid = signUp();
};

// An empty status stands for a missing document, not for a document without the status field.
struct ProfileCase {
    const char* name;
    std::optional<cloud::Value> status;  // none: no profile document at all
    bool pending;
};

TEST_F(DeletionGateTest, BlocksOnlyAPendingDeletion) {
    const ProfileCase cases[] = {
        {"no profile", std::nullopt, false},
        {"exact status", cloud::Value("deletion_pending"), true},
        {"blanks and capitals", cloud::Value("  Deletion_PENDING "), true},
        {"other status", cloud::Value("active"), false},
        {"a number", cloud::Value(3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto profileRef = "users/" + uid;
        // All rows share one user, so the profile of the row before has to go first; otherwise "no
        // profile" would depend on its place in the table.
        testsupport::await(db.doc(profileRef).remove());
        if (c.status)
            put(profileRef, pendingProfile(*c.status, std::nullopt));
        auto gate = checkedGate();
        EXPECT_EQ(gate->deletionPending(), c.pending);
    }
}

TEST_F(DeletionGateTest, ReadsTheScheduledTimeOnlyFromATimestamp) {
    // Late evening in local time, so the expected date tells local from UTC fields in zones behind
    // UTC: at UTC-5 this moment is already 6 March in UTC.
    const QDateTime local(QDate(2026, 3, 5), QTime(23, 30));
    const cloud::Timestamp stamp{local.toMSecsSinceEpoch() * 1000};
    struct {
        std::optional<cloud::Value> value;
        const char* dateLine;
    } cases[] = {
        {cloud::Value(stamp), "Scheduled deletion date: 05/03/2026"},
        {std::nullopt, "Scheduled deletion date: Not available"},
        {cloud::Value("2026-03-05"), "Scheduled deletion date: Not available"},
    };
    for (const auto& c : cases) {
        put("users/" + uid, pendingProfile("deletion_pending", c.value));
        auto gate = checkedGate();
        ASSERT_TRUE(gate->deletionPending());
        EXPECT_EQ(gate->scheduledDateText().toStdString(), c.dateLine);
        // Only the timestamp row yields a time. The string row holds a readable date and must
        // still count as not available.
        EXPECT_EQ(gate->scheduledDeletionTime().has_value(), c.value && c.value->isTimestamp());
    }
}

TEST_F(DeletionGateTest, SentenceIsTakenAtTheInjectedClock) {
    const int64_t scheduled = 1'800'000'000'000'000;
    put("users/" + uid, pendingProfile("deletion_pending", cloud::Timestamp{scheduled}));
    auto gate = checkedGate();
    // Set after the gate has loaded, so the sentence has to be worked out when asked for. Two
    // hours and 5 microseconds remain, which round down to 2 hours.
    ostrel::ClockOverride clock(DateTime::fromMicrosecondsSinceEpoch(scheduled - 2 * kHour - 5));
    EXPECT_EQ(gate->_remainingTimeText().toStdString(), "2 hours remain to recover your account.");
}

TEST_F(DeletionGateTest, AFailedReadLetsTheAccountPass) {
    put("users/" + uid, pendingProfile("deletion_pending", std::nullopt));
    // The stored profile does ask for deletion, so a gate that is not pending can only result from
    // the failed read. The error goes to the diagnostics.
    hooks().failNext("get", cloud::Exception("unavailable", "The service is unavailable."), 1,
                     "users/");
    auto gate = checkedGate();
    EXPECT_FALSE(gate->deletionPending());
    EXPECT_TRUE(diagnostics.contains(
        "ACCOUNT DELETION STATUS CHECK FAILED: [unavailable] The service is unavailable."));
}

TEST_F(DeletionGateTest, WaitsForAnAccountCreationInProgress) {
    // Has to come before the gate is made, so that the gate finds a creation in progress. The
    // tracker is shared by the whole process, so begin() needs its end().
    AccountCreationTracker::instance().begin();
    hooks().resetCounts();
    auto gate = makeGate();
    drainEvents();
    // The checks before end() are EXPECTs: a failing one does not leave the test early, and the
    // tracker is still released.
    EXPECT_TRUE(gate->loading());
    EXPECT_EQ(hooks().callCount("get"), 0);
    // Written while the gate waits. Finding the deletion afterwards proves that the read took
    // place after the creation had ended.
    put("users/" + uid, pendingProfile("deletion_pending", std::nullopt));
    AccountCreationTracker::instance().end();
    ASSERT_TRUE(waitUntil([&] { return !gate->loading(); }));
    EXPECT_TRUE(gate->deletionPending());
}

TEST_F(DeletionGateTest, AGateClosedDuringItsReadShowsNothing) {
    put("users/" + uid, pendingProfile("deletion_pending", std::nullopt));
    // The read is held before the gate exists, then the gate is destroyed with the read in flight.
    // Releasing it and draining events gives the rest of the work its chance to run without a
    // gate.
    auto held = hooks().deferNext("get", "users/");
    auto gate = makeGate();
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    gate.reset();
    held.release();
    drainEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
}

// The cancellation: the confirmation is answered through the signal the view turns into a
// dialog.
class CancellationTest : public DeletionGateTest {
protected:
    // Starts each test with a gate that already blocks the account, and records every confirmation
    // it asks for, so that a test can answer by id.
    void SetUp() override {
        put("users/" + uid, pendingProfile("deletion_pending", cloud::Timestamp{1}));
        gate = checkedGate();
        ASSERT_TRUE(gate->deletionPending());
        QObject::connect(gate.get(), &AccountDeletionGate::confirmationRequested,
                         [this](int id, const QString& title, const QString& text,
                                const QString& no, const QString& yes) {
                             requests.push_back(id);
                             dialogTexts = {title, text, no, yes};
                         });
    }
    std::unique_ptr<AccountDeletionGate> gate;
    std::vector<int> requests;
    QStringList dialogTexts;
};

// Compares the whole profile after checking the single fields, so both a leftover field and a lost
// companyId or role would fail the test.
TEST_F(CancellationTest, ConfirmedCancellationRemovesTheTenFields) {
    gate->cancelAccountDeletion();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(dialogTexts,
              QStringList({"Cancel Account Deletion",
                           "Are you sure you want to cancel the scheduled account deletion?\n\n"
                           "Your account will remain active and you will be able to continue "
                           "using Ostrel Business normally.",
                           "Keep Deletion", "Cancel Deletion"}));
    gate->answerConfirmation(requests[0], true);
    ASSERT_TRUE(waitUntil([&] { return !gate->deletionPending(); }));
    EXPECT_FALSE(gate->scheduledDeletionTime().has_value());
    const auto profile = read("users/" + uid);
    for (const char* field : ostrel::docs::profileField::kDeletionRequest)
        EXPECT_FALSE(profile.contains(field)) << field;
    EXPECT_EQ(profile, (cloud::Map{{"companyId", uid}, {"role", "owner"}}));
    EXPECT_EQ(messages.messages(),
              QStringList({"Account deletion has been cancelled successfully."}));
}

TEST_F(CancellationTest, DeclinedCancellationWritesNothing) {
    // SetUp() has already written the profile; counting from here leaves only the commits made by
    // the gate.
    hooks().resetCounts();
    gate->cancelAccountDeletion();
    ASSERT_EQ(requests.size(), 1u);
    gate->answerConfirmation(requests[0], false);
    drainEvents();
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_TRUE(gate->deletionPending());
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(CancellationTest, FailedCancellationKeepsThePageAndCanBeRepeated) {
    // Fails one commit only, so the same gate can succeed on the second try.
    hooks().failNext("commit", cloud::Exception("unavailable", "The service is unavailable."));
    gate->cancelAccountDeletion();
    gate->answerConfirmation(requests.at(0), true);
    ASSERT_TRUE(waitUntil([&] { return !messages.messages().isEmpty(); }));
    EXPECT_EQ(messages.messages(),
              QStringList({"Could not cancel account deletion: [unavailable] The service is "
                           "unavailable."}));
    EXPECT_TRUE(gate->deletionPending());
    // Each press opens its own confirmation; the second one succeeds.
    gate->cancelAccountDeletion();
    ASSERT_EQ(requests.size(), 2u);
    // A fresh id for each press keeps an answer tied to its own confirmation.
    EXPECT_NE(requests[0], requests[1]);
    gate->answerConfirmation(requests[1], true);
    ASSERT_TRUE(waitUntil([&] { return !gate->deletionPending(); }));
}

TEST_F(CancellationTest, AGateClosedDuringTheUpdateStillCancelsSilently) {
    // Holds the commit so that the gate is destroyed between the answer and the end of the write.
    // The update must still reach the profile.
    auto held = hooks().deferNext("commit", "users/");
    gate->cancelAccountDeletion();
    gate->answerConfirmation(requests.at(0), true);
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    gate.reset();
    held.release();
    // The gate is gone, so the test watches the stored profile instead of deletionPending().
    ASSERT_TRUE(waitUntil([&] { return !read("users/" + uid).contains("accountStatus"); }));
    drainEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(CancellationTest, AGateClosedWithItsConfirmationOpenWritesNothing) {
    hooks().resetCounts();
    gate->cancelAccountDeletion();
    ASSERT_EQ(requests.size(), 1u);
    // Destroying the gate leaves the open confirmation unanswered, which must count as no consent:
    // no commit, and the status stays.
    gate.reset();
    drainEvents();
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_TRUE(read("users/" + uid).contains("accountStatus"));
}

// Signing out ends the session only; the deletion request stays in the profile.
TEST_F(CancellationTest, SignOutLeavesTheProfileAsItIs) {
    gate->signOut();
    ASSERT_TRUE(waitUntil([&] { return !auth.currentUser(); }));
    EXPECT_TRUE(read("users/" + uid).contains("accountStatus"));
}

}  // namespace
