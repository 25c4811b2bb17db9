// The gate chain as the root shows it: which page stands for each sign-in state and gate
// outcome, and the actions of the recovery and error pages.
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

#include "gate_fixture.h"
#include "gate_view_host.h"
#include "gates/account_deletion_gate.h"
#include "gates/auth_gate.h"
#include "gates/invitation_gate.h"
#include "services/account_creation_tracker.h"

using ostrel::AccountCreationScope;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

// Runs the whole chain in a real window and follows it by the object names of visible items. A
// test prepares documents, calls show(), then waits with showing() or acts with click(). A QML
// warning during any of this fails the test in TearDown().
class GateViewsTest : public gatetest::GateFixture {
protected:
    // Before the first engine of the program loads the controls.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Connected before show() builds the chain, so warnings from loading it are collected as well.
    void SetUp() override {
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
    }
    // The chain is destroyed and the remaining events are run before the warnings are judged, so
    // those raised while it is taken down count too.
    void TearDown() override {
        host.reset();
        drainEvents();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Called by the test itself and not by SetUp(), so that a test can first sign in and seed the
    // documents the chain will read.
    void show() {
        QString errors;
        host = gatetest::createChain(engine, gatetest::chainQml(&stubs, 800, 600), &errors);
        ASSERT_NE(host, nullptr) << errors.toStdString();
        host->setParentItem(window.contentItem());
        window.resize(800, 600);
        window.show();
    }
    // The visible item named `name` in the window's item tree (dialogs included), or null.
    QQuickItem* shown(const char* name) const {
        // Climbs to the topmost item, because content shown beside contentItem would be missed by
        // a search starting there.
        QQuickItem* root = window.contentItem();
        while (root->parentItem())
            root = root->parentItem();
        return find(root, QString::fromUtf8(name));
    }
    // Depth first, returning the first match. An invisible item ends the search of its branch, so
    // null means "not on show", not "does not exist".
    static QQuickItem* find(QQuickItem* item, const QString& name) {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (auto* found = find(child, name))
                return found;
        return nullptr;
    }

    // The gates decide asynchronously, so a page is waited for. A bare shown() is for what must
    // hold at this very moment.
    bool showing(const char* name) {
        return waitUntil([&] { return shown(name) != nullptr; });
    }
    // Waits for the item, then invokes its "clicked" by name. No pointer event is sent, so
    // position and size play no part.
    void click(const char* name) {
        QQuickItem* button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = shown(name)) != nullptr; })) << name;
        QMetaObject::invokeMethod(button, "clicked");
    }
    // Counts the lines that equal this text exactly; the tests take it as the number of invitation
    // checks started.
    int checks() const {
        return static_cast<int>(diagnostics.lines().count("INVITATION GATE CHECK"));
    }

    gatetest::StubScreens stubs;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;
    QStringList warnings;
};

// What the sign-in screen's account creation does: the account is signed in (and the chain
// shown) before the owner's documents are written.
QCoro::Task<void> createOwnerAccount(cloud::Auth auth, cloud::Firestore db, bool* finished) {
    // Lives in the coroutine's frame until the body ends, so the creation counts as running across
    // both co_awaits, including the time between sign-in and commit.
    AccountCreationScope creation;
    auto user = co_await auth.createUserWithEmailAndPassword("new@example.com", "secret123");
    const std::string uid = user.uid();
    // All three documents go into one commit, so holding back the commit that touches "users/"
    // holds back the company and its member too.
    auto batch = db.batch();
    batch.set(db.doc("users/" + uid), {{"email", "new@example.com"}, {"companyId", uid},
                                       {"role", "owner"},
                                       {"businessOnboardingStatus", "not_started"}});
    batch.set(db.doc("companies/" + uid), {{"companyName", ""}, {"ownerId", uid}});
    batch.set(db.doc("companies/" + uid + "/members/" + uid), {{"userId", uid}});
    co_await batch.commit();
    *finished = true;
}

