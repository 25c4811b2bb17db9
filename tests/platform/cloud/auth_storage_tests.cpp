// Authentication, object storage and callable functions of the embedded backend, driven
// through the client API.

#include <QByteArray>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/auth.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/functions.h"
#include "cloud/storage.h"
#include "support/await.h"

using cloud::embedded::EmbeddedBackend;
using cloud::embedded::EmbeddedOptions;
using cloud::embedded::PasswordHashCost;
using testsupport::await;
namespace codes = cloud::codes;

namespace {

// Where the fixture's clock starts. It moves only when a test changes m_nowMs, so times can be
// compared exactly.
constexpr int64_t kStartMs = 1'700'000'000'000;

// The failure of `task`, or nothing when it succeeded.
template <typename T>
std::optional<cloud::Exception> failureOf(QCoro::Task<T> task) {
    // Only cloud::Exception counts as a failure of the call; anything else passes through and
    // fails the test. A successful result is thrown away.
    try {
        await(std::move(task));
    } catch (const cloud::Exception& e) {
        return e;
    }
    return std::nullopt;
}

// One column of the first row of `sql` (with one text parameter), read straight from the file.
std::optional<std::string> rawText(const QString& file, const char* sql, const std::string& param) {
    // A file that does not open, a statement that does not compile, no matching row and a NULL
    // column all end as nullopt, so callers cannot tell them apart.
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // Opened read-only on a connection of its own, next to the backend's: a wrong path fails
    // instead of creating an empty database.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, param.c_str(), -1, SQLITE_TRANSIENT);
            // The text belongs to the statement and has to be copied into the string before
            // sqlite3_finalize releases it.
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths; closing
    // null does nothing.
    sqlite3_close(db);
    return out;
}

// Gives each test a fresh backend and the three clients on top of it. Subclasses override SetUp to
// call open() with other options, and open() may be called again within a test to replace the
// backend.
class EmbeddedFixture : public ::testing::Test {
protected:
    void SetUp() override { open(options()); }

    EmbeddedOptions options(std::string path = ":memory:") {
        EmbeddedOptions o;
        o.databasePath = std::move(path);
        o.passwordHashCost = PasswordHashCost::Minimal;
        // The backend's clock counts microseconds while the tests count milliseconds. It reads
        // m_nowMs at each call, so raising that field moves time for a backend that is already
        // open.
        o.clock = [this] { return m_nowMs * 1000; };
        return o;
    }
    void open(EmbeddedOptions o) {
        // The old backend lets go of its database before the new one opens it, which matters when
        // both use the same file. On the first call there is nothing to release.
        close();
        m_backend = EmbeddedBackend::open(std::move(o));
        auto services = m_backend->services();
        m_auth = std::make_unique<cloud::Auth>(services.auth);
        m_storage = std::make_unique<cloud::Storage>(services.storage);
        m_functions = std::make_unique<cloud::Functions>(services.functions);
    }
    // The clients go before the backend whose services they were built on.
    void close() {
        m_auth.reset();
        m_storage.reset();
        m_functions.reset();
        m_backend.reset();
    }

    cloud::Auth& auth() { return *m_auth; }
    cloud::Storage& storage() { return *m_storage; }
    cloud::Functions& functions() { return *m_functions; }
    EmbeddedBackend& backend() { return *m_backend; }

    cloud::User create(const std::string& email, const std::string& password) {
        return await(auth().createUserWithEmailAndPassword(email, password));
    }
    cloud::User signIn(const std::string& email, const std::string& password) {
        return await(auth().signInWithEmailAndPassword(email, password));
    }
    // Empty when signed out, so comparing it with a uid also fails if nobody is signed in.
    std::optional<std::string> currentUid() {
        auto user = auth().currentUser();
        return user ? std::optional(user->uid()) : std::nullopt;
    }

