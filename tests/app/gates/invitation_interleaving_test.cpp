// The invitation gate running interleaved with work of the sign-in screen, and a gate closed
// while its check runs.
#include <memory>

#include "gate_fixture.h"
#include "gates/invitation_gate.h"
#include "services/account_creation_tracker.h"

using ostrel::AccountCreationScope;
using ostrel::AccountCreationTracker;
using ostrel::InvitationGate;
using Page = ostrel::InvitationGate::Page;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

constexpr const char* kEmail = "person@example.com";
// Has to agree with the companyId c1 and memberId m1 that seedInvitation puts in invitations/i1,
// since the invitation names its member document only through those two ids.
const std::string kMemberPath = "companies/c1/members/m1";

class InterleavingTest : public gatetest::GateFixture {
protected:
    std::unique_ptr<InvitationGate> makeGate() {
        return std::make_unique<InvitationGate>(handles());
    }
    // Needs a live gate. The tests that destroy theirs wait on the stored documents instead,
    // because loading() can no longer be asked.
    bool settled(const std::unique_ptr<InvitationGate>& gate) {
        return waitUntil([&] { return !gate->loading(); });
    }
    // Two starting points are used: "active" with the uid is an acceptance stopped after its first
    // write, and "pending" with an empty userId is one nobody has begun. The invitation itself is
    // pending in both.
    void seedInvitation(const char* memberStatus, const std::string& memberUser) {
        put(kMemberPath, {{"userId", memberUser}, {"name", "Ada"}, {"email", kEmail},
                          {"role", "staff"}, {"status", memberStatus}, {"branchId", "b1"},
                          {"branchName", "Ikeja"}});
        put("invitations/i1", {{"companyId", "c1"}, {"memberId", "m1"}, {"name", "Ada"},
                               {"email", kEmail}, {"role", "staff"}, {"status", "pending"}});
    }
    // What the sign-in screen's acceptance writes after the member update.
    void acceptanceAfterMemberUpdate() {
        // The merging set also creates the profile when it is absent, which the test that removes
        // it first relies on.
        await(db.doc("users/" + uid).set(
            {{"email", kEmail}, {"companyId", "c1"}, {"memberId", "m1"}, {"role", "staff"},
             {"branchId", "b1"}, {"branchName", "Ikeja"}},
            cloud::SetOptions::Merge()));
        await(db.doc("invitations/i1").update({{"status", "accepted"}, {"userId", uid}}));
    }

    // Runs as each test's fixture is constructed, after the GateFixture base, so the account
    // exists before the test body makes a gate.
    std::string uid = signUp(kEmail);
};

// The account is signed in while its creation is still writing the owner's documents: the gate
// waits, then finds them, so the new owner reaches the onboarding.
TEST_F(InterleavingTest, WaitsForTheAccountCreationBeforeReadingTheProfile) {
    auto creation = std::make_unique<AccountCreationScope>();
    // Cleared after the fixture's own sign-up, so that the zero counts below speak only of the
    // gate.
    hooks().resetCounts();
    auto gate = makeGate();
    drainEvents();
    EXPECT_TRUE(gate->loading());
    EXPECT_EQ(hooks().callCount("get"), 0);
    EXPECT_EQ(hooks().callCount("query"), 0);

    // A batch makes the three documents appear together. The owner's company has the uid as its
    // id, and so does the owner's member document.
    auto batch = db.batch();
    batch.set(db.doc("users/" + uid), {{"email", kEmail}, {"companyId", uid}, {"role", "owner"},
                                       {"businessOnboardingStatus", "not_started"},
                                       {"name", "Ada Obi"}});
    batch.set(db.doc("companies/" + uid), {{"companyName", ""}, {"ownerId", uid}});
    batch.set(db.doc("companies/" + uid + "/members/" + uid), {{"userId", uid}});
    await(batch.commit());
    drainEvents();
    // The documents being there is not enough: the gate stays loading until the creation is
    // reported as ended.
    EXPECT_TRUE(gate->loading());
    creation.reset();

    ASSERT_TRUE(settled(gate));
    EXPECT_EQ(gate->page(), Page::Onboarding);
    // No transaction means the gate used the documents it found and did not create an owner
    // itself; the name written by the batch is therefore still there.
    EXPECT_EQ(hooks().callCount("transaction.commit"), 0);
    EXPECT_EQ(read("users/" + uid).get("name"), cloud::Value("Ada Obi"));
}

