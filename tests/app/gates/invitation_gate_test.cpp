// The invitation gate's outcome for each profile, member and invitation fixture: the page it
// ends on, its text, and the documents it wrote.
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gate_fixture.h"
#include "gates/invitation_gate.h"

using ostrel::InvitationGate;
using Page = ostrel::InvitationGate::Page;
using testsupport::waitUntil;

namespace {

// The account, the member and the invitation of a fixture share these values, so they fit together
// unless a case changes one. The member's path comes out as "companies/c1/members/m1".
constexpr const char* kEmail = "person@example.com";
constexpr const char* kCompany = "c1";
constexpr const char* kMember = "m1";
const std::string kMemberPath = std::string("companies/") + kCompany + "/members/" + kMember;

// Helpers that build a matching set of profile, member and invitation for the signed-in account. A
// case usually takes one of them, bends a single value and stores it, so the outcome can be put
// down to that value.
class InvitationGateTest : public gatetest::GateFixture {
public:
    // The gate starts checking when it is constructed, so documents and failures have to be in
    // place before this call. A timeout is reported by EXPECT_TRUE and the gate is still returned,
    // which lets the caller's own expectations add to the picture.
    std::unique_ptr<InvitationGate> checkedGate() {
        auto gate = std::make_unique<InvitationGate>(handles());
        EXPECT_TRUE(waitUntil([&] { return !gate->loading(); }));
        return gate;
    }
    void profile(cloud::Map data) { put("users/" + uid, std::move(data)); }
    // An invited member's profile after its acceptance.
    cloud::Map staffProfile() {
        // Role and branch equal those of activeMember(), so that with both stored the gate finds
        // nothing to bring up to date and commits nothing.
        return {{"email", kEmail}, {"companyId", kCompany}, {"memberId", kMember},
                {"role", "staff"}, {"branchId", "b1"},      {"branchName", "Ikeja"}};
    }
    // A member bound to this account, as it stands once an invitation has been accepted.
    cloud::Map activeMember() {
        return {{"userId", uid},     {"name", "Ada"},      {"email", kEmail}, {"role", "staff"},
                {"status", "active"}, {"branchId", "b1"}, {"branchName", "Ikeja"}};
    }
    // A member as the add user operation writes it (values as typed) and its invitation.
    cloud::Map pendingMember(const char* role = "staff") {
        return {{"userId", ""},         {"name", "Ada Obi"}, {"email", " Person@Example.com"},
                {"role", role},         {"status", "pending"}, {"branchId", "b2"},
                {"branchName", "Lekki"}, {"invitedBy", "boss"}};
    }
    // Starts from a complete, acceptable invitation and lays `fields` over it. A deleteField()
    // value takes the key out: {{"memberId", deleteField()}} leaves an invitation without
    // memberId. The marker is resolved here and is not passed on to put().
    void invite(const std::string& id, cloud::Map fields) {
        cloud::Map invitation{{"companyId", kCompany}, {"memberId", kMember}, {"name", "Ada Obi"},
                              {"email", kEmail},       {"role", "staff"},     {"status", "pending"},
                              {"invitedBy", "boss"}};
        for (const auto& [key, value] : fields) {
            if (value.isDeleteField())
                invitation.erase(key);
            else
                invitation.set(key, value);
        }
        put("invitations/" + id, std::move(invitation));
    }
    void invite(const std::string& id = "i1") { invite(id, {}); }
    // These times differ from run to run, so they are dropped before whole documents are compared.
    // A test that cares about them checks them separately.
    cloud::Map withoutTimes(cloud::Map data) {
        for (const char* f : {"createdAt", "acceptedAt"})
            data.erase(f);
        return data;
    }
    // An accepted invitation records who took it and when, besides its new status.
    void expectAccepted(const std::string& invitationId) {
        const auto invitation = read("invitations/" + invitationId);
        EXPECT_EQ(invitation.get("status"), cloud::Value("accepted"));
        EXPECT_EQ(invitation.get("userId"), cloud::Value(uid));
        EXPECT_TRUE(invitation.get("acceptedAt").isTimestamp());
    }
    // Looks at the status only, which is what an acceptance would have changed.
    void expectPending(const std::string& invitationId) {
        EXPECT_EQ(read("invitations/" + invitationId).get("status"), cloud::Value("pending"));
    }