TEST_F(GateViewsTest, AnAccountCreatedHereReachesTheOnboardingThenTheDashboard) {
    show();
    EXPECT_NE(shown("authWaitingPage"), nullptr);  // before the first sign-in event
    ASSERT_TRUE(showing("loginStub"));

    // Set up before the coroutine starts, so that its commit is sure to be caught. The account is
    // then signed in but has no documents for as long as the commit is held.
    auto held = hooks().deferNext("commit", "users/");
    bool finished = false;
    async::startDetached(createOwnerAccount(auth, db, &finished));
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    ASSERT_TRUE(waitUntil([&] { return shown("loginStub") == nullptr; }));
    // Counting restarts once the chain has left the sign-in screen, and draining the events gives
    // a premature read the chance to happen.
    hooks().resetCounts();
    drainEvents();
    auto* deletionGate = qobject_cast<ostrel::AccountDeletionGate*>(
        shown("accountDeletionGateView")->property("gate").value<QObject*>());
    ASSERT_NE(deletionGate, nullptr);
    EXPECT_TRUE(deletionGate->loading());
    EXPECT_EQ(hooks().callCount("get"), 0);  // nobody has read the half-made account

    // Lets the commit through. The creation scope then ends, and only now does the chain read the
    // profile and choose the onboarding.
    held.release();
    ASSERT_TRUE(showing("onboardingStub"));
    EXPECT_TRUE(finished);
    EXPECT_EQ(hooks().callCount("transaction.commit"), 0);  // the gate created nothing itself
    QMetaObject::invokeMethod(shown("onboardingStub"), "completed");
    ASSERT_TRUE(showing("dashboardStub"));
    EXPECT_EQ(shown("onboardingStub"), nullptr);
}

TEST_F(GateViewsTest, ThePendingDeletionIsCancelledFromTheRecoveryPage) {
    const std::string uid = signUp("owner@example.com");
    // There is no deletionScheduledAt in this profile, which is why the page falls back to "Not
    // available" and to a sentence without a remaining time.
    put("users/" + uid, {{"companyId", uid}, {"role", "owner"},
                                 {"businessOnboardingStatus", "completed"},
                                 {"accountStatus", "deletion_pending"}});
    show();
    ASSERT_TRUE(showing("recoveryPage"));
    EXPECT_EQ(shown("scheduledDate")->property("text").toString(),
              "Scheduled deletion date: Not available");
    EXPECT_EQ(shown("remainingTime")->property("text").toString(),
              "Your account is scheduled for deletion.");
    // The deletion gate stands in front of the invitation gate, which must not start while the
    // recovery page is up.
    EXPECT_EQ(checks(), 0);

    click("cancelDeletionButton");
    click("keepDeletionButton");
    // Waits for the dialog to close; otherwise the second round could act on the dialog of the
    // first.
    ASSERT_TRUE(waitUntil([&] { return shown("keepDeletionButton") == nullptr; }));
    EXPECT_TRUE(read("users/" + uid).contains("accountStatus"));

    click("cancelDeletionButton");
    click("confirmCancelButton");
    ASSERT_TRUE(showing("dashboardStub"));
    // Cancelling removes the field from the profile instead of giving it another value.
    EXPECT_FALSE(read("users/" + uid).contains("accountStatus"));
    EXPECT_EQ(messages.messages(),
              QStringList({"Account deletion has been cancelled successfully."}));
    EXPECT_EQ(checks(), 1);
}

TEST_F(GateViewsTest, SignOutFromTheRecoveryPageShowsTheSignInScreen) {
    const std::string uid = signUp("owner@example.com");
    // The status alone brings up the recovery page; neither a company nor a role is needed for it.
    put("users/" + uid, {{"accountStatus", "deletion_pending"}});
    show();
    click("signOutButton");
    ASSERT_TRUE(showing("loginStub"));
    EXPECT_EQ(shown("recoveryPage"), nullptr);
}

TEST_F(GateViewsTest, TheErrorPageLeadsBackToTheSignInScreenAndEachSignInChecksAgain) {
    const std::string uid = signUp("staff@example.com");
    put("users/" + uid,
                {{"companyId", "c1"}, {"role", "staff"}, {"memberId", "gone"}});
    show();
    ASSERT_TRUE(showing("invitationErrorPage"));
    EXPECT_EQ(shown("invitationMessage")->property("text").toString(),
              "Step: Verifying active company membership\n\nYour company membership has been "
              "removed. Please contact the company owner.");
    click("backToLoginButton");
    ASSERT_TRUE(showing("loginStub"));

    // The same account signs in again and must be checked afresh: two checks in all, with the
    // first outcome not reused.
    await(auth.signInWithEmailAndPassword("staff@example.com", "secret123"));
    ASSERT_TRUE(showing("invitationErrorPage"));
    EXPECT_EQ(checks(), 2);
}

TEST_F(GateViewsTest, TheSuccessPageContinuesToTheDashboard) {
    const std::string uid = signUp("staff@example.com");
    // An active member with a pending invitation gives the success page, which waits for its
    // button. A pending member would skip it.
    put("companies/c1/members/m1", {{"userId", uid}, {"email", "staff@example.com"},
                                            {"role", "staff"}, {"status", "active"}});
    put("invitations/i1", {{"companyId", "c1"}, {"memberId", "m1"},
                                   {"email", "staff@example.com"}, {"role", "staff"},
                                   {"status", "pending"}});
    show();
    ASSERT_TRUE(showing("invitationSuccessPage"));
    click("continueButton");
    ASSERT_TRUE(showing("dashboardStub"));
}

}  // namespace
