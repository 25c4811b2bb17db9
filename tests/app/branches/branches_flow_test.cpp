// The screen over the store: its start, the live list, create/edit/delete with their
// validation and failures, the branch overview, and a screen closed while it works.
#include <gtest/gtest.h>

#include <functional>

#include "branches_fixture.h"

using branchestest::at;
using ostrel::BranchesScreen;

namespace {

// Adds the two steps most tests here share: saving through the dialog and reading the stored
// branches behind the screen's back.
class BranchesFlowTest : public branchestest::BranchesFixture {
protected:
    // Saves the dialog and waits for its write.
    void save(BranchesScreen& screen, const QString& name, const QString& address = {},
              const QString& phone = {}, const QString& email = {}, int status = 0) {
        // The call only starts the write; settle then runs the event loop until the screen has no
        // running task, so checks after save see the final dialog, store and messages.
        screen.saveBranchDialog(name, address, phone, email, status);
        settle(screen);
    }
    // Reads the whole collection without the ordering the screen uses, so a branch the live list
    // would leave out still counts.
    std::vector<cloud::DocumentSnapshot> storedBranches() {
        return testsupport::await(db.collection("companies/c1/branches").get()).docs();
    }
};

// ---- Start ----

struct StartCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and free of
    // spaces and punctuation.
    const char* label;
    bool signedIn;
    // Looked at only when signedIn is true, and companyId is written only when both are true.
    bool profile;
    // Stored exactly as given, blanks included, so that the cases can check how the screen treats
    // them.
    const char* companyId;
    QString page;
    QStringList messages;
};

// Uses the plain fixture, since these tests need the screen before its company is known, and
// open() would wait for a first snapshot that a screen without a company has no list for.
class BranchesStartTest : public branchestest::BranchesFixture,
                          public ::testing::WithParamInterface<StartCase> {};

TEST_P(BranchesStartTest, ShowsTheListOrTheNoCompanyPage) {
    const StartCase& c = GetParam();
    if (c.signedIn) {
        signIn();
        if (c.profile)
            setProfile(cloud::Map{{"companyId", c.companyId}, {"role", "owner"}});
    }
    auto screen = makeScreen();
    // A new screen reports "loading" before anything has been awaited, so the user never sees the
    // no-company page flash up first.
    EXPECT_EQ(screen->page(), "loading");
    testsupport::await(screen->_loadCompanyInformation());
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(screen->page(), c.page);
    EXPECT_EQ(messages(), c.messages);
}

