// The dialog sequence driven through the screen object as the view drives it: each step only
// after the one before it, the re-verification and its failures, the typed confirmation, the
// failures while reading heirs or writing, and a screen closed while its work runs.
#include <memory>
#include <stdexcept>

#include "deletion_fixture.h"
#include "models/date_time.h"
#include "services/account_deletion_request_service.h"

using deletiontest::AccountDeletionRequestScreen;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

namespace dr = ostrel::deletionRequest;

// Holds one screen on the fixture's in-memory backend and steps it with the calls the view would
// make, waiting after each for the dialog that should follow. Results are read from three places:
// the screen's own state, the transient messages collected by the fixture, and the owner's stored
// profile. The hooks count, fail or hold back named backend calls, which is how a test proves that
// nothing was sent or closes the screen in the middle of one. A hook is set just before the step
// it is meant for, because it takes the next call of that name.
class RequestFlowTest : public deletiontest::DeletionFixture {
protected:
    bool reaches(const char* dialog) {
        return waitUntil([&] { return screen->dialog() == dialog; });
    }
    // Warning, password and the three-way choice.
    void upToChoice() {
        // The fatal assertions need a function returning void. They leave only this helper, so a
        // test that goes on after a failure here fails again at its own next wait.
        screen->requestAccountDeletion();
        ASSERT_TRUE(reaches("warning"));
        screen->answerWarning(true);
        ASSERT_TRUE(reaches("verify"));
        screen->verifyPassword(kPassword);
        ASSERT_TRUE(reaches("choice"));
    }
    bool ended() {
        // First waits for the sequence to stop, then reads the dialog once: a sequence that has
        // ended must not leave a dialog showing.
        return waitUntil([&] { return !screen->sequenceRunning(); }) && screen->dialog().isEmpty();
    }

    // Created after the base fixture's handles and destroyed before them, so the screen never
    // outlives the db and auth it was given. Tests that close the screen early reset this pointer.
    std::unique_ptr<AccountDeletionRequestScreen> screen = makeScreen();
};

