// What signing in and creating an account end with: the message, and the documents written
// for each profile, member and invitation fixture.

#include <functional>
#include <memory>

#include "shell_screen_fixture.h"
#include "signin/login_screen.h"

namespace {

using ostrel::LoginScreen;
using shelltest::noMemberDocument;

// Runs login and account creation on a LoginScreen against the fixture's backend, then compares
// the messages shown and the documents left behind. A case first prepares accounts, members and
// invitations, then lets the screen work and reads the documents back. The hooks count backend
// operations and can make one fail or wait, so counts are reset after the preparation and failures
// are armed just before the screen acts. Login and creation share the FailureCase table type, but
// each has its own cases and fallback messages.
constexpr const char* kEmail = "jane@example.com";
// Also expected when invitations exist but none of them can be accepted, so the user is not told
// why one was passed over.
constexpr const char* kNoInvitation = "Login successful. No pending company invitation found.";

// Drops the store-made timestamp `field` after checking that it is one.
void expectTimestamp(cloud::Map& doc, const char* field) {
    EXPECT_TRUE(doc.get(field).isTimestamp()) << field << ": " << doc.get(field).debugString();
    // With the unpredictable time gone the caller can compare the whole map, which also catches
    // fields that should not be there.
    doc.erase(field);
}

// The setup functions in the case tables are not members of the fixture, so invite, put and uid
// have to be public for them.
class LoginOutcomeFixture : public shelltest::ShellScreenFixture {
public:
    using ShellScreenFixture::invite;
    using ShellScreenFixture::put;
    // Filled in by the parameterised tests before the setup runs; empty until then.
    std::string uid;

protected:
    // Signs in with the address typed loosely, as a user would.
    void signInOnScreen() {
        auto screen = std::make_unique<LoginScreen>(services());
        // The blanks around address and password must be dropped for the sign-in to succeed, and
        // the documents are later compared with the lower-case address.
        screen->setEmail("  Jane@Example.COM ");
        screen->setPassword(" secret123 ");
        // Once the task has ended the writes are done too, so callers read the documents without
        // further waiting.
        testsupport::await(screen->runLogin());
        EXPECT_FALSE(screen->isLoading());
    }

    void expectStillPending(const std::string& invitationId) {
        EXPECT_EQ(text("invitations/" + invitationId, "status"), "pending") << invitationId;
    }
};

// accepted, memberPath and role are set together or left null together. A null accepted sends the
// test down the branch that expects no writes, where the other two are not looked at.
struct LoginCase {
    const char* name;
    // Runs after the account has been created, so a case can use the fixture's uid in paths and
    // documents.
    std::function<void(LoginOutcomeFixture&)> setup;
    const char* message;
    // The invitation accepted, with its member document and role; null: none.
    const char* accepted = nullptr;
    const char* memberPath = nullptr;
    const char* role = nullptr;
    const char* memberName = "Jane Doe";
};

class LoginOutcomeTest : public LoginOutcomeFixture,
                         public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginOutcomeTest, MessageAndDocuments) {
    const LoginCase& c = GetParam();
    // Has to come before the setup, since some cases write the uid into a profile path or a member
    // document.
    uid = existingAccount(kEmail);
    c.setup(*this);
    std::vector<std::string> invitationIds;
    // The ids are taken down before signing in, so that every invitation the case made is checked
    // afterwards, including those the sign-in should pass over.
    const auto invitations = testsupport::await(db.collection("invitations").get());
    for (const auto& doc : invitations.docs())
        invitationIds.push_back(doc.id());
    // Whatever the preparation cost must not be counted; the commit counts below belong to the
    // sign-in alone.
    hooks().resetCounts();

    signInOnScreen();

    // Comparing the whole list also proves that no second message followed the first.
    EXPECT_EQ(*messages, std::vector<std::string>{c.message});
    for (const auto& id : invitationIds) {
        // The null check comes first because comparing a std::string with a null pointer is
        // undefined.
        if (!c.accepted || id != c.accepted)
            expectStillPending(id);
    }
    if (!c.accepted) {
        EXPECT_EQ(hooks().callCount("commit"), 0) << "nothing is written";
        return;
    }
    // Each case that expects an acceptance invites to this company.
    const std::string companyId = "acme";
    // The last path segment is the member's id: from companies/acme/members/m1 this takes m1.
    const std::string memberId =
        std::string(c.memberPath).substr(std::string(c.memberPath).rfind('/') + 1);

    cloud::Map member = read(c.memberPath);
    expectTimestamp(member, "acceptedAt");
    // Dropped without a look at its value, so the comparison says nothing about this field.
    member.erase("createdAt");
    // The branch name is expected without blanks, although the invited member starts out with
    // blanks around it: accepting by login tidies the member document, while account creation
    // leaves that field alone.
    EXPECT_EQ(member, (cloud::Map{{"userId", uid},
                                  {"name", c.memberName},
                                  {"email", kEmail},
                                  {"role", c.role},
                                  {"status", "active"},
                                  {"branchId", "b1"},
                                  {"branchName", "Ikeja"},
                                  {"invitedBy", "owner1"}}));
    // The whole profile is compared: a profile written by login carries no timestamp, name or
    // phone, unlike one written by account creation.
    EXPECT_EQ(read("users/" + uid), (cloud::Map{{"email", kEmail},
                                                {"companyId", companyId},
                                                {"memberId", memberId},
                                                {"role", c.role},
                                                {"branchId", "b1"},
                                                {"branchName", "Ikeja"}}));
    // Only the fields the acceptance sets are looked at; the rest of the invitation is not
    // compared.
    cloud::Map invitation = read(std::string("invitations/") + c.accepted);
    expectTimestamp(invitation, "acceptedAt");
    EXPECT_EQ(ostrel::docs::text(invitation, "status"), "accepted");
    EXPECT_EQ(ostrel::docs::text(invitation, "userId"), uid);
    // Member, then profile, then invitation: one write each.
    EXPECT_EQ(hooks().callCount("commit"), 3);
}

