// The support service: what a request and a reply store, who may write them, the status
// changes, the reply stream's order and the failure paths.
#include <gtest/gtest.h>

#include <vector>

#include "support_fixture.h"

namespace {

using ostrel::SupportService;

// The keys come out in the map's own iteration order. Comparing them as a vector makes a test fail
// on a changed order or an added key, not just on a missing one.
std::vector<std::string> keysOf(const cloud::Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

class SupportServiceTest : public supporttest::SupportFixture {};

TEST_F(SupportServiceTest, ARequestIsStoredWithItsKeysInOrderAndTrimmedTexts) {
    const std::string uid = member("c1");
    auto service = support();
    // The message has blanks and a newline around it and the subject is nothing but blanks, so
    // this one call covers both partial and full trimming.
    const std::string id = testsupport::await(
        service->createSupportRequest("c1", "Acme Stores", "  Till will not print \n", "   "));
    const cloud::Map stored = read("supportRequests/" + id);
    EXPECT_EQ(keysOf(stored),
              (std::vector<std::string>{"id", "companyId", "companyName", "userId", "userName",
                                        "userEmail", "subject", "message", "status", "createdAt",
                                        "updatedAt"}));
    EXPECT_EQ(stored.find("id")->asString(), id);
    EXPECT_EQ(stored.find("companyId")->asString(), "c1");
    EXPECT_EQ(stored.find("companyName")->asString(), "Acme Stores");
    EXPECT_EQ(stored.find("userId")->asString(), uid);
    // The name is stored as an empty text and not left out, so the key list above stays the same
    // for an account without one.
    EXPECT_EQ(stored.find("userName")->asString(), "");
    EXPECT_EQ(stored.find("userEmail")->asString(), "ada@example.com");
    // A subject of blanks is stored empty; the form refuses it before.
    EXPECT_EQ(stored.find("subject")->asString(), "");
    EXPECT_EQ(stored.find("message")->asString(), "Till will not print");
    EXPECT_EQ(stored.find("status")->asString(), "open");
    // This is an ASSERT because the next line reads the value as a timestamp. Both fields must
    // hold the same moment, which is how a request that was never changed looks.
    ASSERT_TRUE(stored.find("createdAt")->isTimestamp());
    EXPECT_EQ(stored.find("createdAt")->asTimestamp(), stored.find("updatedAt")->asTimestamp());
}

// One refused create call. profileCompany decides who is signed in and with what profile,
// passedCompany is what the caller hands to the service, and name becomes the test's suffix.
struct CreateFailure {
    const char* name;
    const char* profileCompany;  // nullptr: no profile; "-": signed out
    const char* passedCompany;
    const char* error;
};

// SupportFixture is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SupportCreateFailureTest : public supporttest::SupportFixture,
                                 public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(SupportCreateFailureTest, FailsWithItsMessageAndWritesNothing) {
    const CreateFailure& c = GetParam();
    // The null check has to come first, since a std::string must not be built from a null pointer.
    // The text is compared through std::string because == on two char pointers would compare
    // addresses.
    if (c.profileCompany && std::string(c.profileCompany) == "-") {
        // Signed out.
    } else if (c.profileCompany) {
        member(c.profileCompany);
    } else {
        signIn();
    }
    auto service = support();
    EXPECT_FAILS_WITH(service->createSupportRequest(c.passedCompany, "Acme", "Help", "Till"),
                      c.error);
    // An error alone would not show that nothing was stored before it was raised, so the
    // collection is counted as well.
    EXPECT_EQ(count("supportRequests"), 0u);
}

// A profile whose company is only blanks gives the same message as no profile at all. In the last
// case the profile says c1 and the caller passes c2, and the message names the passed id first.
// The lambda turns each name into the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportCreateFailureTest,
    ::testing::Values(
        CreateFailure{"SignedOut", "-", "c1", "No signed-in user found."},
        CreateFailure{"NoProfile", nullptr, "c1",
                      "Your user profile has no companyId. Please check the user profile in "
                      "Firestore."},
        CreateFailure{"BlankProfileCompany", "  ", "c1",
                      "Your user profile has no companyId. Please check the user profile in "
                      "Firestore."},
        CreateFailure{"OtherCompany", "c1", "c2", "Company ID mismatch.\nPassed: c2\nStored: c1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupportServiceTest, AReplyIsStoredAndMovesAResolvedRequestBackToInProgress) {
    // The request starts as resolved so that the move to in_progress shows; a request already in
    // progress would pass without any change.
    seedRequest("r1", "c1", {{"status", "resolved"}});
    const std::string uid = owner();
    auto service = support();
    testsupport::await(service->addReply("  We are on it.  ", "r1"));
    // The replies are read straight from the collection and not through getMessages, so the stored
    // form is tested apart from the stream.
    const auto replies = testsupport::await(db.collection("supportRequests/r1/messages").get());
    ASSERT_EQ(replies.size(), 1u);
    const cloud::Map& reply = replies.docs()[0].data();
    EXPECT_EQ(keysOf(reply), (std::vector<std::string>{"id", "senderId", "senderName",
                                                       "senderEmail", "senderRole", "message",
                                                       "createdAt"}));
    // The id field repeats the id of the document itself, so code that holds only the data can
    // still name the reply.
    EXPECT_EQ(reply.find("id")->asString(), replies.docs()[0].id());
    EXPECT_EQ(reply.find("senderId")->asString(), uid);
    // The account has no display name.
    EXPECT_EQ(reply.find("senderName")->asString(), "OSTREL DEDIDO DORA");
    EXPECT_EQ(reply.find("senderEmail")->asString(), "boss@example.com");
    EXPECT_EQ(reply.find("senderRole")->asString(), "platform_owner");
    EXPECT_EQ(reply.find("message")->asString(), "We are on it.");
    EXPECT_TRUE(reply.find("createdAt")->isTimestamp());
    EXPECT_EQ(status("r1"), "in_progress");
    EXPECT_TRUE(read("supportRequests/r1").find("updatedAt")->isTimestamp());
}

// Only a platform owner answers or changes a status: the operation checks it, whatever the
// screen shows.
struct RightsCase {
    // platformOwnerDocWithOtherRole is looked at only when signedIn is true, because the owner
    // document is filed under the account's uid.
    const char* name;
    bool signedIn;
    bool platformOwnerDocWithOtherRole;
    const char* error;
};

class SupportRightsTest : public supporttest::SupportFixture,
                          public ::testing::WithParamInterface<RightsCase> {};

TEST_P(SupportRightsTest, OnlyAPlatformOwnerRepliesOrChangesAStatus) {
    const RightsCase& c = GetParam();
    // No status is given to the seed, and the last check expects open. A reply that got through
    // would have left in_progress, and a status change resolved.
    seedRequest("r1", "c1");
    // The second case gives the member a document in platformOwners whose role is "owner". It is
    // still refused, so having a document there is not enough: the role in it decides.
    if (c.signedIn) {
        const std::string uid = member("c1");
        if (c.platformOwnerDocWithOtherRole)
            put("platformOwners/" + uid, {{"role", "owner"}});
    }
    auto service = support();
    EXPECT_FAILS_WITH(service->addReply("Done", "r1"), c.error);
    EXPECT_FAILS_WITH(service->updateRequestStatus("r1", "resolved"), c.error);
    EXPECT_EQ(replyCount("r1"), 0u);
    EXPECT_EQ(status("r1"), "open");
}

// The signed-out case expects the sign-in message and not the owner message, so the check for an
// account has to come before the check for the role.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportRightsTest,
    ::testing::Values(RightsCase{"CompanyMember", true, false, SupportService::kNotPlatformOwner},
                      RightsCase{"OwnerDocWithOtherRole", true, true,
                                 SupportService::kNotPlatformOwner},
                      RightsCase{"SignedOut", false, false, "No signed-in user found."}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* status;
    bool accepted;
};

class SupportStatusTest : public supporttest::SupportFixture,
                          public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SupportStatusTest, OnlyTheThreeWrittenStatusesAreAccepted) {
    const StatusCase& c = GetParam();
    // Starting from in_progress makes both open and resolved visible changes, and gives the
    // refused cases a known value to keep. The in_progress case writes the value that is already
    // there, which must succeed too.
    seedRequest("r1", "c1", {{"status", "in_progress"}});
    owner();
    auto service = support();
    if (c.accepted) {
        testsupport::await(service->updateRequestStatus("r1", c.status));
        EXPECT_EQ(status("r1"), c.status);
        EXPECT_TRUE(read("supportRequests/r1").find("updatedAt")->isTimestamp());
    } else {
        // The error is the fixed text followed by the status as it was passed, so "closed" ends
        // the message for that case. Building a std::string first lets + join the two.
        EXPECT_FAILS_WITH(service->updateRequestStatus("r1", c.status),
                          std::string(SupportService::kUnknownStatus) + c.status);
        EXPECT_EQ(status("r1"), "in_progress");
    }
}

// "Resolved" is refused while "resolved" is accepted, so the match is case-sensitive. No name
// function is given, so gtest numbers the cases from 0, and a case added in the middle shifts the
// numbers after it.
INSTANTIATE_TEST_SUITE_P(Cases, SupportStatusTest,
                         ::testing::Values(StatusCase{"open", true},
                                           StatusCase{"in_progress", true},
                                           StatusCase{"resolved", true},
                                           StatusCase{"closed", false},
                                           StatusCase{"Resolved", false},
                                           StatusCase{"", false}));

TEST_F(SupportServiceTest, WritesToAMissingOrMalformedRequestFailAndLeaveNothing) {
    owner();
    auto service = support();
    // A status change must fail on a request that is not there and must not create it, which the
    // exists check below confirms.
    EXPECT_CLOUD_ERROR(service->updateRequestStatus("missing", "resolved"), "not-found");
    EXPECT_FALSE(exists("supportRequests/missing"));
    // A reply under a request that does not exist would be stored where nobody reads it.
    EXPECT_CLOUD_ERROR(service->addReply("Hello", "missing"), "not-found");
    // A Firestore subcollection can hold documents while its parent is missing, so the absent
    // request does not prove that there is no reply; the replies are counted on their own.
    EXPECT_EQ(replyCount("missing"), 0u);
    // The id becomes one segment of a document path. With "a/b" the path would gain a segment and
    // point somewhere else, and "." and ".." are not valid Firestore ids. These must end in the
    // service's own error type, and the streamed text tells which id failed.
    for (const std::string bad : {"a/b", "", "..", "."}) {
        EXPECT_THROW(testsupport::await(service->addReply("Hello", bad)), ostrel::ServiceError)
            << bad;
        EXPECT_THROW(testsupport::await(service->updateRequestStatus(bad, "open")),
                     ostrel::ServiceError)
            << bad;
    }
    EXPECT_EQ(count("supportRequests"), 0u);
}

// The reply and the status change are one write: when the change fails, no reply is left to
// be posted a second time by the retry.
TEST_F(SupportServiceTest, WhenMarkingFailsNoReplyIsStoredAndTheRetryPostsItOnce) {
    seedRequest("r1", "c1");
    owner();
    auto service = support();
    // The request goes while the reply is being written: the second write fails.
    auto held = hooks().deferNext("commit", "supportRequests/r1/messages");
    // The test has to act while addReply is suspended, so it cannot await the call directly: that
    // would wait for the commit it is holding back. The coroutine leaves its result in these two
    // variables instead.
    std::exception_ptr failure;
    bool done = false;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the lambda object, which must live until the coroutine has ended.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            auto replying = service->addReply("On it", "r1");
            co_await std::move(replying);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto task = run();
    // The removal has to wait until the commit is held. Done earlier, the request could be gone
    // before the service gets that far, and the test would no longer cover a failure within the
    // write.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    testsupport::await(db.doc("supportRequests/r1").remove());
    held.release();
    // done is set on success and on failure alike, so a reply that wrongly succeeds is reported by
    // the next ASSERT and not as a timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    try {
        // Rethrowing is the way to look inside an exception_ptr. An exception of another type is
        // not caught here and fails the test through gtest.
        std::rethrow_exception(failure);
    } catch (const cloud::Exception& e) {
        EXPECT_EQ(e.code(), "not-found");
    }
    EXPECT_EQ(replyCount("r1"), 0u);

    // The request is put back under the same id, so a reply left from the first try would sit in
    // the same collection and make the count 2.
    seedRequest("r1", "c1");
    testsupport::await(service->addReply("On it", "r1"));
    EXPECT_EQ(replyCount("r1"), 1u);
    EXPECT_EQ(status("r1"), "in_progress");
}

TEST_F(SupportServiceTest, TheReplyStreamIsOldestFirstAndFollowsChanges) {
    seedRequest("r1", "c1");
    seedRequest("r2", "c1");
    // The document ids run against the times: sorted by id the texts would be third, first,
    // second. Only sorting by createdAt gives the expected order.
    put("supportRequests/r1/messages/a", {{"message", "third"}, {"createdAt", supporttest::at(3)}});
    put("supportRequests/r1/messages/b", {{"message", "first"}, {"createdAt", supporttest::at(1)}});
    put("supportRequests/r1/messages/c", {{"message", "second"}, {"createdAt", supporttest::at(2)}});
    owner();
    auto service = support();
    // Each delivery carries the whole list, so one vector of texts is kept per delivery. It is
    // declared before the registrations because the callback writes into it by reference.
    std::vector<std::vector<std::string>> deliveries;
    auto listen = [&](const std::string& id) {
        return service->getMessages(
            id,
            [&deliveries](std::vector<ostrel::SupportMessageEntry> entries) {
                std::vector<std::string> texts;
                for (const auto& e : entries)
                    texts.push_back(e.data.find("message")->asString());
                deliveries.push_back(texts);
            },
            [](const cloud::Exception& e) { ADD_FAILURE() << e.message(); });
    };
    {
        // A request without replies still delivers once, with an empty list, which lets a reader
        // tell "no replies" from "still loading". The block keeps this registration apart from the
        // r1 stream below.
        auto empty = listen("r2");
        ASSERT_TRUE(testsupport::waitUntil([&] { return deliveries.size() == 1; }));
        EXPECT_TRUE(deliveries[0].empty());
    }
    deliveries.clear();
    auto registration = listen("r1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0], (std::vector<std::string>{"first", "second", "third"}));
    testsupport::await(service->addReply("fourth", "r1"));
    // The wait looks at the size of the latest list and not at the number of deliveries, so it
    // holds even if one reply is reported in several steps.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !deliveries.empty() && deliveries.back().size() == 4; }));
    EXPECT_EQ(deliveries.back(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    registration.remove();
    // The count is taken after the removal, and the drain below gives a late delivery the chance
    // to arrive. Without the drain the check could pass before a queued callback had run.
    const size_t seen = deliveries.size();
    testsupport::await(service->addReply("fifth", "r1"));
    testsupport::drainEvents();
    EXPECT_EQ(deliveries.size(), seen) << "a removed stream delivered";
}

TEST_F(SupportServiceTest, ARequestIsReadableByItsCompanyAndThePlatformOwnersOnly) {
    seedRequest("r1", "c1");
    member("c2", "other@example.com");
    auto service = support();
    EXPECT_FAILS_WITH(service->requireRequestAccess("r1"), SupportService::kNotYourCompany);
    // A request that does not exist gives the same message as another company's request, so the
    // answer does not reveal which ids are in use.
    EXPECT_FAILS_WITH(service->requireRequestAccess("nope"), SupportService::kNotYourCompany);
    EXPECT_FAILS_WITH(service->requireCompanyMember("c1"),
                      "Company ID mismatch.\nPassed: c1\nStored: c2");
    // The same service object is used after each change of account, so its checks have to follow
    // the current user and not the one present when it was created.
    member("c1", "mine@example.com");
    EXPECT_NO_THROW(testsupport::await(service->requireRequestAccess("r1")));
    EXPECT_NO_THROW(testsupport::await(service->requireCompanyMember("c1")));
    owner();
    EXPECT_NO_THROW(testsupport::await(service->requireRequestAccess("r1")));
}

}  // namespace
