// The support screens without a window: the status rules, the live lists and who sees them,
// the request form, replying and status changes, and screens closed while their work runs.
#include <gtest/gtest.h>

#include "support/platform_support_screen.h"
#include "support/support_screen.h"
#include "support_fixture.h"

namespace {

using ostrel::CompanySupportRequestDetailsScreen;
using ostrel::CompanySupportScreen;
using ostrel::CreateSupportRequestScreen;
using ostrel::PlatformOwnerSupportScreen;
using ostrel::PlatformSupportRequestDetailsScreen;
namespace support = ostrel::support;

// ---- Status rules ----

struct StatusRule {
    const char* name;
    // nullopt leaves the key out of the request, while an empty Value stores it as null; both are
    // read as open.
    std::optional<cloud::Value> stored;
    support::Bucket bucket;
    const char* companyLabel;   // card badge and both details lines: the text as stored
    const char* platformLabel;  // platform card: trimmed
    const char* companyColor;
};

class SupportStatusRuleTest : public ::testing::TestWithParam<StatusRule> {};

// Checks three readings of one stored status that do not always agree: the counter it falls in,
// the label with and without trimming, and the colour. For " resolved " the untrimmed text matches
// no known status and falls back to "Open" in the primary colour, while the trimmed one gives
// "Resolved".
TEST_P(SupportStatusRuleTest, CountsLabelsAndColours) {
    const StatusRule& c = GetParam();
    cloud::Map request;
    if (c.stored)
        request.set("status", *c.stored);
    EXPECT_EQ(support::bucketOf(request), c.bucket);
    EXPECT_EQ(support::statusLabel(support::storedStatus(request, false)), c.companyLabel);
    EXPECT_EQ(support::statusLabel(support::storedStatus(request, true)), c.platformLabel);
    EXPECT_EQ(support::statusColorRole(support::storedStatus(request, false)), c.companyColor);
}

// The counters ignore case but the labels do not: "Resolved" is counted as resolved yet labelled
// "Open". Blanks are not ignored by the counters, so " resolved " counts as open. "closed" shares
// the resolved counter and the green colour but keeps its own label. A number is treated like a
// missing status.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportStatusRuleTest,
    ::testing::Values(
        StatusRule{"Open", cloud::Value("open"), support::Bucket::Open, "Open", "Open", "primary"},
        StatusRule{"Missing", std::nullopt, support::Bucket::Open, "Open", "Open", "primary"},
        StatusRule{"Null", cloud::Value(), support::Bucket::Open, "Open", "Open", "primary"},
        StatusRule{"InProgress", cloud::Value("in_progress"), support::Bucket::InProgress,
                   "In Progress", "In Progress", "orange"},
        StatusRule{"Resolved", cloud::Value("resolved"), support::Bucket::Resolved, "Resolved",
                   "Resolved", "green"},
        StatusRule{"CapitalResolved", cloud::Value("Resolved"), support::Bucket::Resolved, "Open",
                   "Open", "primary"},
        StatusRule{"Closed", cloud::Value("closed"), support::Bucket::Resolved, "Closed",
                   "Closed", "green"},
        StatusRule{"PaddedResolved", cloud::Value(" resolved "), support::Bucket::Open, "Open",
                   "Resolved", "primary"},
        StatusRule{"Number", cloud::Value(int64_t{3}), support::Bucket::Open, "Open", "Open",
                   "primary"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SupportRules, DatesAndTheNewestFirstSortWithUndatedRequests) {
    cloud::Map dated{{"createdAt", cloud::Timestamp::fromMicrosecondsSinceEpoch(
                                       1741947725123000LL)}};
    // Only the shape and the fraction are compared, so the check does not depend on the time zone.
    // 123000 microseconds are written as .123, while 123456 below keep all six digits.
    EXPECT_TRUE(support::dateText(dated).contains(QRegularExpression(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.123$)")))
        << support::dateText(dated).toStdString();
    cloud::Map micro{{"createdAt", cloud::Timestamp::fromMicrosecondsSinceEpoch(
                                       1741947725123456LL)}};
    EXPECT_TRUE(support::dateText(micro).endsWith(".123456"));
    // A date held as text is not a timestamp and is not parsed.
    EXPECT_EQ(support::dateText(cloud::Map{{"createdAt", "2025-03-14"}}), "Date unavailable");
    EXPECT_EQ(support::dateText(cloud::Map{}), "Date unavailable");

    // An undated request compares equal to every other: those around it keep their order,
    // and a long list with many of them sorts without fault.
    std::vector<support::Request> requests;
    // Every third request, starting with 0, has no date: 67 of the 200.
    for (int i = 0; i < 200; ++i) {
        cloud::Map data;
        if (i % 3 != 0)
            data.set("createdAt", supporttest::at(i));
        requests.push_back({std::to_string(i), data});
    }
    // "Equal to every other" is not a consistent order: an undated request ties with both at(1)
    // and at(2), though those two differ. std::sort has undefined behaviour with such a
    // comparison, so sortNewestFirst must not hand it over as it stands. The size check shows that
    // no entry was lost; the order among undated ones is not asserted.
    support::sortNewestFirst(requests);
    ASSERT_EQ(requests.size(), 200u);
    std::vector<support::Request> two{{"old", {{"createdAt", supporttest::at(1)}}},
                                      {"new", {{"createdAt", supporttest::at(2)}}}};
    support::sortNewestFirst(two);
    EXPECT_EQ(two[0].id, "new");
}

// ---- The company list ----

class CompanySupportScreenTest : public supporttest::SupportFixture {
protected:
    // Returns as soon as the list has left "waiting", which may be with "list", "empty" or
    // "error", so each test has to check the state it expects. Someone must be signed in
    // beforehand, as the access check runs against the current account.
    std::unique_ptr<CompanySupportScreen> openList(const QString& companyId) {
        auto screen = std::make_unique<CompanySupportScreen>(support(), companyId, "Acme");
        screen->start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->listState() != "waiting"; }));
        return screen;
    }
    static QStringList ids(const QVariantList& cards) {
        QStringList out;
        for (const auto& card : cards)
            out << card.toMap()["id"].toString();
        return out;
    }
};

// The ids, dates and statuses are deliberately out of step. By date the order is r2 (3), r3 (2),
// r1 (1), and each falls in a different counter. x1 is the newest of all but belongs to c2, so it
// would come first if the company filter were lost.
TEST_F(CompanySupportScreenTest, ListsItsCompanyNewestFirstWithCountsAndFollowsChanges) {
    seedRequest("r1", "c1", {{"createdAt", supporttest::at(1)}, {"status", "closed"}});
    seedRequest("r2", "c1", {{"createdAt", supporttest::at(3)}, {"status", "in_progress"}});
    seedRequest("r3", "c1", {{"createdAt", supporttest::at(2)}});
    seedRequest("x1", "c2", {{"createdAt", supporttest::at(4)}});
    member("c1");
    auto screen = openList("c1");
    ASSERT_EQ(screen->listState(), "list");
    EXPECT_EQ(ids(screen->cards()), (QStringList{"r2", "r3", "r1"}));
    const QVariantMap first = screen->cards()[0].toMap();
    EXPECT_EQ(first["subject"], "Subject r2");
    EXPECT_EQ(first["statusText"], "In Progress");
    EXPECT_EQ(first["statusColor"], "orange");
    EXPECT_EQ(screen->cards()[2].toMap()["statusText"], "Closed");
    EXPECT_EQ(screen->counts().open, 1);
    EXPECT_EQ(screen->counts().inProgress, 1);
    EXPECT_EQ(screen->counts().resolved, 1);

    // A platform reply moves r3 along; the list follows through its watch.
    testsupport::await(db.doc("supportRequests/r3").update({{"status", "resolved"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->counts().resolved == 2; }));
    EXPECT_EQ(screen->counts().open, 0);
}

// The account belongs to c2 while the screen asks for c1. The refusal must arrive as an error
// state; an empty list would hide it from the user.
TEST_F(CompanySupportScreenTest, AnotherCompanysListIsRefused) {
    seedRequest("r1", "c1", {{"createdAt", supporttest::at(1)}});
    member("c2");
    auto screen = openList("c1");
    EXPECT_EQ(screen->listState(), "error");
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_TRUE(screen->listError().startsWith("Could not load your support requests.\n\n"))
        << screen->listError().toStdString();
}

// The screen opens before any request exists, and the one added later turns "empty" into "list"
// without a restart. Its createdAt is text, which keeps it in the list but gives it no date.
TEST_F(CompanySupportScreenTest, EmptyAndUndatedRequests) {
    member("c1");
    auto screen = openList("c1");
    EXPECT_EQ(screen->listState(), "empty");
    seedRequest("r1", "c1", {{"createdAt", "yesterday"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->listState() == "list"; }));
    EXPECT_EQ(screen->cards()[0].toMap()["dateText"], "Date unavailable");
}

// ---- The form ----

struct FormCase {
    const char* name;
    const char* subject;
    const char* message;
    const char* companyId;
    // The single message expected; a second one would fail the comparison.
    const char* shown;
};

class CreateSupportFormTest : public supporttest::SupportFixture,
                              public ::testing::WithParamInterface<FormCase> {};

// The form checks its fields itself, so a refusal costs no read or write and leaves the typed text
// in place.
TEST_P(CreateSupportFormTest, RefusesBeforeAnyCall) {
    const FormCase& c = GetParam();
    member("c1");
    CreateSupportRequestScreen form(support(), c.companyId, "Acme");
    form.setSubject(c.subject);
    form.setMessage(c.message);
    // Signing in and writing the profile make calls of their own, so the counters are cleared just
    // before the press.
    hooks().resetCounts();
    form._submitRequest();
    settle(form);
    EXPECT_EQ(messages(), QStringList{c.shown});
    EXPECT_FALSE(form.submitting());
    EXPECT_EQ(hooks().callCount("get") + hooks().callCount("commit"), 0);
    EXPECT_EQ(form.subject(), c.subject);
}

// The first case has both texts blank and expects only the subject message, which fixes the order
// of the checks. Blanks, including a line break, count as nothing entered, and so does a company
// id of two spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateSupportFormTest,
    ::testing::Values(
        FormCase{"BlankSubjectFirst", "   ", "", "c1", "Please enter a subject."},
        FormCase{"BlankMessage", "Till", " \n ", "c1", "Please describe your issue or request."},
        FormCase{"NoCompany", "Till", "Help", "  ", "Company information is missing."}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one submission through its two phases: the state right after the press, before any event
// has run, and the state once the task has ended.
TEST_F(CreateSupportFormTest, ASubmittedRequestEmptiesTheFormAndClosesIt) {
    member("c1");
    CreateSupportRequestScreen form(support(), "c1", "Acme");
    int closed = 0;
    QObject::connect(&form, &CreateSupportRequestScreen::submitted, [&] { ++closed; });
    form.setSubject(" Printer ");
    form.setMessage(" It jams ");
    form._submitRequest();
    // True already here, without the event loop having run. This immediate flag is what lets the
    // form ignore the second press.
    EXPECT_TRUE(form.submitting());
    EXPECT_EQ(form.submitLabel(), "Submitting...");
    form._submitRequest();  // a second press while it runs does nothing
    settle(form);
    EXPECT_EQ(messages(), QStringList{"Support request submitted successfully."});
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(form.subject().isEmpty());
    EXPECT_TRUE(form.message().isEmpty());
    EXPECT_FALSE(form.submitting());
    // One stored request confirms that the second press wrote nothing, which the single message
    // alone would not prove.
    const auto stored = testsupport::await(db.collection("supportRequests").get());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.docs()[0].data().find("subject")->asString(), "Printer");
    EXPECT_EQ(stored.docs()[0].data().find("companyName")->asString(), "Acme");
}

// The profile says c2 and the form c1, so the service rejects the request after the form's own
// checks have passed. The texts stay for another try, and `submitted` is not emitted because it
// would close the form.
TEST_F(CreateSupportFormTest, AFailedSubmissionKeepsWhatWasTyped) {
    member("c2");
    CreateSupportRequestScreen form(support(), "c1", "Acme");
    int closed = 0;
    QObject::connect(&form, &CreateSupportRequestScreen::submitted, [&] { ++closed; });
    form.setSubject("Printer");
    form.setMessage("It jams");
    form._submitRequest();
    settle(form);
    EXPECT_EQ(messages(), QStringList{"Could not submit support request.\nException: Company ID "
                                      "mismatch.\nPassed: c1\nStored: c2"});
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(form.subject(), "Printer");
    EXPECT_EQ(form.message(), "It jams");
    EXPECT_FALSE(form.submitting());
    EXPECT_EQ(count("supportRequests"), 0u);
}

// The coroutine outlives the form here: it is held at its write, the form is destroyed, and then
// it goes on. It must finish the write without touching the form again or showing a message.
TEST_F(CreateSupportFormTest, AFormClosedWhileSubmittingShowsNothingButTheRequestIsStored) {
    member("c1");
    // Set before the press, because it catches the next matching commit.
    auto held = hooks().deferNext("commit", "supportRequests");
    auto form = std::make_unique<CreateSupportRequestScreen>(support(), "c1", "Acme");
    form->setSubject("Printer");
    form->setMessage("It jams");
    form->_submitRequest();
    // The form may go only once the write has been reached; destroyed earlier, the test would
    // cover a different moment.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    form.reset();
    held.release();
    // With the form gone there is no task count to settle on, so the stored request itself is
    // awaited.
    ASSERT_TRUE(testsupport::waitUntil([&] { return count("supportRequests") == 1; }));
    EXPECT_TRUE(messages().isEmpty());
}

// ---- The company's conversation ----

TEST_F(CompanySupportScreenTest, TheConversationShowsRepliesOfOwnRequestsOnly) {
    seedRequest("r1", "c1");
    seedRequest("r2", "c2");
    put("supportRequests/r1/messages/m1",
        {{"message", "<b>Hello</b>"}, {"createdAt", supporttest::at(1)}});
    put("supportRequests/r2/messages/m1", {{"message", "secret"}, {"createdAt", supporttest::at(1)}});
    member("c1");
    // The details take subject and status from the map passed in, not from the stored request.
    // With its capital letter "Resolved" is no known label, so the line reads "Status: Open".
    CompanySupportRequestDetailsScreen own(support(), "r1",
                                           {{"subject", "Till"}, {"status", "Resolved"}});
    own.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return own.repliesState() == "list"; }));
    EXPECT_EQ(own.statusLine(), "Status: Open");
    const QVariantMap reply = own.replies()[0].toMap();
    // The seeded reply has no sender name, so the default one is shown.
    EXPECT_EQ(reply["senderName"], "OSTREL DEDIDO DORA");
    // The text comes through with its markup untouched; the screen neither strips nor converts it.
    EXPECT_EQ(reply["message"], "<b>Hello</b>");

    // Another company's request, by its id: refused, nothing of it shown.
    CompanySupportRequestDetailsScreen other(support(), "r2", {});
    other.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return other.repliesState() == "error"; }));
    // The access check comes before the watch, so after a refusal no stream is left open that
    // could still deliver replies.
    EXPECT_FALSE(other.watching());
    EXPECT_TRUE(other.replies().isEmpty());
    EXPECT_EQ(other.repliesError(), "Could not load support responses.\n\nException: This "
                                    "support request belongs to another company.");
    // No request fields were passed, so the header uses its placeholder instead of reading the
    // foreign request.
    EXPECT_EQ(other.subject(), "No subject");
}