    int64_t m_nowMs = kStartMs;
    std::shared_ptr<EmbeddedBackend> m_backend;
    std::unique_ptr<cloud::Auth> m_auth;
    std::unique_ptr<cloud::Storage> m_storage;
    std::unique_ptr<cloud::Functions> m_functions;
};

using AuthTest = EmbeddedFixture;

TEST_F(AuthTest, CreatedAccountIsSignedInAndSignInRefreshesOnlyTheSignInTime) {
    // The blanks and capitals must be gone from the stored address; the sign-in below uses yet
    // another spelling to reach the same account.
    const auto created = create("  New.User@Example.COM ", "secret1");
    EXPECT_FALSE(created.uid().empty());
    EXPECT_EQ(created.email(), "new.user@example.com");
    EXPECT_EQ(created.displayName(), std::nullopt);
    EXPECT_FALSE(created.emailVerified());
    EXPECT_EQ(created.creationTimeMs(), kStartMs);
    EXPECT_EQ(created.lastSignInTimeMs(), kStartMs);
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->uid(), created.uid());

    await(auth().signOut());
    // Time moves between creation and sign-in; with a still clock the two timestamps would be
    // equal and the test could not tell which one was refreshed.
    m_nowMs += 90'000;
    const auto user = signIn("NEW.user@example.com", "secret1");
    EXPECT_EQ(user.uid(), created.uid());
    EXPECT_EQ(user.email(), "new.user@example.com");
    EXPECT_EQ(user.creationTimeMs(), kStartMs);
    EXPECT_EQ(user.lastSignInTimeMs(), kStartMs + 90'000);
    ASSERT_TRUE(auth().currentUser());
    // Read again from the client, so the new time is in the current user and not just in the
    // returned object.
    EXPECT_EQ(auth().currentUser()->lastSignInTimeMs(), kStartMs + 90'000);

    // Another account gets another uid.
    EXPECT_NE(create("second@example.com", "secret2").uid(), created.uid());
}

TEST_F(AuthTest, BadInputFailsWithItsCodeAndChangesNothing) {
    const auto taken = create("taken@example.com", "correct-horse");
    // Signed out from here on, so a failing call that signs somebody in is caught by the check at
    // the end of each round.
    await(auth().signOut());

    enum class Op { Create, SignIn, Reset };
    struct Case {
        const char* what;
        Op op;
        std::string email;
        std::string password;
        const char* code;
    };
    // Sign-in with an empty password is reported as an invalid credential, not as a wrong
    // password. The five accented letters take ten bytes in UTF-8, so the minimum length holds
    // only if characters are counted, and "Correct-horse" differs from the real password just in
    // its first letter.
    const std::vector<Case> cases = {
        {"empty address", Op::Create, "", "secret1", codes::kInvalidEmail},
        {"blank address", Op::SignIn, "   ", "secret1", codes::kInvalidEmail},
        {"no @", Op::Create, "taken.example.com", "secret1", codes::kInvalidEmail},
        {"two @", Op::SignIn, "taken@@example.com", "secret1", codes::kInvalidEmail},
        {"no local part", Op::Create, "@example.com", "secret1", codes::kInvalidEmail},
        {"no domain", Op::Create, "user@", "secret1", codes::kInvalidEmail},
        {"domain without dot", Op::Create, "user@localhost", "secret1", codes::kInvalidEmail},
        {"empty label", Op::Create, "user@example..com", "secret1", codes::kInvalidEmail},
        {"inner space", Op::Create, "us er@example.com", "secret1", codes::kInvalidEmail},
        {"reset, bad address", Op::Reset, "nobody", "", codes::kInvalidEmail},
        {"five characters", Op::Create, "new@example.com", "12345", codes::kWeakPassword},
        {"five multi-byte characters", Op::Create, "new@example.com",
         "\u00e9\u00e9\u00e9\u00e9\u00e9", codes::kWeakPassword},
        {"empty password on create", Op::Create, "new@example.com", "", codes::kWeakPassword},
        {"address in use, other case", Op::Create, " TAKEN@example.com", "another1",
         codes::kEmailAlreadyInUse},
        {"unknown account", Op::SignIn, "nobody@example.com", "secret1", codes::kUserNotFound},
        {"wrong password", Op::SignIn, "taken@example.com", "Correct-horse", codes::kWrongPassword},
        {"empty password", Op::SignIn, "taken@example.com", "", codes::kInvalidCredential},
        {"reset, unknown account", Op::Reset, "nobody@example.com", "", codes::kUserNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<cloud::Exception> error;
        switch (c.op) {
            case Op::Create:
                error = failureOf(auth().createUserWithEmailAndPassword(c.email, c.password));
                break;
            case Op::SignIn:
                error = failureOf(auth().signInWithEmailAndPassword(c.email, c.password));
                break;
            case Op::Reset:
                error = failureOf(auth().sendPasswordResetEmail(c.email));
                break;
        }
        // Stops here on an unexpected success, since the lines below read the error.
        ASSERT_TRUE(error) << "the call succeeded";
        EXPECT_EQ(error->code(), c.code) << error->message();
        EXPECT_FALSE(error->message().empty());
        // Searching for an empty string finds it at position 0, so the check that the password is
        // not repeated in the message makes sense only for a non-empty one.
        if (!c.password.empty()) {
            EXPECT_EQ(error->message().find(c.password), std::string::npos);
        }
        EXPECT_EQ(auth().currentUser(), std::nullopt);
    }
    // Both the address and the password are bad; the address is reported, so it is checked first.
    const auto formatError = failureOf(auth().createUserWithEmailAndPassword("x", "y"));
    ASSERT_TRUE(formatError);
    EXPECT_EQ(formatError->message(), "The email address is badly formatted.");
    // Nothing was created, requested or changed by the failures.
    EXPECT_TRUE(backend().passwordResetOutbox().empty());
    // An unknown address gives an empty uid. The three weak-password cases all used this one.
    EXPECT_EQ(backend().uidForEmail("new@example.com"), "");
    // The old password still works, so the refused creation with "another1" did not overwrite it.
    EXPECT_EQ(signIn("taken@example.com", "correct-horse").uid(), taken.uid());
}

TEST_F(AuthTest, ConcurrentCreationOfOneAddressMakesOneAccount) {
    // Both pass the first check and hash in parallel; either may finish first.
    auto first = auth().createUserWithEmailAndPassword("race@example.com", "secret1");
    // Started before the first task is awaited, and spelled differently, so the two meet only once
    // the address is normalised.
    auto second = auth().createUserWithEmailAndPassword("RACE@example.com", "secret2");
    std::optional<cloud::User> winner;
    std::string winnerPassword;
    int lost = 0;
    // The pairs hold pointers because a task can only be moved, and the elements of a braced list
    // cannot be moved from.
    for (auto& [task, password] : {std::pair{&first, "secret1"}, std::pair{&second, "secret2"}}) {
        try {
            winner = await(std::move(*task));
            winnerPassword = password;
        } catch (const cloud::Exception& e) {
            EXPECT_EQ(e.code(), codes::kEmailAlreadyInUse) << e.message();
            // Which of the two loses is left open; the test asks only that it is exactly one, with
            // the in-use code.
            ++lost;
        }
    }
    ASSERT_TRUE(winner);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(backend().uidForEmail("race@example.com"), winner->uid());
    EXPECT_EQ(currentUid(), winner->uid());
    await(auth().signOut());
    // Signing in with the winner's password shows that the loser's hash was not stored over it.
    EXPECT_EQ(signIn("race@example.com", winnerPassword).uid(), winner->uid());
}

// Runs with small limits, three failures within 60 seconds, so that a test can cross them in a few
// calls by moving the clock.
class ThrottleTest : public EmbeddedFixture {
protected:
    static constexpr int kMax = 3;
    static constexpr int64_t kWindowMs = 60'000;
    // Replaces the base SetUp instead of calling it, because the limits have to be in the options
    // when the backend opens. Creating an account signs it in, hence the sign-out at the end.
    void SetUp() override {
        auto o = options();
        o.maxFailedSignIns = kMax;
        o.throttleWindowMs = kWindowMs;
        open(std::move(o));
        create("target@example.com", "right-password");
        create("bystander@example.com", "right-password");
        await(auth().signOut());
    }
    // Turns success into "ok", so a whole series of attempts can be compared as plain strings.
    std::string signInCode(const std::string& email, const std::string& password) {
        auto e = failureOf(auth().signInWithEmailAndPassword(email, password));
        return e ? e->code() : "ok";
    }
};

TEST_F(ThrottleTest, FailuresWithinTheWindowBlockEvenTheRightPasswordForThatAccountOnly) {
    for (int i = 0; i < kMax; ++i)
        EXPECT_EQ(signInCode("target@example.com", "wrong"), codes::kWrongPassword) << i;
    // The fourth attempt is refused although its password is right: the limit is checked before
    // the password decides.
    EXPECT_EQ(signInCode("target@example.com", "right-password"), codes::kTooManyRequests);
    // Another spelling of the address does not get round the block, so failures are counted per
    // normalised address.
    EXPECT_EQ(signInCode("TARGET@example.com", "wrong"), codes::kTooManyRequests);
    EXPECT_EQ(auth().currentUser(), std::nullopt);
    // Other accounts are not affected.
    EXPECT_EQ(signInCode("bystander@example.com", "right-password"), "ok");

    // 30 seconds after the failures, still inside the window of 60.
    m_nowMs += kWindowMs / 2;
    EXPECT_EQ(signInCode("target@example.com", "right-password"), codes::kTooManyRequests);
    // Now 90 seconds after the three failures, so they no longer count.
    m_nowMs += kWindowMs;
    EXPECT_EQ(signInCode("target@example.com", "right-password"), "ok");
    EXPECT_EQ(auth().currentUser()->email(), "target@example.com");
}

TEST_F(ThrottleTest, ASuccessClearsTheFailures) {
    for (int i = 0; i < kMax - 1; ++i)
        EXPECT_EQ(signInCode("target@example.com", "wrong"), codes::kWrongPassword);
    EXPECT_EQ(signInCode("target@example.com", "right-password"), "ok");
    // If the two earlier failures were still counted, the first wrong attempt here would make
    // three and the second would already be refused with the too-many code. All three have to
    // report a wrong password.
    for (int i = 0; i < kMax; ++i)
        EXPECT_EQ(signInCode("target@example.com", "wrong"), codes::kWrongPassword) << i;
    EXPECT_EQ(signInCode("target@example.com", "wrong"), codes::kTooManyRequests);
}

TEST_F(ThrottleTest, ReauthenticationFailuresCountToo) {
    // Re-authentication needs a signed-in user, and this sign-in succeeds, so the count starts
    // from zero.
    signIn("target@example.com", "right-password");
    for (int i = 0; i < kMax; ++i) {
        auto e = failureOf(auth().reauthenticateWithCredential("target@example.com", "wrong"));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), codes::kWrongPassword);
    }
    // The right password is refused as well, so re-authentication obeys the same limit as sign-in.
    auto e = failureOf(auth().reauthenticateWithCredential("target@example.com", "right-password"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), codes::kTooManyRequests);
    // Still signed in: a failed re-authentication signs nobody out.
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->email(), "target@example.com");
}