// " c1 " is trimmed and leads to the list, while two blanks trim to nothing and count as no
// company. An id with "/" is refused because companies/c1/branches/x would be the path of a
// branch, not of a company. Being signed out is not an error and shows no message.
INSTANTIATE_TEST_SUITE_P(
    Start, BranchesStartTest,
    ::testing::Values(
        StartCase{"signedIn", true, true, " c1 ", "list", {}},
        StartCase{"signedOut", false, false, "", "noCompany", {}},
        StartCase{"noProfile",
                  true,
                  false,
                  "",
                  "noCompany",
                  {"Unable to load branch information: Exception: User profile not found."}},
        StartCase{"blankCompany",
                  true,
                  true,
                  "  ",
                  "noCompany",
                  {"Unable to load branch information: Exception: Company information was not "
                   "found."}},
        StartCase{"companyIdNotOneSegment",
                  true,
                  true,
                  "c1/branches/x",
                  "noCompany",
                  {"Unable to load branch information: Invalid company id \"c1/branches/x\": "
                   "the id \"c1/branches/x\" contains \"/\"."}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The live list ----

TEST_F(BranchesFlowTest, ListFollowsTheStoreInCreationOrder) {
    member("admin");
    // The ids and the order of writing both disagree with the creation times: by id the list would
    // read Newest, Middle, Oldest, and by writing Oldest, Newest, Middle. Only sorting by
    // createdAt gives the expected order.
    seedBranch("z", "Oldest", 1);
    seedBranch("a", "Newest", 9);
    seedBranch("m", "Middle", 5);
    // Not part of the ordered query.
    put(branchPath("n"), {{"name", "No creation time"}});
    auto screen = open();
    EXPECT_EQ(cardNames(*screen), (QStringList{"Oldest", "Middle", "Newest"}));

    // Another till's changes arrive without a reload.
    put(branchPath("m"), {{"name", "Middle renamed"}, {"createdAt", at(5)}});
    testsupport::await(db.doc(branchPath("z")).remove());
    // The rename was written before the removal, so once the removal shows as two cards the new
    // name is expected with it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 2; }));
    EXPECT_EQ(cardNames(*screen), (QStringList{"Middle renamed", "Newest"}));
}

// Forwards to the embedded store and lets a test end every query stream with an error, as a
// broken watch stream would.
class BreakableDocuments : public cloud::DocumentBackend {
public:
    // Shares the inner store, so data written through the fixture's own db is also seen through
    // this wrapper.
    explicit BreakableDocuments(std::shared_ptr<cloud::DocumentBackend> inner)
        : m_inner(std::move(inner)) {}
    std::string generateId() override { return m_inner->generateId(); }
    // Hands back the inner task as it is. With no coroutine of its own, the wrapper adds no step
    // that could change the timing or the errors.
    QCoro::Task<cloud::DocumentData> getDocument(cloud::ResourcePath path) override {
        return m_inner->getDocument(std::move(path));
    }
    QCoro::Task<std::vector<cloud::DocumentData>> runQuery(cloud::QuerySpec query) override {
        return m_inner->runQuery(std::move(query));
    }
    QCoro::Task<void> commit(std::vector<cloud::Write> writes) override {
        return m_inner->commit(std::move(writes));
    }
    QCoro::Task<std::unique_ptr<cloud::TransactionSession>> beginTransaction() override {
        return m_inner->beginTransaction();
    }
    std::unique_ptr<cloud::WatchHandle> watchQuery(
        cloud::QuerySpec query, std::function<void(std::vector<cloud::DocumentData>)> onResult,
        std::function<void(const cloud::Exception&)> onError) override {
        // Has to copy the callback before the next statement moves it into the store. Both then
        // hold one: the store for its own errors, the test for the ones it makes up.
        m_onError.push_back(onError);
        return m_inner->watchQuery(std::move(query), std::move(onResult), std::move(onError));
    }
    // Not recorded, so breakStreams ends query watches and leaves document watches running.
    std::unique_ptr<cloud::WatchHandle> watchDocument(
        cloud::ResourcePath path, std::function<void(cloud::DocumentData)> onResult,
        std::function<void(const cloud::Exception&)> onError) override {
        return m_inner->watchDocument(std::move(path), std::move(onResult), std::move(onError));
    }
    // Calls the listeners directly, on the caller's stack. Callbacks are not dropped when a watch
    // ends, so call this while the screens that opened the watches are alive.
    void breakStreams(const cloud::Exception& error) {
        for (const auto& onError : m_onError)
            onError(error);
    }

private:
    std::shared_ptr<cloud::DocumentBackend> m_inner;
    std::vector<std::function<void(const cloud::Exception&)>> m_onError;
};

TEST_F(BranchesFlowTest, StreamErrorReplacesTheList) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    // The screen gets a service over the wrapper, while the fixture seeds through its own db; both
    // end in the same embedded store.
    auto documents = std::make_shared<BreakableDocuments>(backend->services().documents);
    auto screen = std::make_unique<BranchesScreen>(
        std::make_shared<ostrel::DatabaseService>(cloud::Firestore(documents), auth), false);
    testsupport::await(screen->_loadCompanyInformation());
    // The list must be on show first: this proves that the stream is registered with the wrapper
    // and that the error replaces real content.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->listState() == "list"; }));
    documents->breakStreams(cloud::Exception(cloud::codes::kPermissionDenied, "no access"));
    // No event loop runs in between, because the error callback has already changed the state when
    // breakStreams returns.
    EXPECT_EQ(screen->listState(), "error");
    // The text is a fixed sentence, an empty line, then the error as its code in brackets and its
    // message.
    EXPECT_EQ(screen->listError(), "Unable to load branches.\n\n[permission-denied] no access");
}

// ---- Create and edit ----

struct SaveCase {
    const char* label;
    QString name, address, phone, email;
    // Position in the dialog's status choice: 0 is stored as "active" and 1 as "inactive". A value
    // outside these, such as 7, is stored as "active".
    int status;
    // Expected: a refusal message (nothing written), or the stored fields.
    QString refusal;
    // Lists just the fields the case cares about; the test compares these and leaves the other
    // values alone. It stays empty for a refusal.
    cloud::Map stored;
};

// Builds on BranchesFlowTest for save and storedBranches; each case runs over a fresh backend, so
// the store holds no branch before the save.
class BranchesCreateTest : public BranchesFlowTest,
                           public ::testing::WithParamInterface<SaveCase> {};

TEST_P(BranchesCreateTest, StoresTheTrimmedFieldsOrRefuses) {
    const SaveCase& c = GetParam();
    member("owner");
    auto screen = open();
    screen->_showBranchDialog();
    ASSERT_EQ(screen->branchDialog()["title"].toString(), "Add Branch");
    ASSERT_EQ(screen->branchDialog()["saveLabel"].toString(), "Create Branch");
    save(*screen, c.name, c.address, c.phone, c.email, c.status);
    const auto branches = storedBranches();
    // A refused save must leave three things: an empty store, an open dialog so the input can be
    // corrected, and the one message. The return skips the checks that need a stored branch.
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(branches.empty());
        EXPECT_TRUE(screen->branchDialog()["open"].toBool());
        EXPECT_EQ(messages(), QStringList{c.refusal});
        return;
    }
    ASSERT_EQ(branches.size(), 1u);
    const cloud::Map& doc = branches[0].data();
    // Compares the complete list of keys in order, so a field added, dropped or moved fails here
    // even if no case names it.
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"id", "name", "address", "phone", "email",
                                                    "status", "createdAt", "createdBy"}));
    // The document carries its own id as a field, and the two must agree.
    EXPECT_EQ(doc.get("id"), cloud::Value(branches[0].id()));
    for (const auto& [key, value] : c.stored)
        EXPECT_EQ(doc.get(key), value) << key;
    // Only the type can be checked, since the test does not know the moment of the write.
    EXPECT_TRUE(doc.get("createdAt").isTimestamp());
    EXPECT_EQ(doc.get("createdBy"), cloud::Value(uid));
    EXPECT_FALSE(screen->branchDialog()["open"].toBool());
    EXPECT_EQ(messages(), QStringList{"Branch created successfully."});
    // The save does not have to add the card itself; it is enough that the live list delivers it,
    // which can come after the write has settled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 1; }));
}