TEST_F(RequestFlowTest, TransferOfOwnershipToTheChosenAdmin) {
    admin("m-kemi", "kemi-uid", "Kemi", "kemi@example.com");
    // This admin has neither name nor email, to show what the list and the stored request hold in
    // their place.
    member("m-nameless", cloud::Map{{"userId", "n-uid"}, {"role", "admin"}, {"status", "active"}});
    upToChoice();
    screen->chooseAction(AccountDeletionRequestScreen::Transfer);
    ASSERT_TRUE(reaches("transfer"));
    const QVariantList heirs = screen->heirs();
    ASSERT_EQ(heirs.size(), 2);
    EXPECT_EQ(heirs[0].toMap()["title"].toString(), "Kemi");
    EXPECT_EQ(heirs[0].toMap()["subtitle"].toString(), "kemi@example.com");
    // "Admin" is a title for display only; the stored name stays empty, as checked below.
    EXPECT_EQ(heirs[1].toMap()["title"].toString(), "Admin");

    // The last digit is a single microsecond, so a time rounded to milliseconds anywhere on the
    // way to the profile would fail the comparison.
    const ostrel::DateTime now = ostrel::DateTime::fromMicrosecondsSinceEpoch(1'790'000'000'000'001);
    // Fixes the current time until the end of the test. It must be in place before chooseHeir,
    // which leads to the write that takes the request time.
    ostrel::ClockOverride clock(now);
    // The index refers to the order of heirs(): 0 is Kemi and 1 the admin without a name, hence
    // "n-uid" in the profile.
    screen->chooseHeir(1);
    ASSERT_TRUE(reaches("scheduled"));
    EXPECT_EQ(screen->notice()["title"].toString(), "Ownership Transfer Scheduled");
    const cloud::Map stored = profile();
    EXPECT_EQ(stored.get("pendingOwnerId").asString(), "n-uid");
    EXPECT_EQ(stored.get("pendingOwnerName").asString(), "");
    EXPECT_EQ(stored.get("deletionRequestedAt").asTimestamp().micros, now.microsecondsSinceEpoch());
    screen->closeNotice();
    EXPECT_TRUE(ended());
    // Success is told by the notice dialog alone, without a transient message as well.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join("|").toStdString();
}

TEST_F(RequestFlowTest, BusinessClosureWantsTheExactConfirmation) {
    upToChoice();
    screen->chooseAction(AccountDeletionRequestScreen::Close);
    ASSERT_TRUE(reaches("closure"));
    // Clears the counts of the setup, so that the zero commits expected below concern the refused
    // texts only.
    hooks().resetCounts();
    // Wrong case, a doubled inner space, nothing at all and a trailing full stop: each is refused,
    // leaves the dialog open and adds one message, which makes the four equal entries expected
    // below.
    for (const char* typed : {"delete business", "DELETE  BUSINESS", "", "DELETE BUSINESS."}) {
        screen->scheduleClosure(1, "", typed);
        drainEvents();
        EXPECT_EQ(screen->dialog(), "closure") << typed;
    }
    EXPECT_EQ(messages.messages(), QStringList(4, AccountDeletionRequestScreen::kTypeDeleteBusiness));
    EXPECT_EQ(hooks().callCount("transaction.commit"), 0);
    EXPECT_EQ(profile().find("accountStatus"), nullptr);

    // Blanks around the confirmation are dropped before the comparison, unlike the doubled blank
    // inside it above. The details are trimmed too, so three spaces are stored as an empty string.
    screen->scheduleClosure(1, "   ", "  DELETE BUSINESS  ");
    ASSERT_TRUE(reaches("scheduled"));
    EXPECT_EQ(screen->notice()["title"].toString(), "Business Closure Scheduled");
    const cloud::Map stored = profile();
    // The screen takes the reason as an index into kClosureReasons and stores the text found
    // there, not the number.
    EXPECT_EQ(stored.get("businessClosureReason").asString(), dr::kClosureReasons[1]);
    EXPECT_EQ(stored.get("businessClosureDetails").asString(), "");
    screen->closeNotice();
    EXPECT_TRUE(ended());
}

// Ending the sequence at each step writes nothing and lets it start again.
TEST_F(RequestFlowTest, EveryStepCanEndTheSequence) {
    admin("m-kemi", "kemi-uid");
    // One way out of the sequence: `dialog` is the one that must be open when `end` is called, and
    // `choice` the branch that leads there.
    struct Step {
        const char* name;
        std::function<void(AccountDeletionRequestScreen&)> end;
        int choice;  // the choice taken before `end`; -1: ends before the choice
        const char* dialog;
    };
    // Keeping the account has -1 although it is a choice, because making that choice is itself the
    // ending. An heir index of -1 stands for a cancelled transfer.
    const Step steps[] = {
        {"warning cancelled", [](auto& s) { s.answerWarning(false); }, -1, "warning"},
        {"verification cancelled", [](auto& s) { s.cancelVerification(); }, -1, "verify"},
        {"account kept", [](auto& s) { s.chooseAction(AccountDeletionRequestScreen::Keep); }, -1,
         "choice"},
        {"transfer cancelled", [](auto& s) { s.chooseHeir(-1); },
         AccountDeletionRequestScreen::Transfer, "transfer"},
        {"closure cancelled", [](auto& s) { s.cancelClosure(); },
         AccountDeletionRequestScreen::Close, "closure"},
    };
    const cloud::Map before = profile();
    // The same screen serves all five steps, so each pass also proves that the previous ending
    // left it able to start again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        screen->requestAccountDeletion();
        ASSERT_TRUE(reaches("warning"));
        if (std::string(step.dialog) != "warning") {
            screen->answerWarning(true);
            ASSERT_TRUE(reaches("verify"));
        }
        // Every dialog after "verify" lies behind the password. For example, the closure step
        // accepts the warning, verifies, chooses Close and only then cancels.
        if (std::string(step.dialog) != "warning" && std::string(step.dialog) != "verify") {
            screen->verifyPassword(kPassword);
            ASSERT_TRUE(reaches("choice"));
        }
        if (step.choice >= 0)
            screen->chooseAction(step.choice);
        ASSERT_TRUE(reaches(step.dialog));
        step.end(*screen);
        EXPECT_TRUE(ended());
        // Compares the whole profile rather than single fields, so that any stray write at all
        // would show.
        EXPECT_EQ(profile(), before);
    }
}