// The message carries the role in capitals, while the documents hold it in lower case.
const char* kWelcomeManager = "Welcome! You are now an active MANAGER of this company.";

// In the invite calls the argument after the address is the role, manager when left out. The one
// after it alters the member document, and the last one alters the invitation. A case that ends
// with its message expects no acceptance and no commit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginOutcomeTest,
    ::testing::Values(
        LoginCase{"noInvitation", [](LoginOutcomeFixture&) {}, kNoInvitation},
        LoginCase{"validInvitation",
                  [](LoginOutcomeFixture& f) { f.invite("inv1", "acme", "m1", kEmail); },
                  kWelcomeManager, "inv1", "companies/acme/members/m1", "manager"},
        // An account whose profile names a company never joins another by signing in.
        LoginCase{"profileNamesACompany",
                  [](LoginOutcomeFixture& f) {
                      // The profile belongs to another company, so the valid invitation below must
                      // stay pending. The message then does not mention invitations at all.
                      f.put("users/" + f.uid,
                            cloud::Map{
                                {"companyId", "other"}, {"role", "staff"}, {"memberId", "x1"}});
                      f.invite("inv1", "acme", "m1", kEmail);
                  },
                  "Login successful."},
        // An outdated invitation does not hide a valid one.
        LoginCase{"staleThenValid",
                  [](LoginOutcomeFixture& f) {
                      // The ids sort the outdated invitation first, so a search in id order meets
                      // it before the valid one and has to go on.
                      f.invite("a-stale", "acme", "gone", kEmail, "manager", noMemberDocument());
                      f.invite("b-valid", "acme", "m2", kEmail);
                  },
                  kWelcomeManager, "b-valid", "companies/acme/members/m2", "manager"},
        LoginCase{
            "onlyInvalidInvitations",
            [](LoginOutcomeFixture& f) {
                // Each of these six is spoiled in one way only: the member has another address, is
                // active for another account, the company id is blank, the member's role is not
                // the invitation's, the member was removed, or there is no member document. A
                // check that is dropped lets one of them through, and the message and commit count
                // change.
                f.invite("i1", "acme", "m1", kEmail, "manager",
                         cloud::Map{{"email", "someone@else.com"}});
                f.invite("i2", "acme", "m2", kEmail, "manager",
                         cloud::Map{{"status", "active"}, {"userId", "another"}});
                f.invite("i3", "acme", "m3", kEmail, "manager", {}, cloud::Map{{"companyId", " "}});
                f.invite("i4", "acme", "m4", kEmail, "manager", cloud::Map{{"role", " Staff"}});
                f.invite("i5", "acme", "m5", kEmail, "manager", cloud::Map{{"status", "removed"}});
                f.invite("i6", "acme", "m6", kEmail, "manager", noMemberDocument());
            },
            kNoInvitation},
        // Ids written by another account must be single path segments.
        LoginCase{
            "unsafeIdsPassedOver",
            [](LoginOutcomeFixture& f) {
                // Put into a member path, this id would give
                // companies/acme/members/m1/x/members/m1, a document quite different from the one
                // the invitation should name.
                f.invite("i1", "acme", "m1", kEmail, "manager", {},
                         cloud::Map{{"companyId", "acme/members/m1/x"}});
                // Has no slash, so a check for slashes alone would let it pass; it must be refused
                // as well.
                f.invite("i2", "acme", "m2", kEmail, "manager", {}, cloud::Map{{"memberId", ".."}});
                f.invite("i3", "acme", "m3", kEmail);
            },
            kWelcomeManager, "i3", "companies/acme/members/m3", "manager"},
        // A member already active for this account (an acceptance cut short) is left to the
        // invitation gate, which completes it.
        LoginCase{"memberAlreadyActiveForThisAccount",
                  [](LoginOutcomeFixture& f) {
                      // Like the second invalid invitation above, except that the member is active
                      // for this very account. Signing in still writes nothing and reports that no
                      // invitation was found.
                      f.invite("inv1", "acme", "m1", kEmail, "manager",
                               cloud::Map{{"status", "active"}, {"userId", f.uid}});
                  },
                  kNoInvitation},
        LoginCase{
            "invitationWithoutRoleIsStaff",
            [](LoginOutcomeFixture& f) {
                // The invitation's role is null, and the member is accepted as staff, in the
                // documents as well as in the message.
                f.invite("inv1", "acme", "m1", kEmail, "staff", {}, cloud::Map{{"role", nullptr}});
            },
            "Welcome! You are now an active STAFF of this company.", "inv1",
            "companies/acme/members/m1", "staff"},
        LoginCase{
            "invitationWithoutNameUsesTheLocalPart",
            [](LoginOutcomeFixture& f) {
                f.invite("inv1", "acme", "m1", kEmail, "admin", {}, cloud::Map{{"name", "  "}});
            },
            "Welcome! You are now an active ADMIN of this company.", "inv1",
            "companies/acme/members/m1", "admin", "jane"}),
    [](const auto& info) { return std::string(info.param.name); });