// "  Main Branch " is stored as "Main Branch", and the other text fields lose their outer blanks
// too. Empty optional fields are stored as empty strings and not left out. The name is the one
// required text: " \t " trims to nothing and is refused like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Create, BranchesCreateTest,
    ::testing::Values(
        SaveCase{"trimmed",
                 "  Main Branch ",
                 " 1 Allen Ave ",
                 " 0801 ",
                 " m@example.com ",
                 0,
                 {},
                 {{"name", "Main Branch"},
                  {"address", "1 Allen Ave"},
                  {"phone", "0801"},
                  {"email", "m@example.com"},
                  {"status", "active"}}},
        SaveCase{"inactive",
                 "Yaba",
                 "",
                 "",
                 "",
                 1,
                 {},
                 {{"name", "Yaba"},
                  {"address", ""},
                  {"phone", ""},
                  {"email", ""},
                  {"status", "inactive"}}},
        SaveCase{"statusOutOfRangeIsActive", "Yaba", "", "", "", 7, {}, {{"status", "active"}}},
        SaveCase{"emptyName", "", "Lagos", "", "", 0, "Please enter a branch name.", {}},
        SaveCase{"blankName", " \t ", "", "", "", 0, "Please enter a branch name.", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BranchesFlowTest, EditUpdatesOnlyTheEditedFields) {
    member("owner");
    // The stored status has a capital letter on purpose: the dialog must still select index 1 for
    // "Inactive", so it cannot compare the text exactly.
    seedBranch("b1", "Ikeja", 1,
               {{"address", "Old"}, {"status", "Inactive"}, {"createdBy", "someone"}});
    auto screen = open();
    screen->_showBranchDialog("b1");
    const QVariantMap dialog = screen->branchDialog();
    EXPECT_EQ(dialog["title"].toString(), "Edit Branch");
    EXPECT_EQ(dialog["saveLabel"].toString(), "Save Changes");
    EXPECT_EQ(dialog["name"].toString(), "Ikeja");
    EXPECT_EQ(dialog["address"].toString(), "Old");
    EXPECT_EQ(dialog["statusIndex"].toInt(), 1);
    // Changes the name, address, phone and status at once; the outer blanks of " Ikeja Central "
    // and "New " must be gone in the store.
    save(*screen, " Ikeja Central ", "New ", "0803", "", 0);
    const cloud::Map doc = read(branchPath("b1"));
    EXPECT_EQ(doc.get("name"), cloud::Value("Ikeja Central"));
    EXPECT_EQ(doc.get("address"), cloud::Value("New"));
    EXPECT_EQ(doc.get("phone"), cloud::Value("0803"));
    EXPECT_EQ(doc.get("status"), cloud::Value("active"));
    EXPECT_TRUE(doc.get("updatedAt").isTimestamp());
    // The creation time and creator were not part of the dialog. They survive only if the save
    // updates fields and does not replace the document.
    EXPECT_EQ(doc.get("createdAt"), cloud::Value(at(1)));
    EXPECT_EQ(doc.get("createdBy"), cloud::Value("someone"));
    EXPECT_EQ(messages(), QStringList{"Branch updated successfully."});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return cardNames(*screen) == QStringList{"Ikeja Central"}; }));
}