// ---- The platform side ----

class PlatformSupportTest : public supporttest::SupportFixture {
protected:
    std::unique_ptr<PlatformOwnerSupportScreen> openList() {
        auto screen = std::make_unique<PlatformOwnerSupportScreen>(support());
        screen->start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->listState() != "waiting"; }));
        return screen;
    }
    // `request` is the snapshot a list card would hand over; it need not match the stored request.
    // Queued events are handled before the running tasks are counted, so the replies have normally
    // arrived when this returns.
    std::unique_ptr<PlatformSupportRequestDetailsScreen> openDetails(const QString& id,
                                                                     cloud::Map request) {
        auto screen =
            std::make_unique<PlatformSupportRequestDetailsScreen>(support(), id, std::move(request));
        screen->start();
        testsupport::drainEvents();
        settle(*screen);
        return screen;
    }
};

// Runs the same screen first for a company member and then for an owner. The seeds cover the
// fallbacks of the platform card: blank company name, missing user, and a padded status.
TEST_F(PlatformSupportTest, OwnersSeeEveryCompanyNewestFirstOthersNothing) {
    seedRequest("r1", "c1", {{"createdAt", supporttest::at(1)}, {"companyName", "  "}});
    seedRequest("r2", "c2", {{"createdAt", supporttest::at(2)},
                             {"userName", "Ada"},
                             {"userEmail", "ada@example.com"},
                             {"status", " resolved "}});
    seedRequest("r3", "c2");  // no createdAt: not part of the ordered list
    member("c1");
    auto refused = openList();
    EXPECT_EQ(refused->listState(), "error");
    EXPECT_EQ(refused->listError(), "Could not load support requests.\n\nException: Only a "
                                    "platform owner can answer support requests or change "
                                    "their status.");

    // Signs in a second account, which the next screen is judged by; the refused screen keeps its
    // error.
    owner();
    auto screen = openList();
    ASSERT_EQ(screen->cards().size(), 2);
    const QVariantMap newest = screen->cards()[0].toMap();
    EXPECT_EQ(newest["id"], "r2");
    // The card trims the status before choosing a label, but the counters do not. So r2 reads
    // "Resolved" here and is still one of the two open requests below.
    EXPECT_EQ(newest["statusText"], "Resolved");
    EXPECT_EQ(newest["userLine"], "Ada • ada@example.com");
    const QVariantMap oldest = screen->cards()[1].toMap();
    EXPECT_EQ(oldest["companyName"], "Unknown company");
    EXPECT_EQ(oldest["userLine"], "Unknown user");
    EXPECT_EQ(screen->counts().total(), 2);
    EXPECT_EQ(screen->counts().open, 2);  // " resolved " counts as open
    // The details keep the blanks of the company name.
    EXPECT_EQ(support::fromViewFields(oldest["request"].toMap()).find("companyName")->asString(),
              "  ");
}

