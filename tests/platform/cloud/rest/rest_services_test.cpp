// Authentication and callable functions of the REST backend against the firebase-tools
// emulators: account creation, sign-in, the state stream, the service's errors mapped to our
// codes, re-authentication, the sign-in kept across a restart (refresh token in the session
// file), and calls that carry the signed-in user's ID token.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cloud/auth.h"
#include "cloud/functions.h"
#include "cloud/rest/auth_errors.h"
#include "cloud/rest/firestore_json.h"
#include "cloud/rest/rest_backend.h"
#include "emulator_support.h"
#include "support/await.h"

namespace {

using cloud::Map;
using cloud::Value;
using testsupport::await;

class RestServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The functions host is only noted here. Without it the fixture still runs, and the tests
        // that call functions look at m_functions themselves.
        m_auth = emulators::host("AUTH");
        m_functions = emulators::host("FUNCTIONS");
        // The skip returns from SetUp before open(), which dereferences m_auth, and gtest then
        // leaves out the test body, so no test runs with a null m_backend.
        if (!m_auth)
            GTEST_SKIP() << emulators::notRunning("AUTH");
        ASSERT_TRUE(m_dir.isValid());
        m_backend = open();
    }

    // A backend as the program makes it at start-up, sharing this test's session file.
    std::shared_ptr<cloud::rest::RestBackend> open() {
        // Each call builds new settings around the same session path, so a backend opened later in
        // a test finds what an earlier one stored there. It needs m_auth to hold a value, which
        // SetUp has made sure of.
        cloud::rest::RestSettings s;
        s.options.projectId = emulators::kProject;
        s.options.apiKey = "test-api-key";
        s.authEmulatorHost = *m_auth;
        // When no functions emulator runs, the setting keeps its default and the account calls
        // still work.
        if (m_functions)
            s.functionsEmulatorHost = *m_functions;
        s.sessionFile = sessionFile();
        return cloud::rest::RestBackend::create(std::move(s));
    }
    QString sessionFile() const { return m_dir.filePath("session.json"); }
    // The handle is made anew from m_backend on each call. After a test replaces m_backend, the
    // next auth() reaches the new backend, while a handle kept from before would not. It must not
    // be called between m_backend.reset() and the next open().
    cloud::Auth auth() { return cloud::Auth(m_backend->services().auth); }

    // An address nobody else uses, so that tests may run side by side.
    static std::string freshEmail() {
        // A counter would start at the same number in each test process and the addresses would
        // clash in the shared project, so the name is drawn from 64 random bits.
        return "u" + std::to_string(QRandomGenerator::global()->generate64()) + "@example.com";
    }
    // Creating an account also signs it in, so afterwards currentUser() is the new user, whoever
    // was signed in before. Tests that make two accounts rely on the order of the calls.
    std::string newAccount(const std::string& password = "secret-1") {
        const std::string email = freshEmail();
        await(auth().createUserWithEmailAndPassword(email, password));
        return email;
    }

    std::optional<std::string> m_auth;
    std::optional<std::string> m_functions;
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is released first and the session directory is removed only
    // after the fixture has let go of its backend.
    std::shared_ptr<cloud::rest::RestBackend> m_backend;
};

// Runs the task to its end and turns its outcome into a text that can be compared with a code.
// Only cloud::Exception is caught; an exception of another type leaves the function and fails the
// test.
std::string errorCodeOf(QCoro::Task<cloud::User> task) {
    try {
        await(std::move(task));
    } catch (const cloud::Exception& e) {
        EXPECT_FALSE(e.message().empty());
        return e.code();
    }
    // A text that is no error code, so an unexpected success shows up in the comparison as a
    // readable mismatch.
    return "(succeeded)";
}

// The same for calls that return nothing, such as re-authentication and the password reset mail.
// The task's type picks the overload.
std::string errorCodeOf(QCoro::Task<void> task) {
    try {
        await(std::move(task));
    } catch (const cloud::Exception& e) {
        EXPECT_FALSE(e.message().empty());
        return e.code();
    }
    return "(succeeded)";
}