// operation and pathPrefix pick the backend call that fails, code and text make up its exception,
// and message is what the user must see. With an empty text the message is the screen's own
// fallback.
struct FailureCase {
    const char* name;
    const char* operation;
    const char* pathPrefix;
    const char* code;
    const char* text;
    const char* message;
};

class LoginFailureTest : public LoginOutcomeFixture,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, ShowsTheFailure) {
    const FailureCase& c = GetParam();
    uid = existingAccount(kEmail);
    invite("inv1", "acme", "m1", kEmail);
    // Armed after the account and the invitation are in place, so that it is the screen's call
    // that fails and not the preparation.
    hooks().failNext(c.operation, cloud::Exception(c.code, c.text), 1, c.pathPrefix);
    signInOnScreen();
    EXPECT_EQ(*messages, std::vector<std::string>{c.message});
    // Holds for failures before and after the account is signed in: none of them may use up the
    // invitation.
    expectStillPending("inv1");
}

// The exception's text is shown without its code. When it is empty the fallback depends on the
// stage reached: one for the sign-in itself, another for the work on the invitation that follows
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFailureTest,
    ::testing::Values(FailureCase{"authError", "auth.signIn", "", "wrong-password",
                                  "The password is invalid.", "The password is invalid."},
                      FailureCase{"authErrorWithoutText", "auth.signIn", "", "internal", "",
                                  "Login failed."},
                      FailureCase{"storeError", "query", "invitations", "unavailable",
                                  "The service is currently unavailable.",
                                  "The service is currently unavailable."},
                      FailureCase{"storeErrorWithoutText", "get", "companies/", "internal", "",
                                  "Could not process company invitation."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginOutcomeFixture, AnUnknownAccountShowsTheBackendsMessage) {
    std::string expected;
    try {
        // The expected wording is taken from the backend by making the same failing call directly,
        // so the test does not fix the text.
        testsupport::await(auth.signInWithEmailAndPassword(kEmail, "secret123"));
    } catch (const cloud::Exception& e) {
        expected = e.message();
    }
    // Stays empty if the direct call succeeded or failed without a text; the comparison below
    // would then prove nothing.
    ASSERT_FALSE(expected.empty());
    signInOnScreen();
    EXPECT_EQ(*messages, std::vector<std::string>{expected});
    EXPECT_FALSE(auth.currentUser().has_value());
}

// Account creation.

class CreationTest : public LoginOutcomeFixture {
protected:
    // The form is filled in with stray blanks and capitals but nothing is started, so a test can
    // keep the screen and run the creation step by step.
    std::unique_ptr<LoginScreen> registrationScreen(const char* email = " Owner@Shop.com ") {
        auto screen = std::make_unique<LoginScreen>(services());
        screen->setIsRegistering(true);
        screen->setFullName("  Ada Obi ");
        screen->setPhone(" 0803 555 0101 ");
        screen->setEmail(email);
        screen->setPassword("secret123");
        screen->setConfirmPassword("secret123");
        return screen;
    }
    // For tests that need only the result: the screen is gone when this returns, and the documents
    // are ready to be read.
    void create(const char* email = " Owner@Shop.com ") {
        auto screen = registrationScreen(email);
        testsupport::await(screen->runCreateAccount());
        EXPECT_FALSE(screen->isLoading());
    }
};

TEST_F(CreationTest, ANewOwnerGetsProfileCompanyAndMemberInOneBatch) {
    hooks().resetCounts();
    create();
    // An empty uid means that no account has this address. The paths below are built from it,
    // hence the assertion.
    const std::string owner = backend->uidForEmail("owner@shop.com");
    ASSERT_FALSE(owner.empty());
    // Success is silent for a new owner, whereas an invited person is welcomed with a message.
    EXPECT_TRUE(messages->empty());
    // Profile, company and member go out together, so a failure cannot leave one without the
    // others.
    EXPECT_EQ(hooks().callCount("commit"), 1);

    cloud::Map profile = read("users/" + owner);
    expectTimestamp(profile, "createdAt");
    // The new company's id is the owner's uid, and name and phone are stored without the blanks
    // they were typed with.
    EXPECT_EQ(profile, (cloud::Map{{"email", "owner@shop.com"},
                                   {"companyId", owner},
                                   {"role", "owner"},
                                   {"businessOnboardingStatus", "not_started"},
                                   {"name", "Ada Obi"},
                                   {"phone", "0803 555 0101"}}));
    // The company starts without a name; the form does not ask for one.
    cloud::Map company = read("companies/" + owner);
    expectTimestamp(company, "createdAt");
    EXPECT_EQ(
        company,
        (cloud::Map{{"companyName", ""}, {"ownerId", owner}, {"ownerEmail", "owner@shop.com"}}));
    cloud::Map member = read("companies/" + owner + "/members/" + owner);
    expectTimestamp(member, "createdAt");
    // The full name typed in the form goes into the profile only; the member document has owner as
    // its name.
    EXPECT_EQ(member, (cloud::Map{{"userId", owner},
                                  {"name", "owner"},
                                  {"email", "owner@shop.com"},
                                  {"role", "owner"},
                                  {"status", "active"}}));
    EXPECT_FALSE(ostrel::AccountCreationTracker::instance().busy());
}

TEST_F(CreationTest, AnInvitedPersonJoinsTheInvitingCompany) {
    invite("inv1", "acme", "m1", "owner@shop.com", "manager");
    create();
    const std::string person = backend->uidForEmail("owner@shop.com");
    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Account created successfully. You are now an active MANAGER of this "
                             "company."});
    cloud::Map profile = read("users/" + person);
    expectTimestamp(profile, "createdAt");
    // Compared with an owner's profile this one has a memberId and the branch, points to the
    // inviting company and has no onboarding status. Name and phone still come from the form.
    EXPECT_EQ(profile, (cloud::Map{{"email", "owner@shop.com"},
                                   {"companyId", "acme"},
                                   {"memberId", "m1"},
                                   {"role", "manager"},
                                   {"branchId", "b1"},
                                   {"branchName", "Ikeja"},
                                   {"name", "Ada Obi"},
                                   {"phone", "0803 555 0101"}}));
    cloud::Map member = read("companies/acme/members/m1");
    expectTimestamp(member, "acceptedAt");
    EXPECT_EQ(ostrel::docs::text(member, "status"), "active");
    EXPECT_EQ(ostrel::docs::text(member, "userId"), person);
    EXPECT_EQ(ostrel::docs::text(member, "email"), "owner@shop.com");
    // Account creation leaves the member's workplace as the owner wrote it.
    EXPECT_EQ(member.get("branchName"), cloud::Value(" Ikeja "));
    EXPECT_EQ(text("invitations/inv1", "status"), "accepted");
    // Nobody ends up with two companies: joining one must not also create a company under the
    // person's own uid.
    EXPECT_FALSE(exists("companies/" + person));
}