TEST_F(AuthTest, ReauthenticateChecksTheSignedInUsersCredential) {
    // Nobody is signed in yet, which is reported before the credential is looked at.
    EXPECT_CLOUD_ERROR(auth().reauthenticateWithCredential("a@example.com", "secret1"),
                       codes::kNoCurrentUser);
    create("other@example.com", "secret-other");
    // Created second, so this account is the current user and "other" is merely an existing one.
    const auto me = create("me@example.com", "secret-me");

    // The first case gives the other account's correct password, so it can fail only because the
    // account is not the signed-in one. An unknown address is reported as not found, not as a
    // mismatch.
    const std::vector<std::tuple<const char*, std::string, std::string, const char*>> cases = {
        {"another account", "other@example.com", "secret-other", codes::kUserMismatch},
        {"unknown account", "ghost@example.com", "secret-me", codes::kUserNotFound},
        {"wrong password", "me@example.com", "secret-other", codes::kWrongPassword},
        {"empty password", "me@example.com", "", codes::kInvalidCredential},
        {"bad address", "me", "secret-me", codes::kInvalidEmail},
    };
    for (const auto& [what, email, password, code] : cases) {
        SCOPED_TRACE(what);
        EXPECT_CLOUD_ERROR(auth().reauthenticateWithCredential(email, password), code);
        EXPECT_EQ(currentUid(), me.uid());
    }
    // With the clock moved, the last check shows that a successful re-authentication also
    // refreshes the sign-in time, as a sign-in does.
    m_nowMs += 5'000;
    await(auth().reauthenticateWithCredential(" ME@example.com", "secret-me"));
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->uid(), me.uid());
    EXPECT_EQ(auth().currentUser()->lastSignInTimeMs(), kStartMs + 5'000);
}