TEST_F(RequestFlowTest, AStartWhileTheSequenceRunsOpensNoSecondOne) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen->answerWarning(true);
    ASSERT_TRUE(reaches("verify"));
    // A restart would bring back the warning, so finding "verify" still open after the events have
    // run shows that the second start was dropped.
    screen->requestAccountDeletion();
    drainEvents();
    EXPECT_EQ(screen->dialog(), "verify");
    // Answers meant for another dialog are ignored.
    screen->answerWarning(true);
    // Had this been accepted, the closure dialog would have opened without the password being
    // checked.
    screen->chooseAction(AccountDeletionRequestScreen::Close);
    screen->closeNotice();
    drainEvents();
    EXPECT_EQ(screen->dialog(), "verify");
}

// ---- Re-verification ----

TEST_F(RequestFlowTest, AWrongPasswordIsRefusedClearlyAndWritesNothing) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen->answerWarning(true);
    ASSERT_TRUE(reaches("verify"));
    EXPECT_EQ(screen->verifyEmail(), "owner@example.com");
    const cloud::Map before = profile();
    screen->verifyPassword("not-my-password");
    // The busy state is set within the call, before any event is processed; otherwise the wait
    // that follows could pass before the check had begun.
    EXPECT_TRUE(screen->verifyBusy());
    ASSERT_TRUE(waitUntil([&] { return !screen->verifyBusy(); }));
    EXPECT_EQ(screen->dialog(), "verify");
    EXPECT_EQ(messages.messages(),
              QStringList{AccountDeletionRequestScreen::kWrongPassword});
    // The refusal appears twice, as a transient message and inside the dialog. The text inside the
    // dialog must be gone once a later try succeeds.
    EXPECT_EQ(screen->dialogMessage(), AccountDeletionRequestScreen::kWrongPassword);
    EXPECT_EQ(profile(), before);
    // The same account is still signed in, and may try again.
    ASSERT_TRUE(auth.currentUser());
    EXPECT_EQ(auth.currentUser()->uid(), uid);
    // Trailing blanks are trimmed before the password is sent, so "secret123" with two spaces
    // after it still verifies.
    screen->verifyPassword(QString(kPassword) + "  ");
    ASSERT_TRUE(reaches("choice"));
    EXPECT_TRUE(screen->dialogMessage().isEmpty());
    // Neither the mistyped password nor the right one may turn up in the diagnostic output. The
    // search is for a substring, so it also finds a password embedded in a longer line.
    for (const QString& line : diagnostics.lines())
        EXPECT_FALSE(line.contains("not-my-password") || line.contains(kPassword))
            << line.toStdString();
}

TEST_F(RequestFlowTest, AnEmptyPasswordIsNotSent) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen->answerWarning(true);
    ASSERT_TRUE(reaches("verify"));
    hooks().resetCounts();
    // Three blanks become empty after trimming. The screen answers this itself: no backend call,
    // no busy state, and the dialog stays open.
    screen->verifyPassword("   ");
    drainEvents();
    EXPECT_FALSE(screen->verifyBusy());
    EXPECT_EQ(screen->dialog(), "verify");
    EXPECT_EQ(hooks().callCount("auth.reauthenticate"), 0);
    EXPECT_EQ(messages.messages(), QStringList{AccountDeletionRequestScreen::kPasswordRequired});
}