    // The initializer runs after the GateFixture constructor, when the backend and auth exist, and
    // before the test body. Each test therefore begins with this account signed in, but without a
    // profile.
    std::string uid = signUp(kEmail);
};

// One row of the table: `seed` runs before the gate is created and `check` after it has settled.
// Both get the running test, through which they reach its helpers and hooks.
struct Case {
    const char* name;
    std::function<void(InvitationGateTest&)> seed;
    Page page;
    std::string text;  // the error or success text; empty for the other pages
    std::function<void(InvitationGateTest&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Fills the seed or check column of a row that needs none.
void nothing(InvitationGateTest&) {}

// Builds the error page's text: step "A" and message "B" give "Step: A", an empty line, then "B".
std::string error(const char* step, const char* message) {
    return std::string("Step: ") + step + "\n\n" + message;
}

const char* kVerifying = "Verifying active company membership";

// Built on the first call and kept for the rest of the program. The seeds run before the hook
// counters are reset, so the call counts in the checks cover the gate's own work and not the
// seeding.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"new owner opens the onboarding",
         [](auto& t) {
             // The role still counts as "owner" with its spaces and capital: it is trimmed and its
             // case ignored.
             t.profile({{"companyId", t.uid}, {"role", " Owner "},
                        {"businessOnboardingStatus", "not_started"}});
         },
         Page::Onboarding, "",
         [](auto& t) { EXPECT_EQ(t.hooks().callCount("commit"), 0); }},
        {"onboarding status differing in case goes to the dashboard",
         [](auto& t) {
             // The status, unlike the role, is compared exactly. "Not_Started" is not
             // "not_started", so the onboarding is not opened.
             t.profile({{"companyId", t.uid}, {"role", "owner"},
                        {"businessOnboardingStatus", "Not_Started"}});
         },
         Page::Dashboard, "", nothing},
        {"platform owner passes without a member check",
         [](auto& t) { t.profile({{"companyId", kCompany}, {"role", "platform_owner"}}); },
         Page::Dashboard, "",
         [](auto& t) {
             // The single read is the profile. A lookup of the member would have added a second
             // one, and would have failed because no member is stored.
             EXPECT_EQ(t.hooks().callCount("get"), 1);
             EXPECT_EQ(t.hooks().callCount("commit"), 0);
         }},
        {"active staff member passes unchanged",
         [](auto& t) {
             // Profile and member agree in role and branch, so there is nothing to write.
             t.profile(t.staffProfile());
             t.put(kMemberPath, t.activeMember());
         },
         Page::Dashboard, "",
         [](auto& t) { EXPECT_EQ(t.hooks().callCount("commit"), 0); }},
        {"staff without member id",
         [](auto& t) {
             auto p = t.staffProfile();
             // Without the id there is no member to look up. The text speaks of missing
             // information, to tell this from a member that has been removed.
             p.erase("memberId");
             t.profile(p);
         },
         Page::Error,
         error(kVerifying, "Your company membership information is missing. Please contact the "
                           "company owner."),
         nothing},
        {"staff whose member document was deleted",
         [](auto& t) { t.profile(t.staffProfile()); }, Page::Error,
         error(kVerifying,
               "Your company membership has been removed. Please contact the company owner."),
         nothing},
        {"member document without fields",
         [](auto& t) {
             t.profile(t.staffProfile());
             // The document exists but is empty, which gets a different text from a document that
             // does not exist.
             t.put(kMemberPath, {});
         },
         Page::Error, error(kVerifying, "Your company membership could not be verified."),
         nothing},
        {"member bound to another account",
         [](auto& t) {
             t.profile(t.staffProfile());
             auto m = t.activeMember();
             // The status is still "active": being bound to another uid is enough to refuse, with
             // the same text as an inactive member gets.
             m.set("userId", "someone-else");
             t.put(kMemberPath, m);
         },
         Page::Error,
         error(kVerifying,
               "Your company membership is no longer active. Please contact the company owner."),
         nothing},
        {"member no longer active",
         [](auto& t) {
             t.profile(t.staffProfile());
             auto m = t.activeMember();
             // The counterpart of the row above: the right account, but the wrong status.
             m.set("status", "pending");
             t.put(kMemberPath, m);
         },
         Page::Error,
         error(kVerifying,
               "Your company membership is no longer active. Please contact the company owner."),
         nothing},
        {"missing branch name restores both branch values",
         [](auto& t) {
             // Only the name is missing, yet the outdated id is replaced as well: "old" becomes
             // "b1" and the name becomes "Ikeja". The two are restored as a pair from the member,
             // so they cannot describe different branches.
             auto p = t.staffProfile();
             p.set("branchId", "old");
             p.erase("branchName");
             t.profile(p);
             t.put(kMemberPath, t.activeMember());
         },
         Page::Dashboard, "",
         [](auto& t) {
             const auto p = t.read("users/" + t.uid);
             EXPECT_EQ(p.get("branchId"), cloud::Value("b1"));
             EXPECT_EQ(p.get("branchName"), cloud::Value("Ikeja"));
             EXPECT_TRUE(t.diagnostics.contains("BRANCH INFORMATION RESTORED."));
         }},
        {"a demotion and a move to another branch reach the profile",
         [](auto& t) {
             // The member document decides and the profile follows, downwards too: "manager"
             // becomes "staff". Values are trimmed on the way, so " Staff" arrives as "staff" and
             // "Yaba " as "Yaba".
             auto p = t.staffProfile();
             p.set("role", "manager");
             t.profile(p);
             auto m = t.activeMember();
             m.set("role", " Staff");
             m.set("branchId", "b9");
             m.set("branchName", "Yaba ");
             t.put(kMemberPath, m);
         },
         Page::Dashboard, "",
         [](auto& t) {
             auto expected = t.staffProfile();
             expected.set("branchId", "b9");
             expected.set("branchName", "Yaba");
             EXPECT_EQ(t.read("users/" + t.uid), expected);
         }},
        {"empty member values and a member role outside the invited roles are not copied",
         [](auto& t) {
             // Three values that must not overwrite the profile: a role that cannot be given by
             // invitation, an empty branch id and an absent branch name. The account still passes,
             // and its profile stays exactly as it was.
             t.profile(t.staffProfile());
             auto m = t.activeMember();
             m.set("role", "owner");
             m.set("branchId", "");
             m.erase("branchName");
             t.put(kMemberPath, m);
         },
         Page::Dashboard, "",
         [](auto& t) { EXPECT_EQ(t.read("users/" + t.uid), t.staffProfile()); }},
        {"profile without company and no invitation",
         [](auto& t) { t.profile({{"email", kEmail}}); }, Page::Dashboard, "",
         [](auto& t) {
             // A profile exists, even though it names no company, so the account is not taken for
             // a new owner and no company is created for it.
             EXPECT_EQ(t.hooks().callCount("commit"), 0);
             EXPECT_FALSE(t.exists("companies/" + t.uid));
             EXPECT_TRUE(t.diagnostics.contains("NO PENDING INVITATION FOUND."));
         }},
        {"no profile and no invitation: the owner documents are created",
         nothing, Page::Onboarding, "",
         [](auto& t) {
             // The company and the profile's companyId both use the account's uid, and the owner
             // is also a member of the company under that uid. The member's name "person" is the
             // part of the email before the "@".
             EXPECT_EQ(t.withoutTimes(t.read("users/" + t.uid)),
                       (cloud::Map{{"email", kEmail}, {"companyId", t.uid}, {"role", "owner"},
                                   {"businessOnboardingStatus", "not_started"}}));
             // withoutTimes() dropped createdAt from the comparison above, so its presence, as the
             // last key, is checked here.
             EXPECT_EQ(t.read("users/" + t.uid).keys().back(), "createdAt");
             EXPECT_EQ(t.withoutTimes(t.read("companies/" + t.uid)),
                       (cloud::Map{{"companyName", ""}, {"ownerId", t.uid}, {"ownerEmail", kEmail}}));
             EXPECT_EQ(t.withoutTimes(t.read("companies/" + t.uid + "/members/" + t.uid)),
                       (cloud::Map{{"userId", t.uid}, {"name", "person"}, {"email", kEmail},
                                   {"role", "owner"}, {"status", "active"}}));
             // The three documents are written by a single transaction, so an account cannot end
             // up with only some of them.
             EXPECT_EQ(t.hooks().callCount("transaction.commit"), 1);
         }},
        {"a platform owner without a profile goes to the console, with no company of its own",
         [](auto& t) { t.put("platformOwners/" + t.uid, {{"role", "platform_owner"}}); },
         Page::Dashboard, "",
         [](auto& t) {
             // The platformOwners record stands in for the missing profile: the account passes and
             // nothing is created.
             EXPECT_FALSE(t.exists("users/" + t.uid));
             EXPECT_FALSE(t.exists("companies/" + t.uid));
             EXPECT_EQ(t.hooks().callCount("transaction.commit"), 0);
         }},
        {"a platform owner record with another role does not count",
         [](auto& t) { t.put("platformOwners/" + t.uid, {{"role", "owner"}}); },
         Page::Onboarding, "",
         [](auto& t) { EXPECT_TRUE(t.exists("companies/" + t.uid)); }},
        {"an empty profile document counts as none",
         [](auto& t) { t.profile({}); }, Page::Onboarding, "",
         [](auto& t) { EXPECT_TRUE(t.exists("companies/" + t.uid)); }},
        {"an existing company of the account is kept",
         [](auto& t) {
             // The company uses "name" where the gate would write "companyName", so overwriting or
             // merging would show in the comparison.
             t.put("companies/" + t.uid, {{"name", "Kept"}, {"ownerId", t.uid}});
         },
         Page::Onboarding, "",
         [](auto& t) {
             EXPECT_EQ(t.read("companies/" + t.uid),
                       (cloud::Map{{"name", "Kept"}, {"ownerId", t.uid}}));
             // Keeping the company does not stop the rest: the owner's member document is still
             // added.
             EXPECT_TRUE(t.exists("companies/" + t.uid + "/members/" + t.uid));
         }},
        {"fresh acceptance goes straight to the dashboard",
         [](auto& t) {
             // The usual case: a member nobody has taken and an invitation that fits it.
             t.put(kMemberPath, t.pendingMember());
             t.invite();
         },
         Page::Dashboard, "",
         [](auto& t) {
             // The acceptance binds the member to the uid, activates it and stores the email in
             // its normalized form. Branch and invitedBy are kept from the pending member.
             EXPECT_EQ(t.withoutTimes(t.read(kMemberPath)),
                       (cloud::Map{{"userId", t.uid}, {"name", "Ada Obi"}, {"email", kEmail},
                                   {"role", "staff"}, {"status", "active"}, {"branchId", "b2"},
                                   {"branchName", "Lekki"}, {"invitedBy", "boss"}}));
             EXPECT_TRUE(t.read(kMemberPath).get("acceptedAt").isTimestamp());
             // Compared without withoutTimes(), so the new profile has to consist of exactly these
             // six fields.
             EXPECT_EQ(t.read("users/" + t.uid),
                       (cloud::Map{{"email", kEmail}, {"companyId", kCompany},
                                   {"memberId", kMember}, {"role", "staff"},
                                   {"branchId", "b2"}, {"branchName", "Lekki"}}));
             t.expectAccepted("i1");
             // An invited account joins the inviting company and gets none of its own.
             EXPECT_FALSE(t.exists("companies/" + t.uid));
         }},
        {"invitation without role or name matches a staff member",
         [](auto& t) {
             // An invitation without a role stands for "staff", which matches the member's "Staff
             // " once that is trimmed and lower-cased.
             t.put(kMemberPath, t.pendingMember("Staff "));
             t.invite("i1", {{"role", cloud::Value::deleteField()},
                             {"name", cloud::Value::deleteField()}});
         },
         Page::Dashboard, "",
         [](auto& t) {
             // The member was stored as "Ada Obi" but ends up as "person". The name is taken from
             // the invitation or, when that has none, from the email's part before the "@"; the
             // member's earlier name is not consulted.
             EXPECT_EQ(t.read(kMemberPath).get("name"), cloud::Value("person"));
             EXPECT_EQ(t.read("users/" + t.uid).get("role"), cloud::Value("staff"));
         }},
        {"member already active for this account: the acceptance is completed",
         [](auto& t) {
             // This is the state left when an acceptance got as far as the member and no further.
             // The gate finishes the rest and shows the success page, which a fresh acceptance
             // skips. "Manager" matches the invitation's "manager" and appears in upper case in
             // the text.
             auto m = t.activeMember();
             m.set("role", "Manager");
             t.put(kMemberPath, m);
             t.invite("i1", {{"role", "manager"}});
         },
         Page::Success,
         "Invitation accepted successfully!\n\nWelcome! You are now an active MANAGER of this "
         "company.",
         [](auto& t) {
             // The profile gets the role in lower case, although the member has "Manager".
             EXPECT_EQ(t.read("users/" + t.uid),
                       (cloud::Map{{"email", kEmail}, {"companyId", kCompany},
                                   {"memberId", kMember}, {"role", "manager"},
                                   {"branchId", "b1"}, {"branchName", "Ikeja"}}));
             t.expectAccepted("i1");
         }},
        {"a stale invitation is passed over for a valid one",
         [](auto& t) {
             // Its member does not exist. The reason expected in the diagnostics shows that i0 was
             // examined and rejected, and that the gate went on to i1 instead of stopping at an
             // error page.
             t.invite("i0", {{"memberId", "deleted"}});
             t.put(kMemberPath, t.pendingMember());
             t.invite("i1");
         },
         Page::Dashboard, "",
         [](auto& t) {
             t.expectPending("i0");
             t.expectAccepted("i1");
             EXPECT_TRUE(t.diagnostics.contains(
                 "REASON: The company membership associated with this invitation could not be "
                 "found."));
         }},
    };
    return table;
}