TEST_F(BranchesFlowTest, EditOfABranchDeletedMeanwhileFailsAndKeepsTheDialog) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    screen->_showBranchDialog("b1");
    // Removed behind the open dialog, as another user would do it. The save then has no document
    // to update.
    testsupport::await(db.doc(branchPath("b1")).remove());
    save(*screen, "Ikeja");
    // A save that wrote the whole document would bring the deleted branch back; this check rules
    // that out.
    EXPECT_FALSE(exists(branchPath("b1")));
    EXPECT_TRUE(screen->branchDialog()["open"].toBool());
    // With saving still true, later presses would be ignored and the open dialog would be of no
    // use.
    EXPECT_FALSE(screen->branchDialog()["saving"].toBool());
    const QStringList shownNow = messages();
    ASSERT_EQ(shownNow.size(), 1);
    // Compares just the start, because the text after the code comes from the store.
    EXPECT_TRUE(shownNow[0].startsWith("Unable to save branch: [not-found]"))
        << shownNow[0].toStdString();
}

TEST_F(BranchesFlowTest, FailedCreateShowsTheErrorAndTheDialogStaysOpenForARetry) {
    member("owner");
    auto screen = open();
    screen->_showBranchDialog();
    // Set after the screen is open, so that the next commit is the one from the save. It fails
    // once, which lets the second save below succeed without any reset.
    hooks().failNext("commit", cloud::Exception(cloud::codes::kUnavailable, "link down"));
    save(*screen, "Ikeja");
    EXPECT_TRUE(storedBranches().empty());
    EXPECT_TRUE(screen->branchDialog()["open"].toBool());
    // The typed name has to survive the failure, or the user would have to enter it again for the
    // retry.
    EXPECT_EQ(screen->branchDialog()["name"].toString(), "Ikeja");
    EXPECT_EQ(messages(), QStringList{"Unable to save branch: [unavailable] link down"});
    save(*screen, "Ikeja");
    EXPECT_EQ(storedBranches().size(), 1u);
    EXPECT_FALSE(screen->branchDialog()["open"].toBool());
}

// The screen read "owner" when it opened; the operation reads the role again when it writes,
// so an account that lost the role meanwhile changes nothing.
struct LostRoleCase {
    const char* name;
    // Only starts the action; the test waits for it afterwards, so a case must not expect the
    // result inside the lambda.
    std::function<void(BranchesScreen&)> act;
    const char* message;
};

class BranchesLostRoleTest : public BranchesFlowTest,
                             public ::testing::WithParamInterface<LostRoleCase> {};