TEST_F(RestServicesTest, CreateSignOutSignInAndTheStateStream) {
    std::vector<std::optional<cloud::User>> states;
    // The callback writes to states by reference. The vector is declared first, so reg is
    // destroyed before it.
    auto reg = auth().authStateChanges([&](std::optional<cloud::User> u) { states.push_back(u); });
    // The listener is told the present state even though nothing has changed yet. Waiting for that
    // entry before the account is made fixes the order: states[0] is the signed-out start and
    // creation can only add states[1].
    ASSERT_TRUE(testsupport::waitUntil([&] { return states.size() == 1; }));
    EXPECT_FALSE(states[0].has_value());

    const std::string email = freshEmail();
    auto created = await(auth().createUserWithEmailAndPassword(email, "secret-1"));
    EXPECT_FALSE(created.uid().empty());
    EXPECT_EQ(created.email(), email);
    EXPECT_FALSE(created.emailVerified());
    EXPECT_GT(created.creationTimeMs(), 0);
    EXPECT_GT(created.lastSignInTimeMs(), 0);
    ASSERT_TRUE(auth().currentUser().has_value());
    EXPECT_EQ(auth().currentUser()->uid(), created.uid());

    await(auth().signOut());
    EXPECT_FALSE(auth().currentUser().has_value());
    auto signedIn = await(auth().signInWithEmailAndPassword(email, "secret-1"));
    EXPECT_EQ(signedIn.uid(), created.uid());
    // The creation time belongs to the account, so a later sign-in must report the same value as
    // the call that made it.
    EXPECT_EQ(signedIn.creationTimeMs(), created.creationTimeMs());

    // Four entries are due: signed out at the start, created, signed out, signed in again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return states.size() == 4; }));
    // waitUntil stops as soon as the fourth entry is there. Draining the loop lets a surplus
    // delivery arrive too, so the next check would see a count of five.
    testsupport::drainEvents();
    ASSERT_EQ(states.size(), 4u) << "one delivery per change";
    EXPECT_EQ(states[1]->uid(), created.uid());
    EXPECT_FALSE(states[2].has_value());
    EXPECT_EQ(states[3]->uid(), created.uid());
}

