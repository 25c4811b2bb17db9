// Inviting, editing and removing members in the store, their validation and rights, the
// documents read back by the sign-in's invitation check, the company creation, failures, and
// a screen closed while its work runs.
#include <gtest/gtest.h>

#include "gates/invitation_gate.h"
#include "services/company_users_service.h"
#include "users_fixture.h"

namespace {

namespace cu = ostrel::companyusers;
using userstest::kCompany;

// The failure injected through the backend's hooks. Its text is looked for in the message shown to
// the user.
const cloud::Exception kLinkDown(cloud::codes::kUnavailable, "link down");

// Role indexes follow the dialog's list: 0 is admin, 1 manager, 2 staff. Workplace indexes are 0
// for the company, 1 for Ikeja (b1) and 2 for Yaba (b2).
class UsersFlowTest : public userstest::UsersFixture {
protected:
    // Opens the add dialog, picks workplace `workplace` (0: the company) and presses add.
    void invite(ostrel::CompanyUsersScreen& screen, const QString& email, const QString& name,
                int roleIndex, int workplace = 0) {
        // Goes through the same three steps as a user. Submitting only starts the work, so the
        // helper settles the screen before the caller looks at the store.
        screen._showAddUserDialog();
        screen.chooseWorkplace(workplace);
        screen.submitAddUser(email, name, roleIndex);
        settle(screen);
    }
    std::vector<cloud::DocumentSnapshot> invitations() { return all("invitations"); }
    // Counts the owner's own member document too, so a freshly seeded company has 1.
    size_t memberCount() { return all(std::string("companies/") + kCompany + "/members").size(); }