// Needs no fixture, as the function is static and works on the exception alone. Known codes give
// fixed texts, the user-mismatch case shows the exception's own message being passed on, an empty
// message falls back to a general one, and an exception that is not from the cloud library gets a
// text of its own, so "boom" is not shown to the user.
TEST(VerificationMessage, FollowsTheErrorCode) {
    struct {
        std::exception_ptr error;
        const char* message;
    } cases[] = {
        {std::make_exception_ptr(cloud::Exception("wrong-password", "x")),
         "The password you entered is incorrect."},
        {std::make_exception_ptr(cloud::Exception("invalid-credential", "x")),
         "The password you entered is incorrect."},
        {std::make_exception_ptr(cloud::Exception("too-many-requests", "x")),
         "Too many attempts. Please try again later."},
        {std::make_exception_ptr(cloud::Exception("user-mismatch", "Another account.")),
         "Another account."},
        {std::make_exception_ptr(cloud::Exception("internal", "")), "Password verification failed."},
        {std::make_exception_ptr(std::runtime_error("boom")), "Unable to verify your account."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountDeletionRequestScreen::_verificationMessage(c.error).toStdString(),
                  c.message);
}

TEST_F(RequestFlowTest, ThrottledVerificationStaysOpen) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen->answerWarning(true);
    ASSERT_TRUE(reaches("verify"));
    // The password below is the right one; the failure comes from this hook alone, which takes the
    // place of the next re-authentication.
    hooks().failNext("auth.reauthenticate", cloud::Exception("too-many-requests", "Slow down."));
    screen->verifyPassword(kPassword);
    // Both conditions are needed: the busy state has to be over and the message delivered before
    // the exact list is compared.
    ASSERT_TRUE(waitUntil([&] { return !screen->verifyBusy() && !messages.messages().isEmpty(); }));
    EXPECT_EQ(messages.messages(), QStringList{AccountDeletionRequestScreen::kTooManyAttempts});
    EXPECT_EQ(screen->dialog(), "verify");
}

// ---- Failures while reading the heirs or writing ----