TEST_F(RestServicesTest, TheServicesErrorsReachTheCallerAsOurCodesAndChangeNothing) {
    const std::string taken = newAccount();
    // newAccount left this user signed in. Its uid is the baseline that must still hold after each
    // failing call.
    const auto uid = auth().currentUser()->uid();
    struct Case {
        const char* name;
        // The table stores how to make the call, not a task, so each call starts only when the
        // loop reaches its case and under that case's trace.
        std::function<QCoro::Task<cloud::User>(cloud::Auth&)> run;
        const char* code;
    };
    const Case cases[] = {
        {"an address in use",
         [taken](cloud::Auth& a) { return a.createUserWithEmailAndPassword(taken, "secret-2"); },
         cloud::codes::kEmailAlreadyInUse},
        {"a weak password",
         [](cloud::Auth& a) { return a.createUserWithEmailAndPassword(freshEmail(), "123"); },
         cloud::codes::kWeakPassword},
        {"a malformed address",
         [](cloud::Auth& a) { return a.createUserWithEmailAndPassword("not-an-address", "secret-1"); },
         cloud::codes::kInvalidEmail},
        {"a wrong password",
         [taken](cloud::Auth& a) { return a.signInWithEmailAndPassword(taken, "wrong-one"); },
         cloud::codes::kWrongPassword},
        {"an unknown address",
         [](cloud::Auth& a) { return a.signInWithEmailAndPassword(freshEmail(), "secret-1"); },
         cloud::codes::kUserNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // run takes a non-const reference, to which the temporary from auth() would not bind. The
        // named handle also lives until errorCodeOf has finished the task.
        auto a = auth();
        EXPECT_EQ(errorCodeOf(c.run(a)), c.code);
        ASSERT_TRUE(auth().currentUser().has_value()) << "a failed call signed the user out";
        EXPECT_EQ(auth().currentUser()->uid(), uid);
    }
    // This call yields no user, so it does not fit the type of the table's run member and is
    // checked on its own.
    EXPECT_EQ(errorCodeOf(auth().sendPasswordResetEmail(freshEmail())), cloud::codes::kUserNotFound);
}

TEST_F(RestServicesTest, ReauthenticationChecksTheSignedInUsersOwnCredential) {
    const std::string other = newAccount();
    // Created second, so this is the signed-in account when the checks start; swapping the two
    // lines would turn the expected results around.
    const std::string mine = newAccount();
    const auto uid = auth().currentUser()->uid();
    await(auth().reauthenticateWithCredential(mine, "secret-1"));
    EXPECT_EQ(errorCodeOf(auth().reauthenticateWithCredential(mine, "wrong-one")),
              cloud::codes::kWrongPassword);
    // The password is right for that address, so only the comparison with the signed-in user can
    // refuse it. A backend that merely tried the credential would accept it, or even switch users,
    // which the uid check below would show.
    EXPECT_EQ(errorCodeOf(auth().reauthenticateWithCredential(other, "secret-1")),
              cloud::codes::kUserMismatch);
    ASSERT_TRUE(auth().currentUser().has_value());
    EXPECT_EQ(auth().currentUser()->uid(), uid);
    // With nobody signed in there is no user to compare with, so even the correct credential from
    // the first call is refused.
    await(auth().signOut());
    EXPECT_EQ(errorCodeOf(auth().reauthenticateWithCredential(mine, "secret-1")),
              cloud::codes::kNoCurrentUser);
}

TEST_F(RestServicesTest, ThePasswordResetMailIsSentForTheAccount) {
    const std::string email = newAccount();
    await(auth().sendPasswordResetEmail(email));
    // No mail is read. The emulator lists the codes it has issued, and the request goes around the
    // backend.
    auto r = emulators::request("GET", QStringLiteral("http://%1/emulator/v1/projects/%2/oobCodes")
                                           .arg(QString::fromStdString(*m_auth), emulators::kProject));
    auto codes = cloud::rest::Json::parse(r.body.toStdString());
    // The list covers the whole project and may hold codes made for other tests, so an entry
    // counts only when address and kind both match.
    bool found = false;
    for (const auto& c : codes["oobCodes"])
        found |= c["email"] == email && c["requestType"] == "PASSWORD_RESET";
    EXPECT_TRUE(found) << r.body.toStdString();
}

TEST_F(RestServicesTest, TheSignedInUserSurvivesARestartAndItsTokenStillWorks) {
    const std::string email = newAccount();
    // Taken by value, because the backend it came from is gone when the fields are compared
    // further down.
    const auto before = *auth().currentUser();
    // Dropping the backend stands for the end of the program. What the next one knows about the
    // user has to come from the session file.
    m_backend.reset();

    // The session file is the user's alone and holds no password.
    QFile file(sessionFile());
    ASSERT_TRUE(file.exists());
    // The mask keeps just the two read bits of group and others. A file with mode 0600 gives 0 and
    // passes; with 0644 both bits remain and the check fails.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret-1"));
    file.close();

    m_backend = open();
    // Nothing is awaited between open() and this line: the restored user is there as soon as the
    // backend has been created, before any answer from the service.
    ASSERT_TRUE(auth().currentUser().has_value());
    EXPECT_EQ(auth().currentUser()->uid(), before.uid());
    EXPECT_EQ(auth().currentUser()->email(), email);
    EXPECT_EQ(auth().currentUser()->creationTimeMs(), before.creationTimeMs());

    // The functions emulator is optional, so this part is left out without it and the sign-out
    // checks below still run.
    if (m_functions) {
        // The restarted backend has only the refresh token: the call needs a fresh ID token.
        auto result = await(cloud::Functions(m_backend->services().functions).httpsCallable("echo").call());
        // echo reports the uid it saw for the caller, so an equal value shows that the call
        // carried a token of the restored user.
        EXPECT_EQ(result.asMap().get("uid"), Value(before.uid()));
        EXPECT_EQ(m_backend->requests().count("auth.refresh"), 1);
        // A token still valid is reused, not refreshed again.
        await(cloud::Functions(m_backend->services().functions).httpsCallable("echo").call());
        EXPECT_EQ(m_backend->requests().count("auth.refresh"), 1);
    }
    // Signing out deletes the session file, so the backend opened next has nothing to restore.
    await(auth().signOut());
    EXPECT_FALSE(QFile::exists(sessionFile()));
    m_backend = open();
    EXPECT_FALSE(auth().currentUser().has_value());
}

TEST_F(RestServicesTest, CallableFunctionsGetTheDataAndTheCaller) {
    if (!m_functions)
        GTEST_SKIP() << emulators::notRunning("FUNCTIONS");
    // One handle serves the calls before and after the sign-in. The second call carries the user,
    // so the token is looked up per call and not when the handle is made.
    cloud::Functions functions(m_backend->services().functions);
    // Mixes integer, real, boolean, null, list and nested map, so the comparison below fails if a
    // kind changes on the way to the function or back.
    const Map data{{"n", 7}, {"x", 2.5}, {"list", cloud::Array{"a", true, Value()}},
                   {"nested", Map{{"k", "v"}}}};
    // This has to come before newAccount: only while nobody is signed in can the function see a
    // null uid.
    auto anonymous = await(functions.httpsCallable("echo").call(data));
    EXPECT_EQ(anonymous.asMap().get("data"), Value(data));
    EXPECT_TRUE(anonymous.asMap().get("uid").isNull());

    newAccount();
    auto signedIn = await(functions.httpsCallable("echo").call(data));
    EXPECT_EQ(signedIn.asMap().get("uid"), Value(auth().currentUser()->uid()));

    struct Case {
        const char* name;
        std::string function;
        Map data;
        const char* code;
        // Empty means that the text is not checked, only the code.
        std::string message;
    };
    const Case cases[] = {
        {"an error raised by the function", "fail",
         Map{{"code", "permission-denied"}, {"message", "Only owners may do that"}},
         cloud::codes::kPermissionDenied, "Only owners may do that"},
        {"a function that does not exist", "noSuchFunction", Map{}, cloud::codes::kNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(functions.httpsCallable(c.function).call(c.data));
            // A success is recorded as a failure without leaving the loop, so the next case still
            // runs.
            ADD_FAILURE() << "succeeded";
        } catch (const cloud::Exception& e) {
            EXPECT_EQ(e.code(), c.code) << e.message();
            if (!c.message.empty()) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
    }
}

// The mapping itself, also for answers the emulator never gives (it does not throttle).
TEST(AuthErrorMapping, EveryServiceErrorTheCallersRelyOnHasItsCode) {
    // Two of these answers carry details after the service's code, as in "WEAK_PASSWORD : Password
    // should be at least 6 characters", and must map like the bare code. The last entry is a code
    // the mapping does not know and has to end up as internal-error.
    const std::pair<const char*, const char*> cases[] = {
        {"EMAIL_EXISTS", cloud::codes::kEmailAlreadyInUse},
        {"INVALID_PASSWORD", cloud::codes::kWrongPassword},
        {"EMAIL_NOT_FOUND", cloud::codes::kUserNotFound},
        {"INVALID_LOGIN_CREDENTIALS", cloud::codes::kInvalidCredential},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled",
         cloud::codes::kTooManyRequests},
        {"WEAK_PASSWORD : Password should be at least 6 characters", cloud::codes::kWeakPassword},
        {"INVALID_EMAIL", cloud::codes::kInvalidEmail},
        {"USER_DISABLED", "user-disabled"},
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"SOMETHING_NEW", "internal-error"},
    };
    for (const auto& [service, code] : cases) {
        SCOPED_TRACE(service);
        auto e = cloud::rest::authError(service);
        EXPECT_EQ(e.code(), code);
        EXPECT_FALSE(e.message().empty());
        // An underscore would betray a service code such as EMAIL_EXISTS passed on as the message.
        // internal-error is exempt from this check and needs only a message that is not empty.
        if (e.code() != std::string("internal-error")) {
            EXPECT_EQ(e.message().find('_'), std::string::npos) << "not a readable text: " << e.message();
        }
    }
}

}  // namespace