TEST_P(BranchesLostRoleTest, TheWriteChecksTheRoleItselfAndLeavesTheBranches) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    // Without this the test could pass for the wrong reason: the screen must still take the user
    // for an owner, so that the refusal comes from the write.
    ASSERT_TRUE(screen->_canManageBranches());
    // Keeps the company and changes just the role, so the operation finds the company and stops at
    // the role check.
    setProfile(cloud::Map{{"companyId", branchestest::kCompany}, {"role", "staff"}, {"name", "Ada"}});
    GetParam().act(*screen);
    settle(*screen);
    // One check serves all three actions: a create would give two branches, an edit another name,
    // and a delete none.
    const auto branches = storedBranches();
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches.front().data().get("name"), cloud::Value("Ikeja"));
    EXPECT_EQ(messages(), QStringList{GetParam().message});
}

// Each action goes the way a user would, opening the dialog or question first and then confirming
// it, since the second call works on what the first one opened.
INSTANTIATE_TEST_SUITE_P(
    Actions, BranchesLostRoleTest,
    ::testing::Values(
        LostRoleCase{"create",
                     [](BranchesScreen& s) {
                         s._showBranchDialog();
                         s.saveBranchDialog("Yaba", "", "", "", 0);
                     },
                     "Unable to save branch: Exception: Only the company owner can manage branches."},
        LostRoleCase{"edit",
                     [](BranchesScreen& s) {
                         s._showBranchDialog("b1");
                         s.saveBranchDialog("Renamed", "", "", "", 0);
                     },
                     "Unable to save branch: Exception: Only the company owner can manage branches."},
        LostRoleCase{"delete",
                     [](BranchesScreen& s) {
                         s._deleteBranch("b1");
                         s.confirmDelete();
                     },
                     "Unable to delete branch: Exception: Only the company owner can manage branches."}),
    [](const auto& info) { return std::string(info.param.name); });

// A second press while the first save is stored would create the branch twice.
TEST_F(BranchesFlowTest, RepeatedPressesWhileSavingCreateOneBranch) {
    member("owner");
    auto screen = open();
    screen->_showBranchDialog();
    // Must be in place before the save. It parks the commit until release, which holds the screen
    // in its saving state for as long as the test needs.
    auto held = hooks().deferNext("commit");
    screen->saveBranchDialog("Ikeja", "", "", "", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(screen->branchDialog()["saving"].toBool());
    // Both presses come while saving is true. They must be dropped without a message, so that one
    // branch and one success message remain after the release.
    screen->saveBranchDialog("Ikeja", "", "", "", 0);
    screen->saveBranchDialog("Ikeja", "", "", "", 0);
    held.release();
    settle(*screen);
    EXPECT_EQ(storedBranches().size(), 1u);
    EXPECT_EQ(messages(), QStringList{"Branch created successfully."});
}

TEST_F(BranchesFlowTest, SaveWithoutAccountIsRefused) {
    member("owner");
    auto screen = open();
    screen->_showBranchDialog();
    // Signed out after the dialog opened, so the save has to look up the account anew. With no
    // account there is no company to find, and the message names that and not the role.
    signOut();
    save(*screen, "Ikeja");
    EXPECT_TRUE(screen->branchDialog()["open"].toBool());
    EXPECT_EQ(messages(), QStringList{"Unable to save branch: Exception: Your company information "
                                      "could not be found."});
}

// ---- Delete ----

TEST_F(BranchesFlowTest, DeleteAsksByNameAndRemovesOnlyTheBranch) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    // Has no name, so the question falls back to "this branch" and the card further down to
    // "Unnamed Branch".
    put(branchPath("b2"), {{"createdAt", at(2)}});
    put("companies/c1/members/m1", {{"name", "Bola"}, {"role", "staff"}, {"branchId", "b1"}});
    put("companies/c1/customers/k1", {{"name", "Tunde"}, {"branchId", "b1"}});
    auto screen = open();

    // Opens the question and deletes nothing yet; cancelling must leave the branch in the store.
    screen->_deleteBranch("b2");
    EXPECT_EQ(screen->deleteDialog()["question"].toString(),
              "Are you sure you want to delete \"this branch\"?");
    screen->cancelDelete();
    EXPECT_FALSE(screen->deleteDialog()["open"].toBool());
    EXPECT_TRUE(exists(branchPath("b2")));

    screen->_deleteBranch("b1");
    EXPECT_EQ(screen->deleteDialog()["title"].toString(), "Delete Branch");
    EXPECT_EQ(screen->deleteDialog()["question"].toString(),
              "Are you sure you want to delete \"Ikeja\"?");
    screen->confirmDelete();
    settle(*screen);
    EXPECT_FALSE(exists(branchPath("b1")));
    EXPECT_EQ(messages(), QStringList{"Branch deleted successfully."});
    // Members and records keep pointing at the id.
    EXPECT_EQ(read("companies/c1/members/m1").get("branchId"), cloud::Value("b1"));
    EXPECT_EQ(read("companies/c1/customers/k1").get("branchId"), cloud::Value("b1"));
    // The branch that was cancelled before is the one left, and the card goes away through the
    // live list, which may lag behind the delete.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->cards().size() == 1; }));
    EXPECT_EQ(cardNames(*screen), QStringList{"Unnamed Branch"});
}