TEST_F(RequestFlowTest, TransferWithoutCompanyOrAdminsOrReadableMembers) {
    // `arrange` creates the failure, and exactly one of `message` and `dialog` says how it is
    // told: a transient message ends the sequence at once, a dialog has to be closed first.
    struct Case {
        const char* name;
        std::function<void(RequestFlowTest&)> arrange;
        QString message;       // the transient message, or none
        const char* dialog;    // the dialog that follows, or none
    } cases[] = {
        {"no company id",
         [](RequestFlowTest& t) { t.put("users/" + t.uid, cloud::Map{{"role", "owner"}}); },
         dr::kCompanyNotFound, ""},
        {"no admin", [](RequestFlowTest&) {}, QString(), "noAdmin"},
        {"members unreadable",
         [](RequestFlowTest& t) {
             t.hooks().failNext("query", cloud::Exception("unavailable", "Offline."));
         },
         "Could not load eligible Admins: [unavailable] Offline.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case; the assignment destroys the one before it.
        screen = makeScreen();
        upToChoice();
        // Arranged only after the choice is open, so that the failing query is the one that reads
        // the admins and not one made on the way there.
        c.arrange(*this);
        screen->chooseAction(AccountDeletionRequestScreen::Transfer);
        if (std::string(c.dialog).empty()) {
            EXPECT_TRUE(ended());
            ASSERT_TRUE(waitUntil([&] { return !messages.messages().isEmpty(); }));
            // The list keeps the messages of earlier cases, so only the newest entry is compared.
            EXPECT_EQ(messages.messages().last(), c.message);
        } else {
            ASSERT_TRUE(reaches(c.dialog));
            EXPECT_EQ(screen->notice()["title"].toString(), "No Admin Available");
            screen->closeNotice();
            EXPECT_TRUE(ended());
        }
        EXPECT_EQ(profile().find("accountStatus"), nullptr);
        // The first case replaced the whole profile and so removed the company id; without this
        // the next case would stop at that error instead of its own.
        put("users/" + uid, cloud::Map{{"companyId", uid}, {"role", "owner"}, {"name", "Ada"}});
    }
}

TEST_F(RequestFlowTest, AFailedWriteIsReportedAndChangesNothing) {
    upToChoice();
    screen->chooseAction(AccountDeletionRequestScreen::Close);
    ASSERT_TRUE(reaches("closure"));
    const cloud::Map before = profile();
    // The commit is what fails, after the confirmation has been accepted, so this reaches the
    // error path of the write itself.
    hooks().failNext("transaction.commit", cloud::Exception("unavailable", "Offline."));
    screen->scheduleClosure(0, "", "DELETE BUSINESS");
    // A failed write ends the sequence rather than going back to the closure dialog; to try again
    // the owner has to start over.
    EXPECT_TRUE(ended());
    ASSERT_TRUE(waitUntil([&] { return !messages.messages().isEmpty(); }));
    EXPECT_EQ(messages.messages(),
              QStringList{"Could not schedule this request: [unavailable] Offline."});
    EXPECT_EQ(profile(), before);
}

TEST_F(RequestFlowTest, AnAdminWhoLostTheRoleMeanwhileIsNotNamed) {
    admin("m-kemi", "kemi-uid");
    upToChoice();
    screen->chooseAction(AccountDeletionRequestScreen::Transfer);
    ASSERT_TRUE(reaches("transfer"));
    // Replaces the member document while the transfer dialog is open. The list on the screen still
    // offers the old entry, so only the check made when writing can notice the change.
    member("m-kemi", cloud::Map{{"userId", "kemi-uid"}, {"role", "staff"}, {"status", "active"}});
    screen->chooseHeir(0);
    EXPECT_TRUE(ended());
    ASSERT_TRUE(waitUntil([&] { return !messages.messages().isEmpty(); }));
    // A refusal by the service is shown with "Exception: " before its text, whereas a backend
    // failure is shown as its code in brackets and its message.
    EXPECT_EQ(messages.messages(), QStringList{QString("Could not schedule this request: "
                                                       "Exception: ") + dr::kHeirNotEligible});
    EXPECT_EQ(profile().find("accountStatus"), nullptr);
}

// ---- A screen closed while its work runs ----

TEST_F(RequestFlowTest, ClosedDuringTheVerificationShowsNothing) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen->answerWarning(true);
    ASSERT_TRUE(reaches("verify"));
    // Holds the next re-authentication until release() is called; reached() turns true once the
    // call has arrived there.
    auto held = hooks().deferNext("auth.reauthenticate");
    screen->verifyPassword("wrong");
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    // Destroyed while the call is still held, so the result arrives after its screen is gone.
    // Releasing first would let the screen handle the failure in the ordinary way.
    screen.reset();
    held.release();
    // Waits longer than a plain drain, because a message that must not come gives nothing to wait
    // for.
    drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(RequestFlowTest, ClosedDuringTheWriteStoresTheRequestButShowsNothing) {
    upToChoice();
    screen->chooseAction(AccountDeletionRequestScreen::Close);
    ASSERT_TRUE(reaches("closure"));
    auto held = hooks().deferNext("transaction.commit");
    screen->scheduleClosure(0, "", "DELETE BUSINESS");
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    screen.reset();
    held.release();
    // Destroying the screen does not withdraw the write: once released, the commit goes through,
    // and only its notice is dropped.
    ASSERT_TRUE(waitUntil([&] { return profile().find("accountStatus") != nullptr; }));
    drainEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(RequestFlowTest, ClosedWithADialogOpenEndsQuietly) {
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    screen.reset();
    drainEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
    // The sequence was waiting for an answer that can no longer come; closing counts as no
    // consent, so no request is stored.
    EXPECT_EQ(profile().find("accountStatus"), nullptr);
}

TEST_F(RequestFlowTest, SignedOutNothingOpens) {
    testsupport::await(auth.signOut());
    screen->requestAccountDeletion();
    ASSERT_TRUE(reaches("warning"));
    // The warning still opens without a signed-in user. Accepting it ends the sequence, as there
    // is no account to verify.
    screen->answerWarning(true);
    EXPECT_TRUE(ended());
}

}  // namespace