TEST_F(InterleavingTest, IdleWaitsForEveryCreationAndForOnesBegunMeanwhile) {
    auto& tracker = AccountCreationTracker::instance();
    tracker.begin();
    tracker.begin();
    bool idle = false;
    // The flag is passed as a parameter, not captured: a coroutine keeps its parameters in its own
    // frame, while captures would vanish with the temporary lambda at the end of this statement,
    // before the waiter resumes.
    async::startDetached([](bool* done) -> QCoro::Task<void> {
        co_await AccountCreationTracker::instance().idle();
        *done = true;
    }(&idle));
    // Two creations were begun, so one is still running and the waiter must not wake.
    tracker.end();
    drainEvents();
    EXPECT_FALSE(idle);
    // The count goes 2, 1, 0 and back to 1 without the event loop running in between, so a waiter
    // woken by the 0 has to look again before it reports idle.
    tracker.end();
    tracker.begin();  // begun before the waiter resumed
    drainEvents();
    EXPECT_FALSE(idle);
    tracker.end();
    EXPECT_TRUE(waitUntil([&] { return idle; }));
}

// The sign-in screen's acceptance has updated the member but not yet the profile.
TEST_F(InterleavingTest, FindsTheMemberAlreadyActiveAndCompletesTheAcceptance) {
    // The member already carries this uid while the profile is missing and the invitation is still
    // pending; the gate has to supply those last two writes.
    seedInvitation("active", uid);
    auto gate = makeGate();
    ASSERT_TRUE(settled(gate));
    EXPECT_EQ(gate->page(), Page::Success);
    EXPECT_EQ(read("users/" + uid).get("companyId"), cloud::Value("c1"));
    EXPECT_EQ(read("invitations/i1").get("status"), cloud::Value("accepted"));
    // The sign-in screen's remaining writes then change nothing that matters.
    acceptanceAfterMemberUpdate();
    EXPECT_EQ(read("users/" + uid).get("role"), cloud::Value("staff"));
}

// The gate saw no profile; while it looks for invitations the sign-in screen finishes the
// acceptance. The gate must not then make the account the owner of a new company.
TEST_F(InterleavingTest, AProfileWrittenDuringTheCheckIsNotOverwritten) {
    seedInvitation("active", uid);
    acceptanceAfterMemberUpdate();
    // Leaves an active member and an accepted invitation but no profile, so the gate's first read
    // finds none.
    await(db.doc("users/" + uid).remove());
    // Armed before the gate is made, or its query could pass unheld.
    auto held = hooks().deferNext("query", "invitations");
    auto gate = makeGate();
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    // The gate is stopped at its invitation query, past the profile read, so the profile comes
    // back behind its knowledge.
    acceptanceAfterMemberUpdate();
    held.release();
    ASSERT_TRUE(settled(gate));
    EXPECT_EQ(gate->page(), Page::Dashboard);
    // A company created for the account as an owner would have the uid as its id.
    EXPECT_FALSE(exists("companies/" + uid));
    EXPECT_EQ(read("users/" + uid).get("role"), cloud::Value("staff"));
    EXPECT_TRUE(diagnostics.contains("USER PROFILE APPEARED DURING THE CHECK."));
}

TEST_F(InterleavingTest, AGateClosedDuringTheAcceptanceLetsItsWritesFinish) {
    seedInvitation("pending", "");
    auto held = hooks().deferNext("commit", kMemberPath);
    auto gate = makeGate();
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    gate.reset();
    held.release();
    // The member and the profile are checked right after this without another wait, so the gate
    // must not mark the invitation accepted before it has written both.
    ASSERT_TRUE(waitUntil([&] {
        return read("invitations/i1").get("status") == cloud::Value("accepted");
    }));
    EXPECT_EQ(read(kMemberPath).get("status"), cloud::Value("active"));
    EXPECT_EQ(read("users/" + uid).get("companyId"), cloud::Value("c1"));
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(InterleavingTest, AGateClosedDuringTheOwnerCreationLetsItCommit) {
    // No invitation is seeded here, which leads the gate to create an owner.
    auto held = hooks().deferNext("transaction.commit");
    auto gate = makeGate();
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    gate.reset();
    held.release();
    // Waiting for one document is enough, as a transaction makes its writes visible together.
    ASSERT_TRUE(waitUntil([&] { return exists("users/" + uid); }));
    EXPECT_TRUE(exists("companies/" + uid));
    EXPECT_TRUE(exists("companies/" + uid + "/members/" + uid));
}

TEST_F(InterleavingTest, AGateClosedBeforeItsFirstWriteWritesNothing) {
    seedInvitation("pending", "");
    auto held = hooks().deferNext("get", "users/");
    auto gate = makeGate();
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    gate.reset();
    // Cleared once the read is held, so only commits made after the gate was closed are counted.
    hooks().resetCounts();
    held.release();
    // There is no event to wait for when nothing should happen, so a stray write gets a fixed time
    // to show up.
    drainEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_EQ(hooks().callCount("transaction.commit"), 0);
    EXPECT_FALSE(exists("users/" + uid));
}

TEST_F(InterleavingTest, AGateClosedWhileWaitingForACreationShowsNothing) {
    // The tracker is shared by the whole process: without the matching end() below, gates in later
    // tests would keep waiting.
    AccountCreationTracker::instance().begin();
    auto gate = makeGate();
    drainEvents();
    gate.reset();
    AccountCreationTracker::instance().end();
    drainEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
}

}  // namespace