TEST_F(AuthTest, SignOutClearsTheUserAndMayBeRepeated) {
    create("user@example.com", "secret1");
    await(auth().signOut());
    EXPECT_EQ(auth().currentUser(), std::nullopt);
    // A second sign-out with nobody signed in has to succeed; await would throw otherwise.
    await(auth().signOut());
    EXPECT_EQ(auth().currentUser(), std::nullopt);
}

// Records what a state listener hears: the uid, or "" for signed out.
struct StateLog {
    std::vector<std::string> states;
    // The listener keeps a pointer to this log, so the log must outlive the registration. The
    // tests declare the log first, which destroys it last.
    std::function<void(std::optional<cloud::User>)> listener() {
        return [this](std::optional<cloud::User> u) {
            states.push_back(u ? u->uid() : std::string());
        };
    }
    // Returns once at least this many states have arrived; more may follow, so the tests compare
    // the whole list as well.
    bool waitFor(size_t count) {
        return testsupport::waitUntil([&] { return states.size() >= count; });
    }
};

TEST_F(AuthTest, StateStreamDeliversTheCurrentStateThenEveryChange) {
    StateLog log;
    auto registration = auth().authStateChanges(log.listener());
    // The first state comes through the event loop, never from inside the subscribing call, so a
    // caller can store its registration before it hears anything.
    EXPECT_TRUE(log.states.empty()) << "delivered inline";
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.states, std::vector<std::string>{""});

    const auto a = create("a@example.com", "secret1");
    // Created while the first account is signed in: the listener goes straight from one uid to the
    // other, with no "" in between.
    const auto b = create("b@example.com", "secret1");
    await(auth().signOut());
    await(auth().signOut());  // no change, no event
    signIn("a@example.com", "secret1");
    // Five states are expected: signed out, a, b, signed out, a.
    ASSERT_TRUE(log.waitFor(5));
    // Lets anything still queued arrive, so an extra event from the repeated sign-out would show
    // up in the comparison.
    testsupport::drainEvents();
    EXPECT_EQ(log.states, (std::vector<std::string>{"", a.uid(), b.uid(), "", a.uid()}));

    // A listener that joins later hears the state of the moment first.
    StateLog late;
    auto lateRegistration = auth().authStateChanges(late.listener());
    ASSERT_TRUE(late.waitFor(1));
    EXPECT_EQ(late.states, std::vector<std::string>{a.uid()});
}