// The list and the details learn of changes in different ways. The list watches the requests and
// follows the status that a reply sets, while the details watch only the replies and keep the
// status they were opened with.
TEST_F(PlatformSupportTest, AReplyMovesTheListWhileTheOpenDetailsKeepTheirStatus) {
    seedRequest("r1", "c1", {{"createdAt", supporttest::at(1)}});
    owner();
    auto list = openList();
    auto details = openDetails("r1", {{"status", "open"}});
    ASSERT_EQ(details->repliesState(), "empty");

    // Blanks are refused by the page itself, and nothing is stored.
    details->setReply("   ");
    details->_sendReply();
    settle(*details);
    EXPECT_EQ(messages(), QStringList{"Please enter a reply."});
    EXPECT_EQ(replyCount("r1"), 0u);

    details->setReply("  Fixed in the next update ");
    details->_sendReply();
    EXPECT_EQ(details->sendLabel(), "Sending...");
    settle(*details);
    // The earlier refusal is still in the recorded messages, so only the last one is compared.
    EXPECT_EQ(messages().last(), "Reply sent successfully.");
    EXPECT_TRUE(details->reply().isEmpty());
    EXPECT_FALSE(details->sending());
    // The sent reply is not added to the page directly; it comes back through the reply watch,
    // which may be later than the end of the sending task.
    ASSERT_TRUE(testsupport::waitUntil([&] { return details->repliesState() == "list"; }));
    const QVariantMap reply = details->replies()[0].toMap();
    EXPECT_EQ(reply["message"], "Fixed in the next update");
    EXPECT_EQ(reply["senderRole"], "platform_owner");
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->counts().inProgress == 1; }));
    EXPECT_EQ(details->header()["statusLine"], "Status: Open");
}