class InvitationOutcome : public InvitationGateTest, public ::testing::WithParamInterface<Case> {
};

// Runs one row: seed, check, compare. The page and its text are compared before the row's own
// check looks at the documents.
TEST_P(InvitationOutcome, EndsOnItsPage) {
    const Case& c = GetParam();
    c.seed(*this);
    // Has to come after the seed, whose writes would otherwise be counted as the gate's.
    hooks().resetCounts();
    auto gate = checkedGate();
    EXPECT_EQ(gate->page(), c.page);
    // Pages other than the error page are compared by their success text, which has to be empty
    // for the onboarding and the dashboard.
    const QString text = c.page == Page::Error ? gate->errorText() : gate->successText();
    EXPECT_EQ(text.toStdString(), c.text);
    if (c.page != Page::Error) {
        EXPECT_TRUE(gate->errorText().isEmpty());
    }
    c.check(*this);
    // The gate speaks through its pages alone; none of these outcomes may raise a transient
    // message.
    EXPECT_TRUE(messages.messages().isEmpty());
}

// GoogleTest accepts only letters, digits and underscores in a name, so "staff without member id"
// becomes "staff_without_member_id". Names must also be unique, so two rows may not differ in
// punctuation alone. The cast is needed because isalnum() is undefined for negative char values.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InvitationOutcome, ::testing::ValuesIn(cases()), caseName);