TEST_F(AuthTest, ARemovedListenerHearsNothingMoreEvenWhatWasAlreadyQueued) {
    // Removed before its first delivery ran.
    StateLog never;
    auth().authStateChanges(never.listener()).remove();

    // Removed by an earlier listener while its own event for the same change waits in the queue.
    std::vector<std::string> victim;
    // Declared ahead of the listener that removes it, because that listener captures it by
    // reference; it gets its value further down.
    cloud::AuthStateRegistration victimRegistration;
    std::vector<std::string> remover;
    // Subscribed first, so its deliveries run first.
    auto removerRegistration = auth().authStateChanges([&](std::optional<cloud::User> u) {
        remover.push_back(u ? u->uid() : std::string());
        // The opening state is signed out, so the removal waits for the sign-in below, when the
        // victim's own event is already queued.
        if (u)
            victimRegistration.remove();
    });
    victimRegistration = auth().authStateChanges(
        [&](std::optional<cloud::User> u) { victim.push_back(u ? u->uid() : std::string()); });
    // Both have heard the opening state before anything changes, so the victim's single entry is
    // accounted for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return remover.size() == 1 && victim.size() == 1; }));
    create("x@example.com", "secret1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return remover.size() == 2; }));
    // One more change after the removal: the remover hears it as its third state, the victim must
    // not.
    await(auth().signOut());
    ASSERT_TRUE(testsupport::waitUntil([&] { return remover.size() == 3; }));
    testsupport::drainEvents();
    EXPECT_EQ(victim, std::vector<std::string>{""});
    EXPECT_TRUE(never.states.empty());
}

TEST_F(AuthTest, PasswordResetIsRecordedInTheOutbox) {
    const auto user = create("Reset.Me@example.com", "secret1");
    await(auth().signOut());
    // Moves the clock so that the time of the request differs from the creation time of the
    // account.
    m_nowMs += 1'234;
    await(auth().sendPasswordResetEmail("  RESET.me@Example.com"));
    const auto outbox = backend().passwordResetOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    // The entry holds the normalised address, whatever spelling the request used.
    EXPECT_EQ(outbox[0].email, "reset.me@example.com");
    EXPECT_EQ(outbox[0].uid, user.uid());
    EXPECT_EQ(outbox[0].requestedAtMs, kStartMs + 1'234);
    // The password is unchanged until the operator acts.
    EXPECT_EQ(signIn("reset.me@example.com", "secret1").uid(), user.uid());
}

// Uses a database file instead of memory, for tests that reopen the backend or read its tables
// directly.
class AuthFileTest : public EmbeddedFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        open(options(file().toStdString()));
    }
    QString file() const { return m_dir.filePath("backend.sqlite3"); }
    // Opens a new backend on the same file. The clock keeps its value, and the clients are new, so
    // listeners have to be registered again.
    void restart() { open(options(file().toStdString())); }
    QTemporaryDir m_dir;
};