// The first change sets the status the request already has. It is still written and confirmed, so
// pressing the same button twice gives two messages.
TEST_F(PlatformSupportTest, StatusChangesShowTheirMessageAndMayRepeat) {
    seedRequest("r1", "c1", {{"status", "resolved"}});
    owner();
    auto details = openDetails("r1", {{"status", "resolved"}});
    for (const char* status : {"resolved", "in_progress", "open"}) {
        details->_changeStatus(status);
        // Set at once by the press, before the write has started to answer.
        EXPECT_TRUE(details->statusUpdating());
        settle(*details);
        EXPECT_FALSE(details->statusUpdating());
        // `this->` is needed because the loop variable `status` hides the fixture's method.
        EXPECT_EQ(this->status("r1"), status);
    }
    EXPECT_EQ(messages(), (QStringList{"Support request marked resolved.",
                                       "Support request marked in progress.",
                                       "Support request marked open."}));
}

// Two failures of different origin: the database refuses the reply, then the service refuses a
// status it does not know. Both leave the page usable, with the typed reply still there.
TEST_F(PlatformSupportTest, FailuresKeepThePageAndSayWhy) {
    seedRequest("r1", "c1");
    owner();
    auto details = openDetails("r1", {});
    // Armed after the page has opened and used up by the reply, so the status change that follows
    // fails for its own reason.
    hooks().failNext("commit", cloud::Exception("unavailable", "link down"));
    details->setReply("On it");
    details->_sendReply();
    settle(*details);
    EXPECT_EQ(details->reply(), "On it");
    // A stored "closed" can be shown, but it is not among the statuses that may be written.
    details->_changeStatus("closed");
    settle(*details);
    // Database errors show their code in brackets, while the service's own errors start with
    // "Exception:".
    EXPECT_EQ(messages(),
              (QStringList{"Could not send reply: [unavailable] link down",
                           "Could not update status: Exception: Unknown support request status: "
                           "closed"}));
    EXPECT_EQ(status("r1"), "open");
    EXPECT_EQ(replyCount("r1"), 0u);
}