// Invitations that cannot be honoured, each alone: passed over, so the account is treated as
// one without an invitation (here: a profile without company goes to the dashboard), nothing
// of the invitation or its member is written.
struct StaleCase {
    // `name` is used unchanged as the test's name, so it may hold only letters, digits and
    // underscores. `reason` is the diagnostic line without its "REASON: " prefix.
    const char* name;
    std::function<void(InvitationGateTest&)> seed;
    const char* reason;
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleInvitation : public InvitationGateTest,
                        public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleInvitation, IsPassedOverWithItsReason) {
    const StaleCase& c = GetParam();
    // This profile is what makes "no commits" a fair expectation: without any profile the gate
    // would go on to create the owner's documents.
    profile({{"email", kEmail}});
    c.seed(*this);
    // Some rows store no member, or one without fields; both give an empty map here, and the
    // comparison further down is skipped for them.
    const auto memberBefore = exists(kMemberPath) ? read(kMemberPath) : cloud::Map{};
    hooks().resetCounts();
    auto gate = checkedGate();
    EXPECT_EQ(gate->page(), Page::Dashboard);
    EXPECT_EQ(hooks().callCount("commit"), 0);
    EXPECT_EQ(hooks().callCount("transaction.commit"), 0);
    expectPending("i1");
    if (!memberBefore.empty()) {
        EXPECT_EQ(read(kMemberPath), memberBefore);
    }
    EXPECT_TRUE(diagnostics.contains(QString("REASON: ") + c.reason))
        << diagnostics.lines().join('\n').toStdString();
    // This line is for invitations that were found but all rejected. When there are none at all
    // the text is "NO PENDING INVITATION FOUND.".
    EXPECT_TRUE(diagnostics.contains("NO VALID PENDING INVITATION FOUND."));
}