TEST_F(BranchesFlowTest, FailedDeleteSaysSoAndKeepsTheBranch) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    screen->_deleteBranch("b1");
    // Asking the question needs no commit, so the failure waits for the one that confirmDelete
    // starts.
    hooks().failNext("commit", cloud::Exception(cloud::codes::kUnavailable, "link down"));
    screen->confirmDelete();
    settle(*screen);
    EXPECT_TRUE(exists(branchPath("b1")));
    EXPECT_EQ(messages(), QStringList{"Unable to delete branch: [unavailable] link down"});
}

// ---- Overview ----

TEST_F(BranchesFlowTest, OverviewGroupsTheBranchMembersAndListsAllItsCustomers) {
    // A staff account is enough here: the overview only reads, unlike the actions that need the
    // owner role.
    member("staff");
    seedBranch("b1", "Ikeja", 1);
    // "Manager" is counted although the role is capitalised, so case does not matter, and " Bola "
    // is shown trimmed.
    put("companies/c1/members/m1", {{"name", " Bola "},
                                    {"email", "bola@example.com"},
                                    {"role", "Manager"},
                                    {"branchId", "b1"}});
    // Has no name, so the email takes its place as title and also stays as subtitle. The pending
    // status does not keep the member out.
    put("companies/c1/members/m2", {{"email", "ade@example.com"},
                                    {"role", "admin"},
                                    {"status", "pending"},
                                    {"branchId", "b1"}});
    // With a blank name and no email both sources of a title are gone, which gives "Unknown" and
    // an empty subtitle.
    put("companies/c1/members/m3", {{"name", "  "}, {"role", "staff"}, {"branchId", "b1"}});
    // The owner, an untrimmed role and another branch's or the company's members are left out.
    put("companies/c1/members/m4", {{"name", "Owner"}, {"role", "owner"}, {"branchId", "b1"}});
    put("companies/c1/members/m5", {{"name", "Spaced"}, {"role", "staff "}, {"branchId", "b1"}});
    put("companies/c1/members/m6", {{"name", "Other"}, {"role", "staff"}, {"branchId", "b2"}});
    put("companies/c1/members/m7", {{"name", "Company"}, {"role", "staff"}, {"branchId", "c1"}});
    put("companies/c1/customers/k1", {{"name", "Tunde"}, {"phone", "0809"}, {"branchId", "b1"}});
    // Marked as deleted and without a name, yet still counted and listed as "Unnamed Customer";
    // this is the second of the two customers.
    put("companies/c1/customers/k2", {{"isDeleted", true}, {"branchId", "b1"}});
    put("companies/c1/customers/k3", {{"name", "Elsewhere"}, {"branchId", "b2"}});
    auto screen = open();

    screen->_showBranchOverview("b1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
    const QVariantMap o = screen->overview();
    EXPECT_EQ(o["name"].toString(), "Ikeja");
    EXPECT_EQ(o["heading"].toString(), "Branch Overview");
    QStringList counts;
    // Flattens each entry to a line of icon, count and label, so one comparison covers the values
    // and their order.
    for (const auto& c : o["counts"].toList())
        counts << c.toMap()["icon"].toString() + " " + c.toMap()["count"].toString() + " " +
                      c.toMap()["label"].toString();
    EXPECT_EQ(counts, (QStringList{"groups 1 Managers", "admin_panel_settings 1 Admins",
                                   "badge 1 Staff", "people 2 Customers"}));
    QStringList lines;
    // Turns the nested sections into flat text, "# " before a title and "icon|title|subtitle" for
    // a line, so a failure prints the whole page at once.
    for (const auto& s : o["sections"].toList()) {
        lines << "# " + s.toMap()["title"].toString();
        for (const auto& l : s.toMap()["lines"].toList())
            lines << l.toMap()["icon"].toString() + "|" + l.toMap()["title"].toString() + "|" +
                         l.toMap()["subtitle"].toString();
    }
    EXPECT_EQ(lines, (QStringList{"# Managers", "person|Bola|bola@example.com", "# Admins",
                                  "admin_panel_settings|ade@example.com|ade@example.com", "# Staff",
                                  "badge|Unknown|", "# Customers", "person_outline|Tunde|0809",
                                  "person_outline|Unnamed Customer|"}));
    screen->closeOverview();
    EXPECT_FALSE(screen->overview()["open"].toBool());
}

TEST_F(BranchesFlowTest, EmptyOverviewSaysSoInEverySection) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    screen->_showBranchOverview("b1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->overview()["open"].toBool(); }));
    QStringList empty;
    // The sections are present even with nothing in them, and each brings its own text; the order
    // is managers, admins, staff, customers.
    for (const auto& s : screen->overview()["sections"].toList())
        empty << s.toMap()["emptyText"].toString();
    EXPECT_EQ(empty,
              (QStringList{"No manager assigned.", "No admin assigned to this branch.",
                           "No staff assigned to this branch.", "No customers in this branch."}));
}

TEST_F(BranchesFlowTest, FailedOverviewQuerySaysSo) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    // Set after open(), so it hits a query of the overview and not one made while the screen was
    // starting.
    hooks().failNext("query", cloud::Exception(cloud::codes::kUnavailable, "link down"));
    screen->_showBranchOverview("b1");
    settle(*screen);
    // No half-filled overview may appear: one failed query keeps the page closed and leaves just
    // the message.
    EXPECT_FALSE(screen->overview()["open"].toBool());
    EXPECT_EQ(messages(), QStringList{"Unable to load branch overview: [unavailable] link down"});
}

