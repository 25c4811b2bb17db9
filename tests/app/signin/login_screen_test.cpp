// The sign-in screen's input checks, the password reset, and what happens when the page is
// closed while an operation runs (as the authentication gate does as soon as the account is
// signed in).

#include <QPointer>

#include <memory>
#include <optional>

#include "shell_screen_fixture.h"
#include "signin/login_screen.h"

namespace {

using ostrel::LoginScreen;
using shelltest::ShellScreenFixture;

// Drives a LoginScreen through refused input, password resets and operations that outlive their
// page. makeScreen() connects a recorder to the busy flag, so a test can compare the order of its
// changes, and the hooks show whether the backend was reached at all. For the closing tests a
// backend call is held back or a sign-in event is awaited, the page is destroyed in between, and
// the documents are checked once the task has ended. The tasks are kept apart from the screen,
// because they must run to their end without it.
class LoginScreenTest : public ShellScreenFixture {
protected:
    std::unique_ptr<LoginScreen> makeScreen() {
        auto screen = std::make_unique<LoginScreen>(services());
        QObject::connect(screen.get(), &LoginScreen::isLoadingChanged,
                         [this, s = screen.get()] { loadingChanges.push_back(s->isLoading()); });
        return screen;
    }
    std::vector<bool> loadingChanges;
};

struct LoginInputCase {
    const char* name;
    const char* email;
    const char* password;
};

class LoginInputTest : public LoginScreenTest,
                       public ::testing::WithParamInterface<LoginInputCase> {};

TEST_P(LoginInputTest, MissingInputStopsBeforeSigningIn) {
    // The account exists, so the only thing wrong with these sign-ins is the missing input.
    existingAccount("jane@example.com");
    auto screen = makeScreen();
    screen->setEmail(GetParam().email);
    screen->setPassword(GetParam().password);
    hooks().resetCounts();

    testsupport::await(screen->runLogin());

    EXPECT_EQ(*messages, std::vector<std::string>{"Please enter your email and password."});
    // The refusal comes from the screen itself, not from a backend that was asked with blank
    // values.
    EXPECT_EQ(hooks().callCount("auth.signIn"), 0);
    // The busy flag is set before the check and cleared after it.
    EXPECT_EQ(loadingChanges, (std::vector<bool>{true, false}));
}

// Blank input counts as missing, tabs included, because the check looks at the trimmed text.
INSTANTIATE_TEST_SUITE_P(Cases, LoginInputTest,
                         ::testing::Values(LoginInputCase{"noEmail", "", "secret123"},
                                           LoginInputCase{"blankEmail", "   ", "secret123"},
                                           LoginInputCase{"noPassword", "jane@example.com", ""},
                                           LoginInputCase{"blankPassword", "jane@example.com",
                                                          " \t "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RegistrationInputCase {
    const char* name;
    const char* email;
    const char* password;
    const char* confirmation;
    const char* message;
};

class RegistrationInputTest : public LoginScreenTest,
                              public ::testing::WithParamInterface<RegistrationInputCase> {};

// Unlike login, account creation checks its input before it reports being busy, so neither the
// flag nor the creation tracker may move.
TEST_P(RegistrationInputTest, RefusedInputNeverTouchesTheBusyFlag) {
    const auto& c = GetParam();
    auto screen = makeScreen();
    screen->setEmail(c.email);
    screen->setPassword(c.password);
    screen->setConfirmPassword(c.confirmation);
    hooks().resetCounts();

    // The screen was never switched to its registration view; runCreateAccount() works from the
    // fields alone.
    testsupport::await(screen->runCreateAccount());

    EXPECT_EQ(*messages, std::vector<std::string>{c.message});
    EXPECT_EQ(hooks().callCount("auth.createUser"), 0);
    EXPECT_TRUE(loadingChanges.empty());
    EXPECT_FALSE(ostrel::AccountCreationTracker::instance().busy());
}

// One text covers the three fields, whichever of them is missing.
constexpr const char* kMissing = "Please enter your email, password, and confirm password.";
// With no confirmation the two passwords differ as well, yet the missing-input message is
// expected: that check has to come before the comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationInputTest,
    ::testing::Values(RegistrationInputCase{"noEmail", " ", "secret123", "secret123", kMissing},
                      RegistrationInputCase{"noPassword", "a@b.com", "  ", "secret123", kMissing},
                      RegistrationInputCase{"noConfirmation", "a@b.com", "secret123", "", kMissing},
                      RegistrationInputCase{"mismatch", "a@b.com", "secret123", "secret124",
                                            "Passwords do not match."},
                      // Letter case counts in a password.
                      RegistrationInputCase{"caseMismatch", "a@b.com", "Secret123", "secret123",
                                            "Passwords do not match."}),
    [](const auto& info) { return std::string(info.param.name); });

// The blanks sit at the front of one password and at the end of the other, so they match only when
// both are trimmed before they are compared.
TEST_F(LoginScreenTest, PasswordsThatDifferOnlyByBlanksMatch) {
    auto screen = makeScreen();
    screen->setEmail("new@shop.com");
    screen->setPassword("  secret123");
    screen->setConfirmPassword("secret123 ");
    testsupport::await(screen->runCreateAccount());
    EXPECT_TRUE(messages->empty());
    // Full name and phone were left empty, so neither is required for an account.
    EXPECT_TRUE(exists("users/" + backend->uidForEmail("new@shop.com")));
    // The trimmed password is the account's password.
    signOut();
    EXPECT_NO_THROW(
        testsupport::await(auth.signInWithEmailAndPassword("new@shop.com", "secret123")));
}

TEST_F(LoginScreenTest, SwitchingViewsKeepsWhatWasTyped) {
    auto screen = makeScreen();
    EXPECT_FALSE(screen->isRegistering());
    screen->setEmail("jane@example.com");
    // Typed in one view and read back after a round trip through the other: switching must not
    // clear the fields.
    screen->setPassword("pw");
    screen->setIsRegistering(true);
    screen->setIsRegistering(false);
    EXPECT_EQ(screen->email(), "jane@example.com");
    EXPECT_EQ(screen->password(), "pw");
}

// Password reset.

TEST_F(LoginScreenTest, ResetWithoutAnAddressAsksForOne) {
    auto screen = makeScreen();
    screen->setEmail("  ");
    hooks().resetCounts();
    testsupport::await(screen->runResetPassword());
    EXPECT_EQ(*messages, std::vector<std::string>{"Please enter your email address first."});
    // A blank address is stopped in the screen, before a request goes out.
    EXPECT_EQ(hooks().callCount("auth.sendPasswordReset"), 0);
}

// Records the addresses of reset requests on their way to the embedded backend (which itself
// files them in lower case).
class ResetRecordingAuth : public cloud::AuthBackend {
public:
    // Shares ownership of the wrapped backend, so it stays alive as long as this object does.
    explicit ResetRecordingAuth(std::shared_ptr<cloud::AuthBackend> inner)
        : m_inner(std::move(inner)) {}
    std::optional<cloud::UserRecord> currentUser() const override { return m_inner->currentUser(); }
    QCoro::Task<cloud::UserRecord> signInWithEmailAndPassword(std::string e,
                                                              std::string p) override {
        return m_inner->signInWithEmailAndPassword(std::move(e), std::move(p));
    }
    QCoro::Task<cloud::UserRecord> createUserWithEmailAndPassword(std::string e,
                                                                  std::string p) override {
        return m_inner->createUserWithEmailAndPassword(std::move(e), std::move(p));
    }
    QCoro::Task<void> sendPasswordResetEmail(std::string email) override {
        // Copied before the next line moves the string away; the other way round the record could
        // be empty.
        requested.push_back(email);
        return m_inner->sendPasswordResetEmail(std::move(email));
    }
    QCoro::Task<void> reauthenticate(std::string e, std::string p) override {
        return m_inner->reauthenticate(std::move(e), std::move(p));
    }
    QCoro::Task<void> signOut() override { return m_inner->signOut(); }
    // Listeners are registered with the wrapped backend itself, so sign-in events arrive as they
    // would without the recorder.
    std::unique_ptr<cloud::WatchHandle> watchAuthState(
        std::function<void(std::optional<cloud::UserRecord>)> onChange) override {
        return m_inner->watchAuthState(std::move(onChange));
    }
    std::vector<std::string> requested;

private:
    std::shared_ptr<cloud::AuthBackend> m_inner;
};

TEST_F(LoginScreenTest, ResetKeepsTheAddressesLetterCase) {
    existingAccount("jane@example.com");
    auto recording = std::make_shared<ResetRecordingAuth>(backend->services().auth);
    auto s = services();
    // Only the auth service of this copy is replaced; the screen uses the fixture's other services
    // as they are.
    s.auth = cloud::Auth(recording);
    LoginScreen screen(s);
    // Stands in for makeScreen(), which would use the unwrapped services. The value pushed does
    // not matter, since the list must stay empty.
    QObject::connect(&screen, &LoginScreen::isLoadingChanged,
                     [this] { loadingChanges.push_back(true); });
    screen.setEmail("  Jane@Example.com ");
    testsupport::await(screen.runResetPassword());
    EXPECT_EQ(*messages,
              std::vector<std::string>{"Password reset email sent. Please check your inbox."});
    // The blanks are gone but the capitals are kept. The backend's own outbox could not show this,
    // because it holds addresses in lower case.
    EXPECT_EQ(recording->requested, std::vector<std::string>{"Jane@Example.com"});
    // The recorder passes the request on, so exactly one mail is filed as well.
    EXPECT_EQ(backend->passwordResetOutbox().size(), 1u);
    EXPECT_TRUE(loadingChanges.empty());  // no busy state
}

TEST_F(LoginScreenTest, ResetFailureShowsTheErrorsText) {
    // The message is a fixed opening, the code in brackets and then the text. Sign-in failures, in
    // contrast, show the text alone.
    hooks().failNext("auth.sendPasswordReset",
                     cloud::Exception("user-not-found", "There is no user with this address."));
    auto screen = makeScreen();
    screen->setEmail("nobody@example.com");
    testsupport::await(screen->runResetPassword());
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Unable to send password reset email: [user-not-found] There is no "
                             "user with this address."});
}

// Closing the page while an operation runs.

TEST_F(LoginScreenTest, SignInClosedMidwayStillAcceptsTheInvitationQuietly) {
    const std::string uid = existingAccount("jane@example.com");
    invite("inv1", "acme", "m1", "jane@example.com");
    // The invitations are searched after the account is signed in, so holding this query stops the
    // login between the two.
    auto deferred = hooks().deferNext("query", "invitations");
    auto screen = makeScreen();
    screen->setEmail("jane@example.com");
    screen->setPassword("secret123");
    auto task = screen->runLogin();
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    // The login is suspended at this moment. When it goes on it must not touch the screen's
    // members, nor the message display.
    screen.reset();
    deferred.release();

    testsupport::await(std::move(task));
    // The acceptance would normally end with a welcome; with the page gone nobody is left to show
    // it to.
    EXPECT_TRUE(messages->empty());
    EXPECT_EQ(text("companies/acme/members/m1", "status"), "active");
    EXPECT_EQ(text("users/" + uid, "companyId"), "acme");
    EXPECT_EQ(text("invitations/inv1", "status"), "accepted");
}

TEST_F(LoginScreenTest, TheSignInEventArrivesBeforeTheSignInWorkEnds) {
    const std::string uid = existingAccount("jane@example.com");
    invite("inv1", "acme", "m1", "jane@example.com", "staff");
    // Ownership is given up because the listener below deletes the page. The QPointer turns null
    // at that moment, so neither the listener nor the test uses a dead page.
    QPointer<LoginScreen> page(makeScreen().release());

    // What the authentication gate does: close the page when the account is signed in.
    std::optional<bool> busyAtEvent;
    auto registration = auth.authStateChanges([&](std::optional<cloud::User> user) {
        // The first event brings no user, and an event after the deletion finds no page; both are
        // passed over.
        if (!user || !page)
            return;
        // Has to be read before the deletion on the next line.
        busyAtEvent = page->isLoading();
        delete page.data();
    });
    testsupport::drainEvents();  // the first event (signed out)

    page->setEmail("jane@example.com");
    page->setPassword("secret123");
    // The task is a local of the test, not a part of the page, so it can still be awaited after
    // the page has been deleted.
    auto task = page->runLogin();
    testsupport::await(std::move(task));

    // An empty optional would mean that the event never came, so this checks its arrival as well
    // as the busy flag.
    EXPECT_EQ(busyAtEvent, std::optional<bool>(true));
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(messages->empty());
    EXPECT_EQ(text("users/" + uid, "role"), "staff");
    EXPECT_EQ(text("invitations/inv1", "status"), "accepted");
}

TEST_F(LoginScreenTest, AccountCreationClosedMidwayStillWritesTheOwnersDocuments) {
    // Holds back the batch that writes the owner's documents. By then the account exists, but its
    // profile does not.
    auto deferred = hooks().deferNext("commit");
    auto screen = makeScreen();
    screen->setEmail("owner@shop.com");
    screen->setPassword("secret123");
    screen->setConfirmPassword("secret123");
    auto task = screen->runCreateAccount();
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    screen.reset();
    // The tracker follows the work and not the page: it stays busy after the screen is gone, until
    // the documents are written.
    EXPECT_TRUE(ostrel::AccountCreationTracker::instance().busy());
    deferred.release();

    testsupport::await(std::move(task));
    const std::string uid = backend->uidForEmail("owner@shop.com");
    EXPECT_TRUE(messages->empty());
    EXPECT_TRUE(exists("users/" + uid));
    EXPECT_TRUE(exists("companies/" + uid));
    EXPECT_TRUE(exists("companies/" + uid + "/members/" + uid));
    EXPECT_FALSE(ostrel::AccountCreationTracker::instance().busy());
}

// The gates wait for an account creation before they read the profile: when they look, the
// new owner's profile is there.
TEST_F(LoginScreenTest, AGateThatWaitsForTheCreationFindsTheNewOwnersProfile) {
    auto screen = makeScreen();
    screen->setEmail("owner@shop.com");
    screen->setPassword("secret123");
    screen->setConfirmPassword("secret123");

    std::optional<bool> creationInProgressAtEvent;
    std::optional<std::string> roleSeenByGate;
    // The uid is passed by value because the coroutine goes on after the listener has returned.
    // What it captures by reference lives in this test, which therefore has to wait for it to
    // finish.
    auto gate = [&](std::string uid) -> QCoro::Task<void> {
        // Without this wait the profile could be read before the batch has written it, and the new
        // owner would seem to have no role.
        co_await ostrel::AccountCreationTracker::instance().idle();
        auto ref = db.doc("users/" + uid);
        auto profile = co_await ref.get();
        roleSeenByGate = ostrel::docs::text(profile.data(), "role");
    };
    auto registration = auth.authStateChanges([&](std::optional<cloud::User> user) {
        if (!user)
            return;
        // Noted before the gate starts, to prove that the event really arrives in the middle of
        // the creation and that the gate has something to wait for.
        creationInProgressAtEvent = ostrel::AccountCreationTracker::instance().busy();
        // The listener is an ordinary function and cannot await, so the gate runs on its own and
        // reports through roleSeenByGate.
        async::startDetached(gate(user->uid()));
    });
    // Lets the first, signed-out event pass before the creation starts.
    testsupport::drainEvents();

    testsupport::await(screen->runCreateAccount());
    // The end of the creation does not mean that the detached gate is done. It is waited for here,
    // which also makes the dereference below valid.
    ASSERT_TRUE(testsupport::waitUntil([&] { return roleSeenByGate.has_value(); }));
    EXPECT_EQ(creationInProgressAtEvent, std::optional<bool>(true));
    EXPECT_EQ(*roleSeenByGate, "owner");
}

}  // namespace