// Each row spoils one thing. The first rows store no member and still get a reason about the
// invitation's own ids, so those are checked before the member is looked up. A blank id counts as
// missing. An id with a slash is refused because, as part of a path, it would lead to a different
// document.
const StaleCase kStale[] = {
    {"missing_company", [](auto& t) { t.invite("i1", {{"companyId", "  "}}); },
     "This invitation is missing company information."},
    {"missing_member", [](auto& t) { t.invite("i1", {{"memberId", cloud::Value::deleteField()}}); },
     "This invitation is missing company information."},
    {"company_id_with_slash",
     [](auto& t) { t.invite("i1", {{"companyId", "c1/members/m1/x"}}); },
     "Invalid company id \"c1/members/m1/x\": the id \"c1/members/m1/x\" contains \"/\"."},
    {"member_id_dot_dot", [](auto& t) { t.invite("i1", {{"memberId", ".."}}); },
     "Invalid member id \"..\": the id \"..\" is not allowed."},
    {"member_deleted", [](auto& t) { t.invite("i1"); },
     "The company membership associated with this invitation could not be found."},
    {"member_without_fields",
     [](auto& t) {
         // An empty document is told apart from a missing one, which has its own reason in the row
         // above.
         t.put(kMemberPath, {});
         t.invite("i1");
     },
     "Company membership information could not be read."},
    {"member_of_another_email",
     [](auto& t) {
         auto m = t.pendingMember();
         // The member is pending and free to take, but an invitation counts only for the email its
         // member was created with.
         m.set("email", "other@example.com");
         t.put(kMemberPath, m);
         t.invite("i1");
     },
     "This invitation does not belong to this account."},
    {"accepted_by_another_account",
     [](auto& t) {
         auto m = t.activeMember();
         // Active for this account would mean finishing the acceptance; active for another one
         // means the place is taken.
         m.set("userId", "someone-else");
         t.put(kMemberPath, m);
         t.invite("i1");
     },
     "This company invitation has already been accepted by another account."},
    {"member_status_neither_active_nor_pending",
     [](auto& t) {
         auto m = t.pendingMember();
         // Only "pending" can be accepted and only "active" can be completed, so any other status
         // ends the matter.
         m.set("status", "removed");
         t.put(kMemberPath, m);
         t.invite("i1");
     },
     "This company invitation is no longer available."},
    {"role_changed_after_the_invitation",
     [](auto& t) {
         // The missing role stands for "staff" and the member is now "admin". The two disagree, so
         // the account gets neither role.
         t.put(kMemberPath, t.pendingMember("admin"));
         t.invite("i1", {{"role", cloud::Value::deleteField()}});
     },
     "The invitation information does not match the company member."},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, StaleInvitation, ::testing::ValuesIn(kStale),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rejection as above but for an account without a profile, which is then treated like a
// new one: it becomes the owner of its own company, and the invitation is left alone.
TEST_F(InvitationGateTest, AStaleInvitationWithoutProfileMakesTheAccountAnOwner) {
    invite("i1");  // its member document does not exist
    auto gate = checkedGate();
    EXPECT_EQ(gate->page(), Page::Onboarding);
    EXPECT_EQ(read("users/" + uid).get("role"), cloud::Value("owner"));
    expectPending("i1");
}

// Store failures end on the error page that names the step; nothing is undone.
TEST_F(InvitationGateTest, StoreFailuresNameTheirStep) {
    const cloud::Exception down("unavailable", "The service is unavailable.");
    // The order of the rows matters, because each pass starts from the documents the previous one
    // left. The first two fail before anything is written. The third fails on the member update,
    // so the member stays pending. The fourth lets that update through and fails on the profile.
    struct {
        const char* operation;
        const char* prefix;
        const char* step;
    } cases[] = {
        {"get", "users/", "Checking existing company membership"},
        {"query", "invitations", "Querying pending invitation"},
        {"commit", "companies/", "Invitation query completed"},
        {"commit", "users/", "Invitation query completed"},
    };
    put(kMemberPath, pendingMember());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.prefix);
        // Fails the next matching operation on a path with this prefix, once, so later calls of
        // the same kind succeed again.
        hooks().failNext(c.operation, down, 1, c.prefix);
        auto gate = checkedGate();
        EXPECT_EQ(gate->page(), Page::Error);
        EXPECT_EQ(gate->errorText().toStdString(),
                  std::string("Step: ") + c.step + "\n\n[unavailable] The service is unavailable.");
        EXPECT_TRUE(diagnostics.contains(QString("FAILED STEP: ") + c.step));
        // Written at the end of each pass, so the first one runs without an invitation; its
        // failing profile read comes before invitations matter. Later passes start with the
        // invitation pending.
        invite("i1");
    }
    // The last failure came after the member update: the member stays active for this account
    // with its invitation pending, and the next check completes the acceptance.
    EXPECT_EQ(read(kMemberPath).get("status"), cloud::Value("active"));
    expectPending("i1");
    auto gate = checkedGate();
    // The success page and not the dashboard, because the member was already active when this
    // check began.
    EXPECT_EQ(gate->page(), Page::Success);
    expectAccepted("i1");
    // The profile that the fourth pass failed to write is there now.
    EXPECT_EQ(read("users/" + uid).get("companyId"), cloud::Value(kCompany));
}