TEST_F(CreationTest, OnlyAStaleInvitationMakesTheAccountAnOwner) {
    // The member this invitation points to does not exist, so the creation must go on as if there
    // were no invitation.
    invite("inv1", "acme", "gone", "owner@shop.com", "manager", noMemberDocument());
    create();
    const std::string owner = backend->uidForEmail("owner@shop.com");
    EXPECT_TRUE(messages->empty());
    EXPECT_EQ(text("users/" + owner, "role"), "owner");
    EXPECT_TRUE(exists("companies/" + owner + "/members/" + owner));
    expectStillPending("inv1");
}

TEST_F(CreationTest, AnExistingProfileStopsTheAcceptance) {
    invite("inv1", "acme", "m1", "owner@shop.com");
    // The profile appears between the account's creation and the acceptance.
    auto deferred = hooks().deferNext("query", "invitations");
    auto screen = registrationScreen();
    auto task = screen->runCreateAccount();
    // At this point the account exists and its invitation search is held back, which leaves room
    // to slip in a profile.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deferred.reached(); }));
    const std::string person = backend->uidForEmail("owner@shop.com");
    // Has to happen before the release; afterwards the creation might already have looked for a
    // profile.
    put("users/" + person, cloud::Map{{"email", "owner@shop.com"}});
    deferred.release();
    testsupport::await(std::move(task));

    EXPECT_EQ(*messages, std::vector<std::string>{
                             "Error: Exception: This account already has a company profile. Please "
                             "sign in instead of creating a new company."});
    // The profile is exactly as it was put there: neither the invitation's fields nor the form's
    // were merged into it.
    EXPECT_EQ(read("users/" + person), (cloud::Map{{"email", "owner@shop.com"}}));
    // The member update made before the check stays; the invitation stays pending.
    EXPECT_EQ(text("companies/acme/members/m1", "status"), "active");
    expectStillPending("inv1");
    EXPECT_FALSE(screen->isLoading());
}

