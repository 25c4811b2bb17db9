// The writes of the platform notices: who may write, what each write stores, and the checks
// that refuse bad texts before anything is written.
#include <gtest/gtest.h>

#include <functional>

#include "announcements_fixture.h"
#include "models/account_documents.h"

namespace an = ostrel::announcements;
using announcementstest::NoticesFixture;

namespace {

// Drops the id that createAnnouncement yields, so that the create fits the Task<void> signature
// shared by the other writes in the rights test. Both parameters are taken by value: the coroutine
// keeps its own copies while it is suspended.
QCoro::Task<void> createOne(cloud::Firestore db, std::string uid) {
    auto creating = an::createAnnouncement(db, uid, {"Hello", "World", "published"});
    co_await std::move(creating);
}

// One value per kind of account tried. mixedCaseRole and wrongRole differ from platformOwner only
// in the role text stored in their platformOwners document.
enum class Account { platformOwner, mixedCaseRole, companyOwner, wrongRole, signedOut };

struct RightsCase {
    const char* name;
    Account account;
    bool allowed;
};

// Runs the same six writes once per account. An allowed account must get through all of them, a
// refused one through none.
class RightsTest : public NoticesFixture, public ::testing::WithParamInterface<RightsCase> {
protected:
    // Signs the case's account in; returns the uid the writes are made under.
    std::string signInAs(Account account) {
        // The branches that sign in by hand also store the id in the fixture's uid, as the tests
        // further down expect to find it there.
        switch (account) {
        case Account::platformOwner:
            return platformOwner();
        case Account::mixedCaseRole:
            uid = signIn("mixed@example.com");
            // Blanks and capitals around the right role must not lock the owner out: this account
            // is expected to be allowed.
            put("platformOwners/" + uid, {{"role", " Platform_Owner "}});
            return uid;
        case Account::companyOwner:
            return companyOwner();
        case Account::wrongRole:
            uid = signIn("admin@example.com");
            // The document exists but names another role, so a check that only looked for the
            // document would let this account write.
            put("platformOwners/" + uid, {{"role", "admin"}});
            return uid;
        case Account::signedOut:
            return "";
        }
        // Reached only by a value that matches no enumerator. Without it control could run off the
        // end of a function that returns a string, which is undefined behaviour.
        return "";
    }
};

// Every writer checks the platformOwners document itself: the view is not the only way in.
TEST_P(RightsTest, OnlyPlatformOwnersWrite) {
    // The target exists before any write is tried, so a refused edit, status change or delete
    // fails for the account's rights and not because the document is absent.
    seedAnnouncement("a1", "Old", "draft");
    const std::string writer = signInAs(GetParam().account);
    // Taken before the writes, to prove afterwards that a refused account changed no field at all.
    const cloud::Map before = read("platformAnnouncements/a1");

    using Write = std::function<QCoro::Task<void>()>;
    // The closures only start a write when the loop calls them, so each runs after the one before
    // has finished. The order matters: edit and status need a1, therefore the delete comes last.
    // They capture by reference, which holds because the vector is used up within this test body.
    const std::vector<std::pair<const char*, Write>> writes = {
        {"create", [&] { return createOne(db, writer); }},
        {"edit", [&] { return an::editAnnouncement(db, writer, "a1", "New", "Text"); }},
        {"status", [&] { return an::changeAnnouncementStatus(db, writer, "a1", "published"); }},
        {"settings",
         [&] { return an::savePlatformSettings(db, writer, {"Name", "", "", "", "", "", ""}); }},
        {"maintenance",
         [&] {
             // No return time is given, which the save must accept for a notice that is switched
             // on.
             return an::saveMaintenance(db, writer, {true, "Down", std::nullopt});
         }},
        {"delete", [&] { return an::deleteAnnouncement(db, writer, "a1"); }},
    };
    for (const auto& [what, write] : writes) {
        // Names the write in a failure message, since all six share the same two expectations.
        SCOPED_TRACE(what);
        if (GetParam().allowed) {
            EXPECT_NO_THROW(testsupport::await(write()));
        } else {
            // Takes the task itself, not an awaited result, and also pins the error code: a
            // failure of another kind would not count as a refusal.
            EXPECT_CLOUD_ERROR(write(), "permission-denied");
        }
    }
    if (!GetParam().allowed) {
        EXPECT_EQ(count("platformAnnouncements"), 1u);
        // Compares the whole document, so a stray updatedBy or timestamp left by a refused write
        // would show up as well.
        EXPECT_EQ(read("platformAnnouncements/a1"), before);
        EXPECT_FALSE(exists("platformSettings/general"));
        EXPECT_FALSE(exists("platformMaintenance/status"));
    } else {
        // The allowed account created one notice and deleted a1, so the count goes 1, 2, 1. The
        // count alone would look the same as for a refused account, hence the separate check that
        // a1 is gone.
        EXPECT_FALSE(exists("platformAnnouncements/a1"));
        EXPECT_EQ(count("platformAnnouncements"), 1u);  // the created one
    }
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Accounts, RightsTest,
    ::testing::Values(RightsCase{"platformOwner", Account::platformOwner, true},
                      RightsCase{"roleReadNormalised", Account::mixedCaseRole, true},
                      RightsCase{"companyOwner", Account::companyOwner, false},
                      RightsCase{"otherRole", Account::wrongRole, false},
                      RightsCase{"signedOut", Account::signedOut, false}),
    [](const auto& info) { return std::string(info.param.name); });

class StoreTest : public NoticesFixture {};

// Creates one notice of each status and reads both back: publishedAt is set for the published one
// only, while createdAt is set for the draft too.
TEST_F(StoreTest, CreateKeepsPublishedAtExactlyWhilePublished) {
    platformOwner();
    // The awaited result is the id of the new document, the only way for the test to find it
    // again. The blanks around both texts are there to be trimmed.
    const std::string draft =
        testsupport::await(an::createAnnouncement(db, uid, {"  Draft  ", " Body ", "draft"}));
    const std::string live =
        testsupport::await(an::createAnnouncement(db, uid, {"Live", "Body", "published"}));
    const cloud::Map d = read("platformAnnouncements/" + draft);
    EXPECT_EQ(d.get("title").asString(), "Draft");
    EXPECT_EQ(d.get("message").asString(), "Body");
    EXPECT_EQ(d.get("status").asString(), "draft");
    EXPECT_TRUE(d.get("publishedAt").isNull());
    EXPECT_TRUE(d.get("createdAt").isTimestamp());
    EXPECT_EQ(d.get("createdBy").asString(), uid);
    EXPECT_EQ(d.get("updatedBy").asString(), uid);
    // The id lives in the document's path only. A copy among the fields could come to disagree
    // with it.
    EXPECT_FALSE(d.contains("id"));
    const cloud::Map l = read("platformAnnouncements/" + live);
    EXPECT_EQ(l.get("status").asString(), "published");
    EXPECT_TRUE(l.get("publishedAt").isTimestamp());
}

// Walks one notice through publish, edit, unpublish and publish again. The status change owns
// publishedAt; the edit must leave both it and the status alone.
TEST_F(StoreTest, PublishUnpublishAndEditMoveOnlyTheirFields) {
    platformOwner();
    seedAnnouncement("a1", "Title", "draft");
    testsupport::await(an::changeAnnouncementStatus(db, uid, "a1", "published"));
    // Kept so that the stamp can be compared after the edit and after the second publishing.
    const cloud::Value first = read("platformAnnouncements/a1").get("publishedAt");
    ASSERT_TRUE(first.isTimestamp());

    testsupport::await(an::editAnnouncement(db, uid, "a1", " New title ", "New body"));
    cloud::Map edited = read("platformAnnouncements/a1");
    EXPECT_EQ(edited.get("title").asString(), "New title");
    EXPECT_EQ(edited.get("status").asString(), "published");
    // Equal to the first stamp: correcting the text of a live notice must not make it look newly
    // published.
    EXPECT_EQ(edited.get("publishedAt"), first);

    testsupport::await(an::changeAnnouncementStatus(db, uid, "a1", "draft"));
    EXPECT_TRUE(read("platformAnnouncements/a1").get("publishedAt").isNull());
    testsupport::await(an::changeAnnouncementStatus(db, uid, "a1", "published"));
    const cloud::Value again = read("platformAnnouncements/a1").get("publishedAt");
    ASSERT_TRUE(again.isTimestamp());
    // Not strictly greater, because two publishings in quick succession may carry the same time. A
    // stamp older than the first would mean that a stale value was restored.
    EXPECT_GE(again.asTimestamp(), first.asTimestamp());
}

// Both changes need an existing document. Had they been written as a merge or a plain set, they
// would have brought a deleted notice back with only some of its fields, which the final count of
// 0 rules out.
TEST_F(StoreTest, EditOfAGoneAnnouncementFailsAndCreatesNothing) {
    platformOwner();
    EXPECT_CLOUD_ERROR(an::editAnnouncement(db, uid, "gone", "T", "M"), "not-found");
    EXPECT_CLOUD_ERROR(an::changeAnnouncementStatus(db, uid, "gone", "published"), "not-found");
    EXPECT_EQ(count("platformAnnouncements"), 0u);
}

TEST_F(StoreTest, IdsThatAreNotOneSegmentAreRefusedBeforeWriting) {
    platformOwner();
    seedAnnouncement("a1", "Keep", "draft");
    // An id is one segment of a document path. With a1/x the path would become
    // platformAnnouncements/a1/x, three segments long, which no longer names a document of this
    // collection.
    for (const char* bad : {"a1/x", "..", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(testsupport::await(an::deleteAnnouncement(db, uid, bad)),
                     ostrel::docs::InvalidIdError);
    }
    // The bad id a1/x begins with a real one, so this also shows that the id was not cut down to
    // a1 and that notice deleted.
    EXPECT_TRUE(exists("platformAnnouncements/a1"));
}

// A title and message pair with the one error text expected for the pair.
struct TextCase {
    QString title;
    QString message;
    const char* error;  // "" when accepted
};

class TextRulesTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRulesTest, TitleAndMessageRules) {
    // Asks for the message's error only when the title passes, so every case has a single expected
    // text. For a blank title with a good body the result is kTitleRequired, and the message is
    // never examined.
    const QString got = an::titleError(GetParam().title).isEmpty()
                            ? an::messageError(GetParam().message)
                            : an::titleError(GetParam().title);
    EXPECT_EQ(got, QString(GetParam().error));
}

// The limits are inclusive and tried on both sides: a title of 100 characters passes and 101
// fails, a message of 3000 passes and 3001 fails. The last case is 104 characters long as typed
// and 100 after trimming, so it passes.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRulesTest,
    ::testing::Values(TextCase{"Title", "Body", ""}, TextCase{QString(100, 'x'), "Body", ""},
                      TextCase{QString(101, 'x'), "Body", an::kTitleTooLong},
                      TextCase{"   ", "Body", an::kTitleRequired},
                      TextCase{"", "Body", an::kTitleRequired},
                      TextCase{"Title", " \n ", an::kMessageRequired},
                      TextCase{"Title", QString(3000, 'm'), ""},
                      TextCase{"Title", QString(3001, 'm'), an::kMessageTooLong},
                      // Trimmed before counting: blanks around do not count.
                      TextCase{"  " + QString(100, 'x') + "  ", "Body", ""}));