// ---- A screen closed while it works ----

TEST_F(BranchesFlowTest, ClosedScreenLetsTheWriteFinishAndShowsNothing) {
    member("owner");
    auto screen = open();
    screen->_showBranchDialog();
    auto held = hooks().deferNext("commit");
    screen->saveBranchDialog("Ikeja", "", "", "", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // Destroys the screen while its commit is parked. The write must not depend on the screen any
    // more, nor touch it when it goes on.
    screen.reset();
    held.release();
    // settle needs a living screen, so the test polls the store to see the write arrive.
    EXPECT_TRUE(testsupport::waitUntil([&] { return storedBranches().size() == 1; }));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(BranchesFlowTest, ClosedScreenIgnoresItsOverviewAndLoad) {
    member("owner");
    seedBranch("b1", "Ikeja", 1);
    auto screen = open();
    auto held = hooks().deferNext("query");
    screen->_showBranchOverview("b1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    screen.reset();
    // The query ends with an error after its screen is gone. An open screen would show a message
    // for it, a closed one must not.
    held.fail(cloud::Exception(cloud::codes::kUnavailable, "link down"));

    auto second = makeScreen();
    auto heldProfile = hooks().deferNext("get");
    // The test keeps the task itself, so it can still wait for the load after the screen has been
    // destroyed.
    auto loading = second->_loadCompanyInformation();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heldProfile.reached(); }));
    second.reset();
    heldProfile.release();
    // The load resumes with the profile but without its screen, and must still run to its end; a
    // task that never finished would hang or fail here.
    testsupport::await(std::move(loading));
    // Lets queued messages through first, so a late one from either closed screen would be seen.
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