// A member may read the conversation of their own company, so the page opens; the rights are
// checked again when something is written.
TEST_F(PlatformSupportTest, AMemberOnTheDetailsPageCannotReplyOrChangeTheStatus) {
    seedRequest("r1", "c1");
    member("c1");
    auto details = openDetails("r1", {});
    details->setReply("I can answer myself");
    details->_sendReply();
    // Waiting between the two actions fixes the order of their messages.
    settle(*details);
    details->_changeStatus("resolved");
    settle(*details);
    const QString refused = "Exception: Only a platform owner can answer support requests or "
                            "change their status.";
    EXPECT_EQ(messages(), (QStringList{"Could not send reply: " + refused,
                                       "Could not update status: " + refused}));
    EXPECT_EQ(status("r1"), "open");
    EXPECT_EQ(replyCount("r1"), 0u);
}

// A reply makes two writes: the reply itself, then the request's status. The first is held while
// the status is set to resolved, so after the release the second one overwrites it with
// in_progress.
TEST_F(PlatformSupportTest, ReplyAndStatusRunSideBySideAndAClosedPageShowsNothing) {
    seedRequest("r1", "c1");
    owner();
    auto details = openDetails("r1", {});
    auto held = hooks().deferNext("commit", "supportRequests/r1/messages");
    details->setReply("Looking");
    details->_sendReply();
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.reached(); }));
    // The status buttons are not held up by a reply in flight.
    details->_changeStatus("resolved");
    // settle() would not do here, since the held reply still counts as a running task.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !details->statusUpdating(); }));
    EXPECT_TRUE(details->sending());
    EXPECT_EQ(messages(), QStringList{"Support request marked resolved."});
    details.reset();
    held.release();
    // Reaching in_progress shows that the reply's second write ran even though the page was
    // already closed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return status("r1") == "in_progress"; }));
    EXPECT_EQ(replyCount("r1"), 1u);
    // Still the one message from before: the reply succeeded, but no page was left to announce it.
    EXPECT_EQ(messages(), QStringList{"Support request marked resolved."});
}

}  // namespace