// Covers each writer that takes a text or a status. The account has the rights and a1 exists, so
// the argument itself is what gets refused.
TEST_F(StoreTest, BadTextsAreRefusedBeforeAnythingIsWritten) {
    platformOwner();
    seedAnnouncement("a1", "Keep", "published", 1'700'000'000'000);
    EXPECT_THROW(testsupport::await(an::createAnnouncement(db, uid, {" ", "Body", "draft"})),
                 std::invalid_argument);
    // Title and body are fine here; only draft and published appear as accepted statuses in these
    // tests, and archived is refused.
    EXPECT_THROW(testsupport::await(an::createAnnouncement(db, uid, {"T", "B", "archived"})),
                 std::invalid_argument);
    EXPECT_THROW(testsupport::await(an::editAnnouncement(db, uid, "a1", "T", "")),
                 std::invalid_argument);
    EXPECT_THROW(testsupport::await(an::changeAnnouncementStatus(db, uid, "a1", "live")),
                 std::invalid_argument);
    // Still the seeded notice alone: neither refused create left a document behind.
    EXPECT_EQ(count("platformAnnouncements"), 1u);
    EXPECT_EQ(read("platformAnnouncements/a1").get("title").asString(), "Keep");
}

struct MaintenanceCase {
    const char* name;
    bool enabled;
    QString message;
    const char* error;
};