TEST_F(AuthFileTest, TheSignedInUserSurvivesARestart) {
    const auto user = create("keeper@example.com", "secret1");
    restart();
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->uid(), user.uid());
    EXPECT_EQ(auth().currentUser()->email(), "keeper@example.com");
    EXPECT_EQ(auth().currentUser()->creationTimeMs(), kStartMs);
    StateLog log;
    auto registration = auth().authStateChanges(log.listener());
    ASSERT_TRUE(log.waitFor(1));
    // The restored user is the very first state: a listener is not told "signed out" while the
    // session is being loaded.
    EXPECT_EQ(log.states, std::vector<std::string>{user.uid()});

    await(auth().signOut());
    restart();
    // The sign-out is stored as well, so a restart does not bring the user back.
    EXPECT_EQ(auth().currentUser(), std::nullopt);
    EXPECT_EQ(signIn("keeper@example.com", "secret1").uid(), user.uid());
}

TEST_F(AuthFileTest, PasswordsAreStoredAsArgon2idHashesAtTheChosenCost) {
    // Minimal: the lowest memory limit (8 KiB); the default: libsodium's interactive 64 MiB.
    const std::vector<std::pair<PasswordHashCost, std::string>> cases = {
        {PasswordHashCost::Minimal, "$argon2id$v=19$m=8,"},
        {PasswordHashCost::Interactive, "$argon2id$v=19$m=65536,"},
    };
    // Both rounds use the same file, where the first account still exists, so each round needs an
    // address of its own.
    int n = 0;
    for (const auto& [cost, prefix] : cases) {
        auto o = options(file().toStdString());
        // options() asks for the minimal cost, so the cost under test has to be set afterwards.
        o.passwordHashCost = cost;
        open(std::move(o));
        const std::string email = "cost" + std::to_string(n++) + "@example.com";
        const auto user = create(email, "plain-secret");
        const auto hash =
            rawText(file(), "SELECT password_hash FROM accounts WHERE uid = ?1", user.uid());
        ASSERT_TRUE(hash);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix without scanning the rest.
        EXPECT_EQ(hash->rfind(prefix, 0), 0u) << *hash;
        EXPECT_EQ(hash->find("plain-secret"), std::string::npos);
        await(auth().signOut());
        EXPECT_EQ(signIn(email, "plain-secret").uid(), user.uid());
    }
}

using OfflineTest = EmbeddedFixture;