// The member update is the first write of an acceptance. When it fails the gate stops there, so no
// profile may exist that names a company the account has not joined.
TEST_F(InvitationGateTest, TheFailedMemberUpdateIsReported) {
    put(kMemberPath, pendingMember());
    invite("i1");
    hooks().failNext("commit", cloud::Exception("permission-denied", "No."), 1, "companies/");
    auto gate = checkedGate();
    EXPECT_TRUE(diagnostics.contains("MEMBER ACCEPTANCE UPDATE FAILED"));
    EXPECT_TRUE(diagnostics.contains("ERROR: [permission-denied] No."));
    EXPECT_FALSE(exists("users/" + uid));
}

TEST_F(InvitationGateTest, OwnErrorsLoseTheirExceptionPrefix) {
    // Only the first "Exception: " goes, whether it opens the text or follows a "[code] " prefix.
    // A later one belongs to the message and stays.
    EXPECT_EQ(ostrel::gates::withoutExceptionPrefix("Exception: Your company membership has been removed."),
              "Your company membership has been removed.");
    EXPECT_EQ(ostrel::gates::withoutExceptionPrefix("[unavailable] Exception: x Exception: y"),
              "[unavailable] x Exception: y");
    // The profile names a member that is not stored, which makes the gate raise an error of its
    // own rather than pass on one from the store.
    profile(staffProfile());
    auto gate = checkedGate();
    // The diagnostics keep the prefix; it is removed only from the text the page shows.
    EXPECT_TRUE(diagnostics.contains(
        "ERROR: Exception: Your company membership has been removed. Please contact the company "
        "owner."));
    EXPECT_FALSE(gate->errorText().contains("Exception"));
}