class CreationFailureTest : public CreationTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreationFailureTest, ShowsTheFailureAndWritesNothingHalf) {
    const FailureCase& c = GetParam();
    // No account is prepared, so even the address already in use is only reported by the hook.
    hooks().failNext(c.operation, cloud::Exception(c.code, c.text), 1, c.pathPrefix);
    create();
    EXPECT_EQ(*messages, std::vector<std::string>{c.message});
    const std::string owner = backend->uidForEmail("owner@shop.com");
    // When creating the account itself failed there is no uid to build paths from. When the commit
    // failed the account does exist, and none of its three documents may.
    if (!owner.empty()) {
        EXPECT_FALSE(exists("users/" + owner));
        EXPECT_FALSE(exists("companies/" + owner));
        EXPECT_FALSE(exists("companies/" + owner + "/members/" + owner));
    }
    // The tracker has to be released on failure too, or whoever waits for it to become idle would
    // go on waiting.
    EXPECT_FALSE(ostrel::AccountCreationTracker::instance().busy());
}

// Both commit failures strike after the account was created, the other two before. An empty text
// gives a different fallback for each of these stages.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationFailureTest,
    ::testing::Values(FailureCase{"addressInUse", "auth.createUser", "", "email-already-in-use",
                                  "The email address is already in use by another account.",
                                  "The email address is already in use by another account."},
                      FailureCase{"authErrorWithoutText", "auth.createUser", "", "internal", "",
                                  "Account creation failed."},
                      FailureCase{"batchFails", "commit", "", "unavailable",
                                  "The service is unavailable.", "The service is unavailable."},
                      FailureCase{"storeErrorWithoutText", "commit", "", "internal", "",
                                  "Could not save account information."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