TEST_F(OfflineTest, EveryCallFailsUnavailableAndChangesNothing) {
    const auto me = create("me@example.com", "secret1");
    // Account, object and function are set up while still online, so each call below would succeed
    // if the backend were reachable.
    await(storage().ref("a/b.txt").putData("before", "text/plain"));
    int calls = 0;
    backend().registerFunction("f", [&](cloud::Map) -> QCoro::Task<cloud::Value> {
        ++calls;
        co_return cloud::Value(1);
    });

    backend().hooks().setOffline(true);
    // The wrappers drop the different result types so that all calls fit one list, and no call
    // starts before the loop runs it. A coroutine lambda reaches its captures through the lambda
    // object, which therefore has to stay alive until the call has finished; the vector keeps it.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> operations = {
        {"sign in",
         [&]() -> QCoro::Task<void> {
             co_await auth().signInWithEmailAndPassword("me@example.com", "secret1");
         }},
        {"create",
         [&]() -> QCoro::Task<void> {
             co_await auth().createUserWithEmailAndPassword("new@example.com", "secret1");
         }},
        {"reset",
         [&]() -> QCoro::Task<void> { co_await auth().sendPasswordResetEmail("me@example.com"); }},
        {"reauthenticate",
         [&]() -> QCoro::Task<void> {
             co_await auth().reauthenticateWithCredential("me@example.com", "secret1");
         }},
        {"sign out", [&]() -> QCoro::Task<void> { co_await auth().signOut(); }},
        {"put",
         [&]() -> QCoro::Task<void> {
             co_await storage().ref("a/b.txt").putData("after", "text/plain");
         }},
        {"url", [&]() -> QCoro::Task<void> { co_await storage().ref("a/b.txt").getDownloadURL(); }},
        {"get", [&]() -> QCoro::Task<void> { co_await storage().ref("a/b.txt").getData(100); }},
        {"call", [&]() -> QCoro::Task<void> { co_await functions().httpsCallable("f").call(); }},
    };
    for (const auto& [what, call] : operations) {
        SCOPED_TRACE(what);
        EXPECT_CLOUD_ERROR(call(), codes::kUnavailable);
    }
    // Back online first, because the checks below read through the same calls.
    backend().hooks().setOffline(false);

    // The sign-out failed too, so the user is still signed in.
    EXPECT_EQ(currentUid(), me.uid());
    EXPECT_EQ(await(storage().ref("a/b.txt").getData(100)), QByteArray("before"));
    // The call was refused before it reached the handler.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(backend().uidForEmail("new@example.com"), "");
    EXPECT_TRUE(backend().passwordResetOutbox().empty());
}

using StorageTest = EmbeddedFixture;

TEST_F(StorageTest, BytesRoundTripAndAReplacementKeepsTheUrl) {
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one and the round trip would not test them.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    auto ref = storage().ref("companies/c1/products/p 1/photo.png");
    await(ref.putData(bytes, "image/png"));
    EXPECT_EQ(await(ref.getData(1 << 20)), bytes);

    const auto url = await(ref.getDownloadURL());
    EXPECT_NE(url.find('?'), std::string::npos) << url;
    EXPECT_EQ(url.rfind("embedded://embedded/o/", 0), 0u) << url;
    // The slashes of the path appear as %2F and the blank as %20, so the whole path is a single
    // segment of the URL.
    EXPECT_NE(url.find("companies%2Fc1%2Fproducts%2Fp%201%2Fphoto.png"), std::string::npos) << url;
    // Asking again returns the same URL instead of issuing a new one.
    EXPECT_EQ(await(ref.getDownloadURL()), url);

    // Another object has another URL; one at the same path keeps the stored URL working.
    auto other = storage().ref("companies/c1/products/p2/photo.png");
    await(other.putData(bytes, "image/png"));
    EXPECT_NE(await(other.getDownloadURL()), url);
    await(ref.putData("replaced", "text/plain"));
    EXPECT_EQ(await(ref.getData(100)), QByteArray("replaced"));
    // New bytes and a new content type leave the URL as it was, so a link saved in a record
    // survives a replaced picture.
    EXPECT_EQ(await(ref.getDownloadURL()), url);

    await(storage().ref("empty").putData(QByteArray(), "text/plain"));
    // An empty object exists and fits a limit of 0; it is not treated as missing.
    EXPECT_EQ(await(storage().ref("empty").getData(0)), QByteArray());
}

TEST_F(StorageTest, DownloadsAreLimitedToTheMaximumSize) {
    const QByteArray bytes(1000, 'x');
    auto ref = storage().ref("big.bin");
    await(ref.putData(bytes, "application/octet-stream"));
    // The limit is inclusive: 1000 bytes fit a maximum of 1000, and 999 is refused. Zero is a real
    // limit here, not a sign for unlimited.
    const std::vector<std::pair<qint64, bool>> cases = {
        {1000, true}, {1001, true}, {999, false}, {0, false}};
    for (const auto& [max, fits] : cases) {
        SCOPED_TRACE(max);
        auto error = failureOf(ref.getData(max));
        if (fits) {
            EXPECT_FALSE(error) << error->message();
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), codes::kDownloadSizeExceeded);
        // The message has to name both the object's size and the limit asked for.
        EXPECT_NE(error->message().find("1000"), std::string::npos) << error->message();
        EXPECT_NE(error->message().find(std::to_string(max)), std::string::npos)
            << error->message();
    }
    // The refused downloads did not harm the object.
    EXPECT_EQ(await(ref.getData(1000)), bytes);
}