TEST_F(InvitationGateTest, PagesChangeOnlyThroughTheirActions) {
    profile({{"companyId", uid}, {"role", "owner"}, {"businessOnboardingStatus", "not_started"}});
    auto onboarding = checkedGate();
    ASSERT_EQ(onboarding->page(), Page::Onboarding);
    // This action belongs to the success page and must do nothing on the onboarding; further down
    // onboardingCompleted() is tried the other way round.
    onboarding->continueToDashboard();
    EXPECT_EQ(onboarding->page(), Page::Onboarding);
    onboarding->onboardingCompleted();
    EXPECT_EQ(onboarding->page(), Page::Dashboard);

    // The owner profile has to be gone before the second gate starts, or that gate would open the
    // onboarding again and never look at the invitation.
    testsupport::await(db.doc("users/" + uid).remove());
    // An active member, since only a completed acceptance stops on the success page; a pending one
    // would already be on the dashboard.
    put(kMemberPath, activeMember());
    invite("i1");
    auto success = checkedGate();
    ASSERT_EQ(success->page(), Page::Success);
    success->onboardingCompleted();
    EXPECT_EQ(success->page(), Page::Success);
    success->continueToDashboard();
    EXPECT_EQ(success->page(), Page::Dashboard);
}

// The missing member document puts the gate on its error page, where this action is offered.
TEST_F(InvitationGateTest, BackToLoginSignsOut) {
    profile(staffProfile());
    auto gate = checkedGate();
    ASSERT_EQ(gate->page(), Page::Error);
    gate->signOut();
    // The sign-out is not finished when signOut() returns, so its effect is waited for. It shows
    // in the fixture's auth because the gate was given that same handle.
    EXPECT_TRUE(waitUntil([&] { return !auth.currentUser(); }));
}

}  // namespace