// Tries the rule by itself, without a store or an account: maintenanceError works from its two
// arguments.
class MaintenanceRulesTest : public ::testing::TestWithParam<MaintenanceCase> {};

TEST_P(MaintenanceRulesTest, NoticeRules) {
    EXPECT_EQ(an::maintenanceError(GetParam().enabled, GetParam().message),
              QString(GetParam().error));
}

// A message is demanded only while maintenance is on, so blank fails when on and empty passes when
// off. The length limit is inclusive: 500 characters pass, 501 do not.
INSTANTIATE_TEST_SUITE_P(
    Notices, MaintenanceRulesTest,
    ::testing::Values(
        MaintenanceCase{"onWithMessage", true, "Upgrade", ""},
        MaintenanceCase{"onBlank", true, "   ", an::kMaintenanceMessageRequired},
        MaintenanceCase{"offEmpty", false, "", ""},
        MaintenanceCase{"longest", true, QString(500, 'm'), ""},
        MaintenanceCase{"tooLong", true, QString(501, 'm'), an::kMaintenanceMessageTooLong}),
    [](const auto& info) { return std::string(info.param.name); });

// Two saves over a document that already holds a foreign field. The first sets a return time; the
// second gives none and must take the stored one away.
TEST_F(StoreTest, MaintenanceMergeKeepsOtherFieldsAndClearsTheReturnTime) {
    platformOwner();
    // Stands for a field that the save knows nothing about. A save that replaced the document
    // would lose it.
    put("platformMaintenance/status", {{"note", "kept"}});
    const QDateTime now = QDateTime::currentDateTime();
    testsupport::await(an::saveMaintenance(db, uid, {true, "  Upgrade  ", now.addSecs(3600)}));
    cloud::Map stored = read("platformMaintenance/status");
    EXPECT_EQ(stored.get("note").asString(), "kept");
    EXPECT_TRUE(stored.get("enabled").asBool());
    EXPECT_EQ(stored.get("message").asString(), "Upgrade");
    ASSERT_TRUE(stored.get("expectedReturnAt").isTimestamp());
    // The store counts in microseconds and QDateTime in milliseconds, so the stored value is
    // divided by 1000 before the two are compared.
    EXPECT_EQ(stored.get("expectedReturnAt").asTimestamp().micros / 1000,
              now.addSecs(3600).toMSecsSinceEpoch());

    // A merge leaves fields it does not mention as they were, so an absent return time has to be
    // written as an explicit removal. Otherwise the old hour would stay on the notice.
    testsupport::await(an::saveMaintenance(db, uid, {false, "", std::nullopt}));
    stored = read("platformMaintenance/status");
    EXPECT_FALSE(stored.get("enabled").asBool());
    EXPECT_EQ(stored.get("message").asString(), "");
    EXPECT_FALSE(stored.contains("expectedReturnAt"));
    EXPECT_EQ(stored.get("note").asString(), "kept");
}

}  // namespace