TEST_F(StorageTest, AMissingObjectIsNotFound) {
    await(storage().ref("products/p1").putData("x", "text/plain"));
    // Only the exact path matches: a sibling, the prefix of an existing path, a path below an
    // object and another case all count as missing.
    for (const std::string path : {"products/p2", "products", "products/p1/thumb", "Products/p1"}) {
        SCOPED_TRACE(path);
        EXPECT_CLOUD_ERROR(storage().ref(path).getData(100), codes::kObjectNotFound);
        EXPECT_CLOUD_ERROR(storage().ref(path).getDownloadURL(), codes::kObjectNotFound);
    }
}

TEST_F(AuthFileTest, ObjectsKeepTheirContentType) {
    await(storage().ref("a.png").putData("x", "image/png"));
    // An empty content type is stored as the general binary type.
    await(storage().ref("b").putData("y", ""));
    // Replacing an object replaces its type as well, so the first type must not remain in the row.
    await(storage().ref("a.png").putData("z", "image/jpeg"));
    // Read from the table itself, which is why the file-based fixture is used here.
    EXPECT_EQ(rawText(file(), "SELECT content_type FROM objects WHERE path = ?1", "a.png"),
              "image/jpeg");
    EXPECT_EQ(rawText(file(), "SELECT content_type FROM objects WHERE path = ?1", "b"),
              "application/octet-stream");
}

using FunctionsTest = EmbeddedFixture;

TEST_F(FunctionsTest, AnUnregisteredFunctionIsNotFound) {
    // The message must carry the function's name, so that the caller can see which one was not
    // registered.
    auto error =
        failureOf(functions().httpsCallable("sendInvitationEmail").call({{"to", "a@example.com"}}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), codes::kNotFound);
    EXPECT_NE(error->message().find("sendInvitationEmail"), std::string::npos) << error->message();
}

TEST_F(FunctionsTest, ARegisteredHandlerGetsTheDataAndItsResultOrErrorReachesTheCaller) {
    // The data is taken by value, so it lives in the coroutine itself and does not depend on the
    // caller's map.
    backend().registerFunction("greet", [](cloud::Map data) -> QCoro::Task<cloud::Value> {
        co_return cloud::Value("hello " + data.get("name").asString());
    });
    backend().registerFunction("refuse", [](cloud::Map) -> QCoro::Task<cloud::Value> {
        throw cloud::Exception(codes::kPermissionDenied, "Only owners may do this.");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would be
        // thrown while the handler is being called, not stored in the task and raised when that is
        // awaited.
        co_return cloud::Value();
    });
    EXPECT_EQ(await(functions().httpsCallable("greet").call({{"name", "Ada"}})),
              cloud::Value("hello Ada"));
    auto error = failureOf(functions().httpsCallable("refuse").call());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), codes::kPermissionDenied);
    // The handler's code and text arrive unchanged.
    EXPECT_EQ(error->message(), "Only owners may do this.");
}

}  // namespace

#include <sys/stat.h>

namespace {

// The database holds every account's password hash and the shop's records: a new file is the
// user's own from the moment it exists, whatever the process's umask.
TEST(EmbeddedDatabaseFile, IsCreatedOwnerOnly) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("embedded-backend.sqlite3").toStdString();
    // Under this mask a file requested with mode 0666 would come out as 0644, readable by
    // everyone, so the 0600 expected below has to come from the backend. The mask belongs to the
    // whole process and is put back afterwards.
    const mode_t previous = ::umask(022);
    {
        // The block ends the backend's life before the file is examined.
        EmbeddedOptions o;
        o.passwordHashCost = PasswordHashCost::Minimal;
        o.databasePath = path;
        auto backend = EmbeddedBackend::open(o);
        // The temporary client lives until the end of the full expression, so it is still there
        // while the task is awaited.
        await(cloud::Auth(backend->services().auth)
                  .createUserWithEmailAndPassword("a@example.com", "secret123"));
    }
    ::umask(previous);
    struct stat info {};
    // Stops the test if the file is not there, because the mode would then be meaningless.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file-type bits that st_mode also carries and leaves just the
    // permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