    // Signs `email` in (creating the account when `create`) and runs the sign-in's invitation
    // check to its end.
    ostrel::InvitationGate::Page runGate(const std::string& email, bool create, QString* error) {
        // Ends the current session first. Callers that need the owner again afterwards have to
        // call backToOwner.
        testsupport::await(auth.signOut());
        if (create)
            signIn(email);
        else
            testsupport::await(auth.signInWithEmailAndPassword(email, "secret123"));
        // The check runs without a further call once the gate exists. The gate is gone when this
        // function returns, so the error text is copied out before that.
        ostrel::InvitationGate gate(handles());
        EXPECT_TRUE(testsupport::waitUntil([&] { return !gate.loading(); }));
        if (error)
            *error = gate.errorText();
        return gate.page();
    }
    void backToOwner() { signInAgain(userstest::kOwnerEmail); }
};

TEST_F(UsersFlowTest, InviteWritesPendingMemberAndNormalisedInvitation) {
    seedOwnerCompany();
    auto screen = open();
    // Stray spaces and capitals are typed on purpose: the member keeps them, while the invitation
    // is cleaned. Index 1 is manager and workplace 2 is Yaba.
    invite(*screen, "  Bob@Example.COM ", " Bob Stone ", 1, 2);

    // Looked up with the address as typed, since the member document stores it unchanged.
    const std::string memberId = memberIdWithEmail("  Bob@Example.COM ");
    ASSERT_FALSE(memberId.empty());
    const cloud::Map member = read(memberPath(memberId));
    EXPECT_EQ(member.get("name").asString(), " Bob Stone ");
    // Empty until the invitee accepts, when the account's id is filled in.
    EXPECT_EQ(member.get("userId").asString(), "");
    EXPECT_EQ(member.get("role").asString(), "manager");
    EXPECT_EQ(member.get("status").asString(), "pending");
    EXPECT_EQ(member.get("branchId").asString(), "b2");
    EXPECT_EQ(member.get("branchName").asString(), "Yaba");
    EXPECT_EQ(member.get("invitedBy").asString(), ownerUid);
    EXPECT_TRUE(member.get("createdAt").isTimestamp());

    const auto invs = invitations();
    ASSERT_EQ(invs.size(), 1u);
    const cloud::Map& inv = invs[0].data();
    EXPECT_EQ(inv.get("companyId").asString(), kCompany);
    // Ties the invitation to its member document. At sign-in this id leads to the member that
    // becomes active.
    EXPECT_EQ(inv.get("memberId").asString(), memberId);
    EXPECT_EQ(inv.get("name").asString(), "Bob Stone");
    // Trimmed and lower-cased, so it matches the address of an account however the owner typed it.
    EXPECT_EQ(inv.get("email").asString(), "bob@example.com");
    EXPECT_EQ(inv.get("role").asString(), "manager");
    EXPECT_EQ(inv.get("status").asString(), "pending");
    EXPECT_EQ(inv.get("branchId").asString(), "b2");
    EXPECT_EQ(inv.get("branchName").asString(), "Yaba");
    EXPECT_EQ(inv.get("invitedBy").asString(), ownerUid);
    EXPECT_TRUE(inv.get("createdAt").isTimestamp());

    EXPECT_FALSE(screen->addDialog()["open"].toBool());
    EXPECT_FALSE(screen->addingUser());
    // The owner and the new pending member: the screen shows the invitation without being opened
    // again.
    EXPECT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(lastMessage(), "Bob Stone has been invited as MANAGER (PENDING).");
}

TEST_F(UsersFlowTest, WithoutBranchesTheCompanyIsTheWorkplace) {
    // Seeds the company without any branch, so the company itself is the single workplace to
    // choose.
    seedOwnerCompany(false);
    auto screen = open();
    EXPECT_FALSE(screen->hasBranches());
    invite(*screen, "kemi@example.com", "Kemi", 2);
    const cloud::Map member = read(memberPath(memberIdWithEmail("kemi@example.com")));
    // The company's own id and name fill the branch fields, so the member document has a workplace
    // in either case.
    EXPECT_EQ(member.get("branchId").asString(), kCompany);
    EXPECT_EQ(member.get("branchName").asString(), "Ade Stores");
}

// One refused invitation. The role is given as text instead of a list index, so that roles the
// dialog does not offer can be tried as well.
struct InviteCase {
    const char* label;
    const char* email;
    const char* name;
    const char* role;
    const char* message;
};

// Inherits the helpers of UsersFlowTest and adds the parameter, so each case gets a fresh backend.
class InviteValidation : public UsersFlowTest, public ::testing::WithParamInterface<InviteCase> {};

TEST_P(InviteValidation, RefusedWithItsMessageWritingNothing) {
    const auto& c = GetParam();
    seedOwnerCompany();
    put(memberPath("m1"), {{"name", "Bola"}, {"email", " Bola@Example.com"}, {"role", "staff"}});
    auto screen = open();
    screen->_showAddUserDialog();
    // Calls the operation directly and awaits it, so no settle is needed and the dialog's lists
    // cannot filter the input first.
    testsupport::await(screen->_addUser("b1", "Ikeja", c.email, c.name, c.role));
    EXPECT_EQ(lastMessage().toStdString(), c.message);
    // The dialog stays open after a refusal, so the input can be corrected.
    EXPECT_TRUE(screen->addDialog()["open"].toBool());
    EXPECT_FALSE(screen->addingUser());
    // The owner and m1, as before the attempt.
    EXPECT_EQ(memberCount(), 2u);
    EXPECT_TRUE(invitations().empty());
}

// The nameBeforeEmail case has both a bad address and an empty name, which pins down the order of
// the checks: the name's message is the one shown. The ownEmail case shows that the signed-in
// address is compared without regard to spaces or capitals.
INSTANTIATE_TEST_SUITE_P(
    Cases, InviteValidation,
    ::testing::Values(InviteCase{"emptyEmail", "", "Bob", "staff", cu::kInvalidEmail},
                      InviteCase{"blankEmail", "   ", "Bob", "staff", cu::kInvalidEmail},
                      InviteCase{"noAtSign", "bob.example.com", "Bob", "staff", cu::kInvalidEmail},
                      InviteCase{"blankName", "bob@example.com", "  ", "staff", cu::kNameRequired},
                      InviteCase{"nameBeforeEmail", "bob", "", "staff", cu::kNameRequired},
                      InviteCase{"ownEmail", " OWNER@example.COM ", "Me", "admin", cu::kOwnEmail},
                      InviteCase{"duplicate", "bola@example.com ", "Bola", "staff",
                                 cu::kDuplicateEmail},
                      InviteCase{"ownerRole", "bob@example.com", "Bob", "owner", cu::kInvalidRole},
                      InviteCase{"unknownRole", "bob@example.com", "Bob", "cashier",
                                 cu::kInvalidRole}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UsersFlowTest, AnUnidentifiedWorkplaceIsRefusedButABranchWorks) {
    seedOwnerCompany();
    // No company name and no business name: the company cannot name the workplace.
    put(std::string("companies/") + kCompany, {{"ownerId", ownerUid}});
    auto screen = open();
    // The nameless company still takes index 0 under a general label, so the branches keep the
    // indexes 1 and 2.
    EXPECT_EQ(screen->workplaceLabels(), (QStringList{"Company workplace", "Ikeja", "Yaba"}));
    invite(*screen, "bob@example.com", "Bob", 2, 0);
    EXPECT_EQ(lastMessage(), cu::kNoWorkplace);
    EXPECT_TRUE(screen->addDialog()["open"].toBool());
    EXPECT_TRUE(invitations().empty());
    // A missing workplace given straight to the operation is refused as well.
    testsupport::await(screen->_addUser("", "", "bob@example.com", "Bob", "staff"));
    EXPECT_EQ(lastMessage(), cu::kNoWorkplace);
    EXPECT_TRUE(invitations().empty());

    // Same open dialog, now with Ikeja chosen: the missing company name blocks only the company as
    // a workplace, not its branches.
    screen->chooseWorkplace(1);
    screen->submitAddUser("bob@example.com", "Bob", 2);
    settle(*screen);
    EXPECT_EQ(invitations().size(), 1u);
}

// The rights are read from the store in the operation, not from the screen's last load.
TEST_F(UsersFlowTest, RightsAreCheckedInTheOperation) {
    seedOwnerCompany();
    put(memberPath("m1"), {{"name", "Bola"}, {"email", "bola@example.com"}, {"role", "staff"}});
    auto screen = open();
    // The screen was loaded while the profile still said owner, so it goes on offering the actions
    // after the demotion below.
    ASSERT_TRUE(screen->_canManageUsers());
    // Demoted meanwhile on another till.
    put("users/" + ownerUid, {{"companyId", kCompany}, {"role", "admin"}});

    // The refusal comes from the operation: the screen has not been reloaded and its dialog still
    // opens.
    invite(*screen, "bob@example.com", "Bob", 2, 1);
    EXPECT_EQ(lastMessage(), cu::kNotOwnerAdd);
    EXPECT_TRUE(invitations().empty());
    EXPECT_EQ(memberCount(), 2u);

    screen->_showEditUserDialog("m1");
    // Would make m1 an admin (index 0). The stored role is read back to show that nothing was
    // written.
    screen->saveEditUser("Bola Admin", 0);
    settle(*screen);
    EXPECT_EQ(lastMessage(), cu::kNotOwnerEdit);
    EXPECT_EQ(read(memberPath("m1")).get("role").asString(), "staff");

    screen->_confirmDeleteUser("m1");
    screen->confirmDelete();
    settle(*screen);
    EXPECT_EQ(lastMessage(), cu::kNotOwnerDelete);
    EXPECT_TRUE(exists(memberPath("m1")));

    // An owner of another company has no rights here either.
    put("users/" + ownerUid, {{"companyId", "other"}, {"role", "owner"}});
    // Called on the service directly, without a screen. The role is owner again, but the profile
    // names another company, so both have to match.
    EXPECT_THROW(testsupport::await(cu::removeMember(db, ownerUid, kCompany, "m1")), cu::Refusal);
    EXPECT_TRUE(exists(memberPath("m1")));
}

TEST_F(UsersFlowTest, ANonOwnerViewerGetsNoDialogsAndCannotAdd) {
    seedOwnerCompany();
    put("users/" + ownerUid, {{"companyId", kCompany}, {"role", "manager"}});
    auto screen = open();
    // A manager may still see the list of members. Only the changes are closed to them.
    EXPECT_EQ(screen->page(), "members");
    screen->_showAddUserDialog();
    EXPECT_FALSE(screen->addDialog()["open"].toBool());
    // Skips the dialog that refused to open, to show that the operation holds the rule by itself.
    testsupport::await(screen->_addUser("b1", "Ikeja", "bob@example.com", "Bob", "staff"));
    EXPECT_EQ(lastMessage(), cu::kNotOwnerAdd);
    EXPECT_TRUE(invitations().empty());
}

// Without an owner member the company would have no owner.
TEST_F(UsersFlowTest, TheOwnerCannotRemoveOrDemoteThemselves) {
    seedOwnerCompany();
    // A second owner member, belonging to another user and stored with a capital O. It is refused
    // like the signed-in owner's own entry.
    put(memberPath("co"), {{"userId", "someone"}, {"name", "Co Owner"}, {"role", "Owner"}});
    EXPECT_THROW(testsupport::await(cu::removeMember(db, ownerUid, kCompany, ownerUid)),
                 cu::Refusal);
    EXPECT_THROW(testsupport::await(cu::removeMember(db, ownerUid, kCompany, "co")), cu::Refusal);
    // Fields in order: company, member id, name, role, branch id, branch name. Only the role would
    // change in effect, from owner to staff.
    cu::MemberEdit demote{kCompany, ownerUid, "Ade", "staff", kCompany, "Ade Stores"};
    EXPECT_THROW(testsupport::await(cu::editMember(db, ownerUid, demote)), cu::Refusal);
    EXPECT_TRUE(exists(memberPath(ownerUid)));
    EXPECT_EQ(read(memberPath(ownerUid)).get("role").asString(), "owner");
    EXPECT_EQ(read(memberPath("co")).get("role").asString(), "Owner");

    auto screen = open();
    // An id that is not among the loaded members opens no dialog, so there is nothing to confirm.
    screen->_confirmDeleteUser("unknown");
    EXPECT_FALSE(screen->deleteDialog()["open"].toBool());
}

TEST_F(UsersFlowTest, StoredIdsMustBeSinglePathSegments) {
    seedOwnerCompany();
    // An id is put into a document path. One with a slash would add a segment and address
    // something other than a member of this company, so it is rejected before it is used.
    EXPECT_THROW(testsupport::await(cu::removeMember(db, ownerUid, kCompany, "a/b")),
                 ostrel::ServiceError);
    EXPECT_THROW(testsupport::await(cu::removeMember(db, ownerUid, kCompany, "..")),
                 ostrel::ServiceError);
    // The branch id must pass the same test as the member id, although here it is a field of the
    // invitation.
    cu::Invite invite{kCompany, "b/1", "Ikeja", "bob@example.com", "Bob", "staff", ""};
    EXPECT_THROW(testsupport::await(cu::inviteMember(db, ownerUid, invite)), ostrel::ServiceError);
    EXPECT_TRUE(invitations().empty());
}

// The documents written here are the ones the sign-in accepts.
TEST_F(UsersFlowTest, TheInviteeIsAcceptedAtSignIn) {
    seedOwnerCompany();
    auto screen = open();
    invite(*screen, " Bob@Example.COM", "Bob Stone", 1, 2);
    // The owner's screen is closed before another account signs in, so it cannot react to the
    // change of user.
    screen.reset();

    QString error;
    // The address was typed with a space and capitals and the account uses the plain form. They
    // meet through the normalised address in the invitation.
    EXPECT_EQ(runGate("bob@example.com", true, &error), ostrel::InvitationGate::Page::Dashboard)
        << error.toStdString();
    const std::string bob = auth.currentUser()->uid();
    const cloud::Map profile = read("users/" + bob);
    EXPECT_EQ(profile.get("companyId").asString(), kCompany);
    EXPECT_EQ(profile.get("role").asString(), "manager");
    EXPECT_EQ(profile.get("branchId").asString(), "b2");
    const auto invs = invitations();
    ASSERT_EQ(invs.size(), 1u);
    // Accepting keeps the invitation document and changes its status. It is not deleted.
    EXPECT_EQ(invs[0].data().get("status").asString(), "accepted");
    // Follows the invitation's memberId to the document that was pending, which shows that the
    // same member was activated instead of a second one being added.
    const cloud::Map member = read(memberPath(invs[0].data().get("memberId").asString()));
    EXPECT_EQ(member.get("status").asString(), "active");
    EXPECT_EQ(member.get("userId").asString(), bob);
}

// An edited role used to leave the invitation's role behind, and the acceptance refused it.
TEST_F(UsersFlowTest, EditingAPendingMemberKeepsTheInvitationAcceptable) {
    seedOwnerCompany();
    auto screen = open();
    invite(*screen, "bob@example.com", "Bob", 2, 1);
    const std::string memberId = memberIdWithEmail("bob@example.com");
    screen->_showEditUserDialog(QString::fromStdString(memberId));
    // The dialog starts from the stored values: staff is index 2 and Ikeja is workplace 1.
    EXPECT_EQ(screen->editDialog()["roleIndex"].toInt(), 2);
    EXPECT_EQ(screen->editDialog()["workplaceIndex"].toInt(), 1);
    screen->chooseWorkplace(2);
    // Changes everything at once: a padded name, the role to admin (0) and, through the line
    // before, the workplace to Yaba.
    screen->saveEditUser("  Bob Stone ", 0);
    settle(*screen);
    EXPECT_EQ(lastMessage(), "User updated successfully.");
    EXPECT_FALSE(screen->editDialog()["open"].toBool());
    const cloud::Map member = read(memberPath(memberId));
    // Editing trims the name, whereas inviting stores the member's name as typed.
    EXPECT_EQ(member.get("name").asString(), "Bob Stone");
    EXPECT_EQ(member.get("role").asString(), "admin");
    EXPECT_EQ(member.get("branchId").asString(), "b2");
    // Address and status are not part of the edit and must survive it, or the pending invitation
    // could no longer be accepted.
    EXPECT_EQ(member.get("email").asString(), "bob@example.com");
    EXPECT_EQ(member.get("status").asString(), "pending");
    // The role is changed in both documents. Member and invitation have to agree when the invitee
    // signs in.
    EXPECT_EQ(invitations()[0].data().get("role").asString(), "admin");
    screen.reset();

    QString error;
    ASSERT_EQ(runGate("bob@example.com", true, &error), ostrel::InvitationGate::Page::Dashboard);
    // The profile made at acceptance carries the edited role and workplace, not those of the first
    // invitation.
    const cloud::Map profile = read("users/" + auth.currentUser()->uid());
    EXPECT_EQ(profile.get("companyId").asString(), kCompany);
    EXPECT_EQ(profile.get("role").asString(), "admin");
    EXPECT_EQ(profile.get("branchName").asString(), "Yaba");
}

TEST_F(UsersFlowTest, EditValidationKeepsTheDialogOpen) {
    seedOwnerCompany();
    put(memberPath("m1"), {{"name", "Bola"}, {"email", "bola@example.com"}, {"role", "Owner "}});
    // Rewrites the company without a name, so that it cannot serve as a workplace in the second
    // half of the test.
    put(std::string("companies/") + kCompany, {{"ownerId", ownerUid}});
    auto screen = open();
    screen->_showEditUserDialog("m1");
    ASSERT_TRUE(screen->editDialog()["open"].toBool());
    // "Owner " is not an invited role: the list starts at Staff.
    EXPECT_EQ(screen->editDialog()["roleIndex"].toInt(), 2);
    // Three spaces count as no name.
    screen->saveEditUser("   ", 2);
    settle(*screen);
    EXPECT_EQ(lastMessage(), cu::kNameRequired);
    // The unnamed company as workplace.
    screen->chooseWorkplace(0);
    screen->saveEditUser("Bola", 2);
    settle(*screen);
    EXPECT_EQ(lastMessage(), cu::kNoBranch);
    EXPECT_TRUE(screen->editDialog()["open"].toBool());
    // Neither refused save has touched the document.
    EXPECT_EQ(read(memberPath("m1")).get("name").asString(), "Bola");
}

TEST_F(UsersFlowTest, EditingADeletedMemberFailsAndKeepsTheDialogOpen) {
    seedOwnerCompany();
    put(memberPath("m1"), {{"name", "Bola"}, {"email", "bola@example.com"}});
    auto screen = open();
    screen->_showEditUserDialog("m1");
    // Deleted in the store behind the screen's back, so the open dialog now refers to a member
    // that is gone.
    testsupport::await(db.doc(memberPath("m1")).remove());
    screen->saveEditUser("Bola", 2);
    settle(*screen);
    EXPECT_TRUE(lastMessage().startsWith("Could not update user: ")) << lastMessage().toStdString();
    EXPECT_TRUE(screen->editDialog()["open"].toBool());
    // A failed edit must not bring the document back. Saving therefore has to need an existing
    // member and not create one.
    EXPECT_FALSE(exists(memberPath("m1")));
}

TEST_F(UsersFlowTest, DeletingAMemberRemovesAccess) {
    seedOwnerCompany();
    auto screen = open();
    // Two members are invited so that both states are covered: Bob accepts and becomes active,
    // Kemi stays pending.
    invite(*screen, "bob@example.com", "Bob", 2, 1);
    invite(*screen, "kemi@example.com", " Kemi ", 2, 1);
    screen.reset();
    // Bob joins.
    ASSERT_EQ(runGate("bob@example.com", true, nullptr), ostrel::InvitationGate::Page::Dashboard);
    backToOwner();
    // A new screen for the owner, loaded after Bob joined, so its list holds his active
    // membership.
    screen = open();
    const QString bobId = QString::fromStdString(memberIdWithEmail("bob@example.com"));
    const QString kemiId = QString::fromStdString(memberIdWithEmail("kemi@example.com"));
    for (const QString& id : {bobId, kemiId}) {
        screen->_confirmDeleteUser(id);
        ASSERT_TRUE(screen->deleteDialog()["open"].toBool());
        screen->confirmDelete();
        // Each deletion is finished before the next dialog opens.
        settle(*screen);
    }
    // Only the last two messages belong to the deletions, since the two invitations showed theirs
    // earlier. Kemi's name was stored with spaces around it and is shown without them.
    EXPECT_EQ(messages().mid(messages().size() - 2),
              (QStringList{"Bob deleted successfully.", "Kemi deleted successfully."}));
    EXPECT_EQ(screen->rows().size(), 1);
    // The invitations stay as they were.
    EXPECT_EQ(invitations().size(), 2u);
    screen.reset();

    QString error;
    // Bob's account exists already, hence no creation here. With his member document gone he gets
    // the error page instead of the dashboard.
    EXPECT_EQ(runGate("bob@example.com", false, &error), ostrel::InvitationGate::Page::Error);
    EXPECT_TRUE(error.contains("Your company membership has been removed.")) << error.toStdString();
    // Kemi's invitation is no longer honoured: her account gets a company of its own.
    runGate("kemi@example.com", true, nullptr);
    // Her account is created only now, after the deletion. The pending invitation still in the
    // store must not lead her into this company.
    EXPECT_NE(read("users/" + auth.currentUser()->uid()).get("companyId").asString(), kCompany);
}

TEST_F(UsersFlowTest, DeleteConfirmationTextsAndCancel) {
    seedOwnerCompany();
    // A blank name makes the texts fall back to general words: "this user" in the question and
    // "User" in the final message.
    put(memberPath("m1"), {{"name", " "}, {"email", "x@example.com"}});
    auto screen = open();
    screen->_confirmDeleteUser("m1");
    EXPECT_EQ(screen->deleteDialog()["title"], "Delete Company User");
    EXPECT_EQ(screen->deleteDialog()["question"],
              "Are you sure you want to delete this user?\n\nThis will remove this user from your "
              "company.");
    screen->cancelDelete();
    settle(*screen);
    // Cancelling leaves the member stored, so the same member can be used for the confirmed
    // deletion that follows.
    EXPECT_TRUE(exists(memberPath("m1")));
    screen->_confirmDeleteUser("m1");
    screen->confirmDelete();
    settle(*screen);
    EXPECT_EQ(lastMessage(), "User deleted successfully.");
}

// Another till invited the address after this screen loaded: the store decides.
TEST_F(UsersFlowTest, NoSecondPendingInvitationForTheSameAddress) {
    seedOwnerCompany();
    // Both screens load before anyone is invited, so the second one's list does not know of the
    // first one's invitation.
    auto first = open();
    auto second = open();
    invite(*first, "bob@example.com", "Bob", 2, 1);
    // Capitals in the address do not get past the check, and neither does the different role.
    invite(*second, "BOB@example.com", "Bob", 1, 1);
    EXPECT_EQ(lastMessage(), cu::kDuplicateEmail);
    EXPECT_EQ(invitations().size(), 1u);
    EXPECT_EQ(memberCount(), 2u);

    // Removed and invited again: only the new membership is offered.
    first->_confirmDeleteUser(QString::fromStdString(memberIdWithEmail("bob@example.com")));
    first->confirmDelete();
    settle(*first);
    invite(*first, "bob@example.com", "Bob", 0, 2);
    // The first invitation is still there next to the new one, but its member has been deleted.
    EXPECT_EQ(invitations().size(), 2u);
    first.reset();
    second.reset();
    ASSERT_EQ(runGate("bob@example.com", true, nullptr), ostrel::InvitationGate::Page::Dashboard);
    const cloud::Map profile = read("users/" + auth.currentUser()->uid());
    // Admin is the role of the second invitation. Staff would mean that the outdated one had been
    // accepted.
    EXPECT_EQ(profile.get("role").asString(), "admin");
    // The profile points at the one member document now stored for this address, the one written
    // by the second invitation.
    EXPECT_EQ(profile.get("memberId").asString(), memberIdWithEmail("bob@example.com"));
}

TEST_F(UsersFlowTest, AFailedInvitationWriteTakesTheMemberBack) {
    seedOwnerCompany();
    auto screen = open();
    // Makes the next commit that touches invitations fail with the link error. The later attempt
    // goes through.
    hooks().failNext("commit", kLinkDown, 1, "invitations");
    invite(*screen, "bob@example.com", "Bob", 2, 1);
    EXPECT_TRUE(lastMessage().startsWith("Could not add user: ")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains("link down"));
    EXPECT_TRUE(screen->addDialog()["open"].toBool());
    EXPECT_FALSE(screen->addingUser());
    EXPECT_TRUE(invitations().empty());
    // Only the owner is left. A member remaining without an invitation would block the retry as a
    // duplicate address.
    EXPECT_EQ(memberCount(), 1u);
    // And the address can be invited once the link is back.
    screen->submitAddUser("bob@example.com", "Bob", 2);
    settle(*screen);
    EXPECT_EQ(invitations().size(), 1u);
}

TEST_F(UsersFlowTest, ASecondAddPressWhileAddingIsIgnored) {
    seedOwnerCompany();
    auto screen = open();
    screen->_showAddUserDialog();
    // Set up before submitting, so the commit is caught and held, and the work stays unfinished
    // for as long as the test needs.
    auto held = hooks().deferNext("commit");
    screen->submitAddUser("bob@example.com", "Bob", 2);
    // Only when the commit has arrived is the first press surely under way. A second press made
    // earlier would prove nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(screen->addingUser());
    // Adds neither a second invitation nor a second member: the counts below are the same as after
    // one press.
    screen->submitAddUser("bob@example.com", "Bob", 2);
    held.release();
    settle(*screen);
    EXPECT_EQ(invitations().size(), 1u);
    EXPECT_EQ(memberCount(), 2u);
}

TEST_F(UsersFlowTest, AFailedLoadKeepsThePageData) {
    seedOwnerCompany();
    auto screen = open();
    ASSERT_EQ(screen->rows().size(), 1);
    // Written straight to the store, so a successful load would give two rows. The single row
    // below shows that the old list was kept.
    put(memberPath("m1"), {{"name", "Bola"}});
    hooks().failNext("query", kLinkDown);
    // The failure is reported as a message and does not escape the awaited load.
    testsupport::await(screen->_loadCompanyUsers());
    EXPECT_EQ(lastMessage(), "Could not load company users.");
    EXPECT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->page(), "members");
}

TEST_F(UsersFlowTest, AClosedScreenFinishesItsWritesAndShowsNothing) {
    seedOwnerCompany();
    auto screen = open();
    screen->_showAddUserDialog();
    // Holds the commit that touches invitations, so the screen is closed in the middle of its
    // work.
    auto held = hooks().deferNext("commit", "invitations");
    screen->submitAddUser("bob@example.com", "Bob", 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // Taken before the screen closes, for comparison with what has been shown at the end.
    const QStringList before = messages();
    // Destroys the screen while its operation is suspended. The operation must not use the screen
    // once it continues.
    screen.reset();
    held.release();
    // There is no screen left to settle, so the store itself shows when the write is done.
    ASSERT_TRUE(testsupport::waitUntil([&] { return invitations().size() == 1; }));
    // Gives a late message the chance to appear before the lists are compared.
    testsupport::drainEvents();
    EXPECT_EQ(messages(), before);
    EXPECT_EQ(memberCount(), 2u);
}

TEST_F(UsersFlowTest, PagesWithoutACompany) {
    // Signed out.
    auto screen = open();
    EXPECT_EQ(screen->page(), "unavailable");
    // No profile.
    const std::string uid = signIn("new@example.com");
    testsupport::await(screen->_loadCompanyUsers());
    EXPECT_EQ(screen->page(), "unavailable");
    // An owner without a company.
    put("users/" + uid, {{"role", " Owner"}});
    // The stored role has a space and a capital and still counts as owner: only owners are offered
    // to create a company.
    testsupport::await(screen->_loadCompanyUsers());
    EXPECT_EQ(screen->page(), "createCompany");
    // None of the three situations is reported as an error. They are told apart by the page alone.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(UsersFlowTest, TheLoaderLinksTheOwnersCompany) {
    const std::string uid = signIn(userstest::kOwnerEmail);
    put("users/" + uid, {{"role", "owner"}});
    // This company is known only by its ownerId, and its name stands in companyName with spaces
    // around it. The profile has no link to it yet.
    put("companies/c7", {{"companyName", "  Legacy Ltd "}, {"ownerId", uid}});
    auto screen = open();
    EXPECT_EQ(screen->page(), "members");
    EXPECT_EQ(screen->companyName(), "Legacy Ltd");
    EXPECT_EQ(*screen->companyId(), "c7");
    // Loading also writes: the company that was found is saved in the profile, and the role is
    // kept.
    const cloud::Map profile = read("users/" + uid);
    EXPECT_EQ(profile.get("companyId").asString(), "c7");
    EXPECT_EQ(profile.get("role").asString(), "owner");
}

TEST_F(UsersFlowTest, CreateCompanyNeedsOwnerAndBusinessName) {
    const std::string uid = signIn(userstest::kOwnerEmail);
    put("users/" + uid, {{"role", "staff"}});
    auto screen = open();
    // Called directly, since a staff member is not offered the page for it.
    testsupport::await(screen->_createCompany());
    EXPECT_EQ(lastMessage(), "Only the Owner can create a company.");
    put("users/" + uid, {{"role", "owner"}});
    // Loads the screen again so that it takes up the new role before the next attempt.
    testsupport::await(screen->_loadCompanyUsers());
    testsupport::await(screen->_createCompany());
    // The preferences are empty in this test, so there is no business name to give the company.
    EXPECT_EQ(lastMessage(), "Please enter your Business Name in Business Information first.");
    EXPECT_FALSE(screen->creatingCompany());
    EXPECT_TRUE(all("companies").empty());
}

TEST_F(UsersFlowTest, CreateCompanyWritesCompanyProfileAndOwnerMember) {
    const std::string uid = signIn(userstest::kOwnerEmail);
    put("users/" + uid, {{"role", "owner"}, {"name", "Ade"}});
    // The business name is stored under a key ending in the user's id, so accounts sharing a
    // device keep separate names. The spaces are trimmed before it becomes the company name.
    preferences->values["businessName_" + uid] = "  Ade Stores ";
    auto screen = open();
    ASSERT_EQ(screen->page(), "createCompany");
    testsupport::await(screen->_createCompany());
    EXPECT_EQ(lastMessage(), "Company created successfully.");
    const auto companies = all("companies");
    ASSERT_EQ(companies.size(), 1u);
    const std::string id = companies[0].id();
    const cloud::Map& company = companies[0].data();
    // Exactly id, name, ownerId and createdAt. An added field has to be added here as well.
    EXPECT_EQ(company.size(), 4u);
    EXPECT_EQ(company.get("id").asString(), id);
    EXPECT_EQ(company.get("name").asString(), "Ade Stores");
    EXPECT_EQ(company.get("ownerId").asString(), uid);
    EXPECT_TRUE(company.get("createdAt").isTimestamp());
    const cloud::Map profile = read("users/" + uid);
    EXPECT_EQ(profile.get("companyId").asString(), id);
    EXPECT_TRUE(profile.get("updatedAt").isTimestamp());
    // The profile is updated, not replaced: a field that company creation does not write is still
    // there.
    EXPECT_EQ(profile.get("name").asString(), "Ade");
    const cloud::Map owner = read("companies/" + id + "/members/" + uid);
    EXPECT_EQ(owner.get("role").asString(), "owner");
    EXPECT_EQ(owner.get("status").asString(), "active");
    // The owner's member entry takes the business name, not the personal name "Ade" from the
    // profile.
    EXPECT_EQ(owner.get("name").asString(), "Ade Stores");
    EXPECT_EQ(owner.get("email").asString(), userstest::kOwnerEmail);
    EXPECT_EQ(owner.find("createdAt"), nullptr);
    EXPECT_EQ(screen->page(), "members");
    EXPECT_EQ(screen->rows().size(), 1);

    // A second press on another till connects instead of creating again.
    put("users/" + uid, {{"role", "owner"}});
    // The link was just taken out of the profile. Loading finds the company by its owner and
    // restores it, so the members page opens.
    auto other = open();
    EXPECT_EQ(other->page(), "members");
    // Asks for a company although one exists for this owner. The count below stays at one, because
    // the existing company is connected.
    testsupport::await(cu::connectOrCreateCompany(db, uid, cu::NewCompany{"Ade Stores", "", ""}));
    EXPECT_EQ(all("companies").size(), 1u);
}

// The company is written with its owner's link and membership or not at all: a failure is
// shown and leaves nothing behind, and the next press creates the whole company with its
// owner member (a company written alone would only be connected to, never given its member).
TEST_F(UsersFlowTest, CreateCompanyFailureIsShown) {
    const std::string uid = signIn(userstest::kOwnerEmail);
    put("users/" + uid, {{"role", "owner"}});
    preferences->values["businessName_" + uid] = "Ade Stores";
    auto screen = open();
    // Fails the commit that carries the company document. As the link and the membership go in the
    // same commit, they fail with it.
    hooks().failNext("commit", kLinkDown, 1, "companies");
    testsupport::await(screen->_createCompany());
    EXPECT_TRUE(lastMessage().startsWith("Create company error: ")) << lastMessage().toStdString();
    EXPECT_FALSE(screen->creatingCompany());
    EXPECT_EQ(screen->page(), "createCompany");
    EXPECT_TRUE(all("companies").empty());
    // The profile must not point at a company that was never written.
    EXPECT_EQ(read("users/" + uid).find("companyId"), nullptr);

    // The injected failure is used up, so the same screen can try again without being reopened.
    testsupport::await(screen->_createCompany());
    const auto companies = all("companies");
    ASSERT_EQ(companies.size(), 1u);
    const std::string id = companies.front().id();
    EXPECT_EQ(read("users/" + uid).get("companyId").asString(), id);
    EXPECT_EQ(read("companies/" + id + "/members/" + uid).get("role").asString(), "owner");
    EXPECT_EQ(screen->page(), "members");
}

}  // namespace
