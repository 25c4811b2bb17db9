// Every row of rules/ACCESS.md tried as every kind of caller, on the embedded backend and on
// the Firestore emulator running rules/firestore.rules: allowed for those the table names,
// "permission-denied" for everyone else.

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "access_world.h"
#include "cloud/exception.h"
#include "support/await.h"

namespace accesstable {
namespace {

using cloud::Map;
using cloud::Value;
using testsupport::await;

// What a row may know about the caller trying it. It refers to the harness's accounts without
// copying them, so it must not outlive the harness; check() builds a new one for each attempt.
struct Ctx {
    const Accounts& accounts;
    Who actor;
    // Paths of a caller that is not signed in name an id nobody has.
    std::string uid() const { return accounts[actor].uid.empty() ? "anonymous" : accounts[actor].uid; }
    std::string email() const { return accounts[actor].email; }
    // Names a fixed account whoever is calling, for rows about somebody else's documents. Unlike
    // uid() it has no fallback, so an account without an id gives an empty string.
    std::string of(Who who) const { return accounts[who].uid; }
};

using Action = std::function<void(cloud::Firestore&, const Ctx&)>;

// One row of the table. A caller is allowed when bit 1u << who is set in the mask. The writes flag
// tells check() that a success changed the data; a changing action left unmarked would pass its
// changes on to the callers after it.
struct Case {
    const char* what;
    unsigned allowed;  // a bit per Who
    Action action;
    bool writes = false;
};

// Turns a list of callers into a mask: a Who with value 3 sets bit 3, which is 8. Masks combine
// with |, and naming a caller twice changes nothing.
unsigned only(std::initializer_list<Who> who) {
    unsigned bits = 0;
    for (Who w : who)
        bits |= 1u << w;
    return bits;
}
const unsigned kNobody = 0;
// Sets the lowest kWhoCount bits, then clears the one for Anonymous. With four callers and
// Anonymous as 0, that would be 15 without 1, so 14. The shift needs kWhoCount to stay below the
// width of unsigned.
const unsigned kSignedIn = ((1u << kWhoCount) - 1) & ~(1u << Anonymous);
const unsigned kCompanyA = only({Owner, Admin, Manager, Staff});

// The path is a function because it may contain the caller's id, which is known only once check()
// has picked a caller. The document read is dropped: a row asks whether the read is refused, not
// what it returns.
Case get(const char* what, unsigned allowed, std::function<std::string(const Ctx&)> path) {
    return {what, allowed, [path](cloud::Firestore& db, const Ctx& c) { await(db.doc(path(c)).get()); }};
}
Case get(const char* what, unsigned allowed, std::string path) {
    return get(what, allowed, [path](const Ctx&) { return path; });
}
// Runs the same query twice, streamed through forEach() and whole through get(), and requires both
// to be decided alike. Without a field the whole collection is listed and value is never called,
// which matters because its default is an empty function that would throw.
Case list(const char* what, unsigned allowed, std::string collection, std::string field = {},
          std::function<Value(const Ctx&)> value = {}) {
    // Captures copies, since the action runs long after these parameters are gone. Of what only
    // the pointer is copied, so it has to be a string literal or live as long as the row.
    return {what, allowed, [=](cloud::Firestore& db, const Ctx& c) {
                cloud::Query q = db.collection(collection);
                if (!field.empty())
                    q = q.where(cloud::FieldPath(field), value(c));
                // Read one document at a time, the query is decided as get() decides it.
                bool eachRefused = false;
                // The streamed attempt only notes a refusal instead of passing it on, so that
                // get() still runs and the two can be compared.
                try {
                    cloud::DocumentVisitor ignore = [](const std::string&, const Map&) {};
                    await(q.forEach(std::move(ignore)));
                } catch (const cloud::Exception&) {
                    eachRefused = true;
                }
                try {
                    await(q.get());
                } catch (...) {
                    // The disagreement is reported here as its own failure. The rethrow then hands
                    // the original exception to outcome(), so the row is still judged by the code
                    // that get() gave.
                    EXPECT_TRUE(eachRefused) << what << ": allowed one document at a time";
                    throw;
                }
                // Reached only when get() succeeded, so a refusal noted earlier means that the two
                // ways disagree.
                EXPECT_FALSE(eachRefused) << what << ": refused one document at a time";
            }};
}
Case write(const char* what, unsigned allowed, Action action) {
    return {what, allowed, std::move(action), true};
}
// Merging keeps the fields a row doesn't name, so a row tests just the change it describes:
// {"quantity", 4} leaves a product's branch alone. Where the document doesn't exist yet, the merge
// creates it, which is how rows add new records.
Case merge(const char* what, unsigned allowed, std::function<std::string(const Ctx&)> path,
           std::function<Map(const Ctx&)> data) {
    return write(what, allowed, [=](cloud::Firestore& db, const Ctx& c) {
        await(db.doc(path(c)).set(data(c), cloud::SetOptions::Merge()));
    });
}
// For rows where neither path nor data depends on the caller. A row whose data names the caller
// takes the overload above and wraps even a constant path in a lambda.
Case merge(const char* what, unsigned allowed, std::string path, Map data) {
    return merge(what, allowed, [path](const Ctx&) { return path; }, [data](const Ctx&) { return data; });
}
Case remove(const char* what, unsigned allowed, std::string path) {
    return write(what, allowed, [path](cloud::Firestore& db, const Ctx&) { await(db.doc(path).remove()); });
}

// The error code ("ok" when it succeeded) and the service's message.
std::pair<std::string, std::string> outcome(const Action& action, cloud::Firestore& db,
                                            const Ctx& c) {
    // Only the cloud's own exceptions become a code. Any other exception passes through and fails
    // the test, so it can't be mistaken for a refusal.
    try {
        action(db, c);
    } catch (const cloud::Exception& e) {
        return {e.code(), e.message()};
    }
    return {"ok", ""};
}

class AccessTest : public ::testing::TestWithParam<HarnessFactory> {
protected:
    void SetUp() override {
        m_harness = GetParam().make();
        // The harness has to exist before it can say why it can't run here. No data is reset at
        // this point; check() and the tests that do without it reset for themselves.
        if (auto why = m_harness->skipReason())
            GTEST_SKIP() << *why;
    }

    // Tries each row as each caller and compares the outcome with the mask. Callers share the data
    // until a write succeeds. When a row is open only to the Owner, the Owner's success makes the
    // next attempt start from a reset, while the refusals around it cost none.
    void check(const std::vector<Case>& cases) {
        // Starts out true so that the first attempt resets whatever an earlier test left behind.
        bool dirty = true;
        for (const Case& row : cases) {
            for (unsigned i = 0; i < kWhoCount; ++i) {
                const Who who = Who(i);
                if (dirty)
                    m_harness->reset();
                dirty = false;
                Ctx ctx{m_harness->accounts(), who};
                cloud::Firestore db = m_harness->as(who);
                const bool allowed = row.allowed & (1u << who);
                const auto [got, message] = outcome(row.action, db, ctx);
                // A failure with another code, such as a missing document, fails the row for
                // allowed and refused callers alike.
                EXPECT_EQ(got, allowed ? "ok" : "permission-denied")
                    << row.what << " as " << nameOf(who) << ": " << message;
                // Looks at what happened, not at what the row allows: a write that got through
                // against the table must be undone too, or it would distort the attempts after it.
                dirty = row.writes && got == "ok";
            }
        }
    }

    std::unique_ptr<Harness> m_harness;
};

TEST_P(AccessTest, AccountsTheirProfilesAndPlatformOwnership) {
    // Leads each caller to its own profile. Without a sign-in it gives users/anonymous, so the
    // path stays well formed and the attempt is decided by the rules.
    const auto self = [](const Ctx& c) { return "users/" + c.uid(); };
    // Names the same document for all callers, to show who else may touch one person's profile.
    const auto staffProfile = [](const Ctx& c) { return "users/" + c.of(Staff); };
    // The claiming rows send identical data from all callers, each to its own profile. A claim
    // passes only for the person it is true of: the Owner for ownership of compA, the Staff for
    // the membership mStaff. Raising the role in the staff's profile is refused even to the Staff,
    // so a profile can't be used to gain rights.
    check({
        get("read the staff's profile", only({Staff, Platform}), staffProfile),
        merge("rename in the staff's profile", only({Staff}), staffProfile,
              [](const Ctx&) { return Map{{"name", "Renamed"}}; }),
        merge("point the staff's profile at another company", kNobody, staffProfile,
              [](const Ctx&) { return Map{{"companyId", "compB"}}; }),
        merge("raise the staff's role in its profile", kNobody, staffProfile,
              [](const Ctx&) { return Map{{"role", "admin"}}; }),
        merge("claim ownership of compA in one's own profile", only({Owner}), self,
              [](const Ctx&) { return Map{{"companyId", "compA"}, {"role", "owner"}}; }),
        merge("claim the staff membership in one's own profile", only({Staff}), self,
              [](const Ctx&) {
                  return Map{{"companyId", "compA"}, {"role", "staff"}, {"memberId", "mStaff"}};
              }),
        write("sign up as the owner of a new company, all in one batch", kSignedIn,
              [](cloud::Firestore& db, const Ctx& c) {
                  // Company, owner's membership and profile refer to one another, so they are
                  // committed as one batch, which applies all three writes or none. The caller's
                  // id in the company's name keeps the new documents apart from the existing
                  // companies.
                  auto batch = db.batch();
                  batch.set(db.doc("companies/new-" + c.uid()), Map{{"ownerId", c.uid()}});
                  batch.set(db.doc("companies/new-" + c.uid() + "/members/" + c.uid()),
                            Map{{"userId", c.uid()}, {"role", "owner"}, {"status", "active"}});
                  batch.set(db.doc("users/" + c.uid()),
                            Map{{"companyId", "new-" + c.uid()}, {"role", "owner"}});
                  await(batch.commit());
              }),
        write("accept the pending invitation and link the profile", only({Invitee}),
              [](cloud::Firestore& db, const Ctx& c) {
                  auto batch = db.batch();
                  // An update, unlike a merge, fails on a missing document, so the pending
                  // membership has to be there already. Membership, profile and invitation then
                  // change together: if one write is refused, the invitation doesn't end up half
                  // accepted.
                  batch.update(db.doc("companies/compA/members/mInvite"),
                               Map{{"userId", c.uid()}, {"status", "active"}, {"email", c.email()}});
                  batch.set(db.doc("users/" + c.uid()),
                            Map{{"companyId", "compA"}, {"role", "staff"}, {"memberId", "mInvite"}});
                  batch.update(db.doc("invitations/inv1"),
                               Map{{"status", "accepted"}, {"userId", c.uid()}});
                  await(batch.commit());
              }),
        write("accept the pending invitation as an admin", kNobody,
              [](cloud::Firestore& db, const Ctx& c) {
                  // Sets the role to "admin" while accepting. Nobody passes, not even the Invitee
                  // whom the row above lets in, so accepting can't be used to raise the invited
                  // role.
                  await(db.doc("companies/compA/members/mInvite")
                            .update(Map{{"userId", c.uid()}, {"status", "active"}, {"role", "admin"}}));
              }),
        get("read one's own platform ownership", kSignedIn,
            [](const Ctx& c) { return "platformOwners/" + c.uid(); }),
        get("read the platform owner's record", only({Platform}),
            [](const Ctx& c) { return "platformOwners/" + c.of(Platform); }),
        merge("make oneself a platform owner", kNobody,
              [](const Ctx& c) { return "platformOwners/" + c.uid(); },
              [](const Ctx&) { return Map{{"role", "platform_owner"}}; }),
        get("read the owner's invoice copy", only({Owner}),
            [](const Ctx& c) { return "users/" + c.of(Owner) + "/invoices/i1"; }),
        merge("count invoices in the staff's counter", only({Staff}),
              [](const Ctx& c) { return "users/" + c.of(Staff) + "/settings/invoice"; },
              [](const Ctx&) { return Map{{"lastNumber", 2}}; }),
        merge("write a collection nobody uses", kNobody, "elsewhere/x", Map{{"a", 1}}),
    });
}

TEST_P(AccessTest, CompaniesMembersAndBranches) {
    // A query is decided by what it asks for, not by trimming its result: listing all companies is
    // for the Platform alone, while the same collection filtered by the caller's own id is open to
    // anyone signed in. In "take over company A" callers write their own id as owner, so the one
    // caller let through, the Owner, gives the company to nobody else. No write row in this test
    // names the Platform: it may read here but not change.
    check({
        get("read company A", kCompanyA | only({Platform}), "companies/compA"),
        list("list every company", only({Platform}), "companies"),
        list("list the companies one owns", kSignedIn, "companies", "ownerId",
             [](const Ctx& c) { return Value(c.uid()); }),
        merge("rename company A", only({Owner}), "companies/compA", Map{{"name", "A2"}}),
        merge("take over company A", only({Owner}),
              [](const Ctx&) { return std::string("companies/compA"); },
              [](const Ctx& c) { return Map{{"ownerId", c.uid()}}; }),
        remove("delete company A", kNobody, "companies/compA"),
        get("read the staff's membership", kCompanyA | only({Platform}),
            "companies/compA/members/mStaff"),
        list("list company A's members", kCompanyA | only({Platform}), "companies/compA/members"),
        merge("draw the company's next invoice number", kCompanyA,
              "companies/compA/settings/invoiceCounter", Map{{"lastNumber", 1}}),
        get("read a colleague's old invoice counter", kCompanyA,
            [](const Ctx& c) { return "users/" + c.of(Staff) + "/settings/invoice"; }),
        get("read the pending membership", kCompanyA | only({Invitee, Platform}),
            "companies/compA/members/mInvite"),
        merge("invite a member", only({Owner}), "companies/compA/members/mNew",
              Map{{"email", "new@example.com"}, {"role", "staff"}, {"status", "pending"}}),
        merge("make the staff an admin", only({Owner}), "companies/compA/members/mStaff",
              Map{{"role", "admin"}}),
        merge("demote the owner's membership", kNobody,
              [](const Ctx& c) { return "companies/compA/members/" + c.of(Owner); },
              [](const Ctx&) { return Map{{"role", "staff"}}; }),
        remove("remove the staff", only({Owner}), "companies/compA/members/mStaff"),
        get("read a branch", kCompanyA | only({Platform}), "companies/compA/branches/b1"),
        merge("open a branch", only({Owner}), "companies/compA/branches/b3", Map{{"name", "South"}}),
        remove("close a branch", only({Owner}), "companies/compA/branches/b2"),
    });
}

TEST_P(AccessTest, BusinessRecordsByRoleAndBranch) {
    const std::string A = "companies/compA/";
    // Ignores the caller, so the rows that filter by branch ask for b1 whoever runs them.
    const auto b1 = [](const Ctx&) { return Value("b1"); };
    // Manager and Staff are held to branch b1, Owner and Admin are not. Hence the pairs of rows:
    // p1 against p2, and the whole product list against the list filtered by branchId. Moving p1
    // to b2 is refused to Manager and Staff although they may change its quantity, so the branch
    // being written counts as well as the present one. Activities can be added by the company's
    // people but rewritten by nobody.
    check({
        get("read a product of branch b1", kCompanyA | only({Platform}), A + "products/p1"),
        get("read a product of branch b2", only({Owner, Admin, Platform}), A + "products/p2"),
        list("list every product", only({Owner, Admin, Platform}), A + "products"),
        list("list branch b1's products", kCompanyA | only({Platform}), A + "products", "branchId", b1),
        {"count every product", only({Owner, Admin, Platform}),
         [A](cloud::Firestore& db, const Ctx&) { await(db.collection(A + "products").count().get()); }},
        {"count branch b1's products", kCompanyA | only({Platform}),
         [A](cloud::Firestore& db, const Ctx&) {
             // Counting must be allowed exactly where listing with the same filter is; otherwise a
             // count would reveal records that the caller can't read. The two count rows are
             // written out as plain cases, with writes left false.
             await(db.collection(A + "products").where("branchId", Value("b1")).count().get());
         }},
        merge("sell from branch b1's stock", kCompanyA, A + "products/p1", Map{{"quantity", 4}}),
        merge("sell from branch b2's stock", only({Owner, Admin}), A + "products/p2", Map{{"quantity", 4}}),
        merge("move a product out of branch b1", only({Owner, Admin}), A + "products/p1",
              Map{{"branchId", "b2"}}),
        merge("add a product to branch b1", kCompanyA, A + "products/p3",
              Map{{"name", "Salt"}, {"branchId", "b1"}}),
        remove("delete a product", only({Owner, Admin}), A + "products/p1"),
        remove("delete a sale of branch b1", kCompanyA, A + "transactions/t1"),
        remove("delete a sale of branch b2", only({Owner, Admin}), A + "transactions/t2"),
        remove("delete a credit entry of branch b1", kCompanyA, A + "creditAccounts/k1/entries/e1"),
        remove("delete a credit account", only({Owner, Admin}), A + "creditAccounts/k1"),
        get("read a customer of branch b1", kCompanyA | only({Platform}), A + "customers/c1"),
        get("read a credit entry of branch b1", kCompanyA | only({Platform}),
            A + "creditAccounts/k1/entries/e1"),
        merge("record a payment in branch b1", kCompanyA, A + "creditAccounts/k1/payments/y1",
              Map{{"amount", 5}, {"branchId", "b1"}}),
        get("read company B's product", only({OtherOwner, Platform}), "companies/compB/products/q1"),
        merge("change company B's product", only({OtherOwner}), "companies/compB/products/q1",
              Map{{"quantity", 0}}),
        list("list the whole activity log", only({Owner, Admin, Platform}), A + "activityLogs"),
        list("list branch b1's activity", only({Owner, Admin, Manager, Platform}), A + "activityLogs",
             "customerBranchId", b1),
        merge("record an activity", kCompanyA, A + "activityLogs/l3", Map{{"action", "product_added"}}),
        merge("rewrite an activity", kNobody, A + "activityLogs/l1", Map{{"action", "none"}}),
    });
}

TEST_P(AccessTest, InvitationsPlatformPagesAndSupport) {
    // Invitations can be searched by anyone signed in as long as the query is limited to the
    // caller's own email, but inv1 itself opens only for the company's Owner, the Invitee and the
    // Platform. Announcements, maintenance and replies to support are the rows here that the
    // Platform alone may write.
    check({
        list("find one's own invitations", kSignedIn, "invitations", "email",
             [](const Ctx& c) { return Value(c.email()); }),
        get("read the invitation", only({Owner, Invitee, Platform}), "invitations/inv1"),
        merge("invite for company A", only({Owner}), "invitations/inv2",
              Map{{"companyId", "compA"}, {"role", "staff"}, {"status", "pending"},
                  {"email", "new@example.com"}}),
        merge("accept the invitation", only({Owner, Invitee}),
              [](const Ctx&) { return std::string("invitations/inv1"); },
              [](const Ctx& c) { return Map{{"status", "accepted"}, {"userId", c.uid()}}; }),
        get("read an announcement", kSignedIn, "platformAnnouncements/a1"),
        merge("post an announcement", only({Platform}), "platformAnnouncements/a2", Map{{"title", "x"}}),
        merge("start maintenance", only({Platform}), "platformMaintenance/status", Map{{"enabled", true}}),
        get("read company A's support request", kCompanyA | only({Platform}), "supportRequests/s1"),
        list("list company A's support requests", kCompanyA | only({Platform}), "supportRequests",
             "companyId", [](const Ctx&) { return Value("compA"); }),
        merge("ask company A's support question", kCompanyA,
              [](const Ctx& c) { return "supportRequests/new-" + c.uid(); },
              [](const Ctx& c) {
                  // The company is fixed while the user is the caller, so people outside company A
                  // are refused although they give their own id truthfully.
                  return Map{{"companyId", "compA"}, {"userId", c.uid()}, {"status", "open"}};
              }),
        merge("close a support request", only({Platform}), "supportRequests/s1",
              Map{{"status", "resolved"}}),
        merge("reply to a support request", only({Platform}),
              [](const Ctx&) { return std::string("supportRequests/s1/messages/m2"); },
              [](const Ctx& c) { return Map{{"senderId", c.uid()}, {"message", "Done"}}; }),
        list("read a support conversation", kCompanyA | only({Platform}), "supportRequests/s1/messages"),
    });
}

// A listener gets what a query of the same caller gets: the branch's products for a staff
// member, "permission-denied" for the whole list.
TEST_P(AccessTest, ListenersAreDecidedAsTheirQueries) {
    // This test doesn't go through check(), so it has to reset the data itself.
    m_harness->reset();
    cloud::Firestore db = m_harness->as(Staff);
    // The callbacks write through these pointers whenever a snapshot or an error arrives, so the
    // variables behind them must outlive the listener. They are declared before the registrations
    // below and therefore destroyed after them.
    const auto listen = [](cloud::Query query, size_t* delivered, std::string* error) {
        return query.addSnapshotListener(
            [delivered](const cloud::QuerySnapshot& snapshot) { *delivered = snapshot.size(); },
            [error](const cloud::Exception& e) { *error = e.code(); });
    };
    size_t branchProducts = 0;
    std::string branchError;
    auto products = db.collection("companies/compA/products");
    auto branch = listen(products.where("branchId", Value("b1")), &branchProducts, &branchError);
    size_t allProducts = 0;
    std::string allError;
    auto everything = listen(products, &allProducts, &allError);
    // The two listeners answer on their own time and in no fixed order, so the wait ends only when
    // the snapshot and the refusal have both arrived.
    EXPECT_TRUE(testsupport::waitUntil([&] { return branchProducts == 1u && !allError.empty(); }));
    // The refused listener must not disturb the allowed one, nor may it have delivered any
    // products before its error.
    EXPECT_EQ(branchError, "");
    EXPECT_EQ(allError, "permission-denied");
    EXPECT_EQ(allProducts, 0u);
}

// rules/storage.rules as the embedded object store applies it: a company's branding images
// are read by its people and the platform, and written by its owner (images under 5 MiB).
TEST_P(AccessTest, BrandingObjects) {
    m_harness->reset();
    // objects() takes no caller: it acts for whoever was last passed to as(), so as() comes first
    // here and in the loop below.
    m_harness->as(Owner);
    if (!m_harness->objects())
        GTEST_SKIP() << "the storage emulator cannot run here: storage.rules is not proven";
    const std::string logo = "companies/compA/branding/company_logo";
    const QByteArray png(64, 'x');
    // Stores the logo as the Owner so that the reads below have something to find. It isn't
    // wrapped in code(), so a failure ends the test.
    await(m_harness->objects()->putData(logo, png, "image/png"));
    // Reduces a task to its error code, or "ok". A task keeps its exception until it is awaited,
    // which is why the await stands inside the try.
    const auto code = [](QCoro::Task<void> task) {
        try {
            await(std::move(task));
        } catch (const cloud::Exception& e) {
            return e.code();
        }
        return std::string("ok");
    };
    // Drops the bytes so that code() can take the read as a task without a result. The arguments
    // are passed by value because a coroutine keeps its own copies, while a reference could dangle
    // once it suspends. The limit of 1 << 20 is 1048576 bytes, far above the 64 stored.
    const auto read = [](std::shared_ptr<cloud::StorageBackend> objects, std::string path) -> QCoro::Task<void> {
        co_await objects->getData(path, 1 << 20);
    };
    for (unsigned i = 0; i < kWhoCount; ++i) {
        const Who who = Who(i);
        m_harness->as(who);
        auto objects = m_harness->objects();
        const bool reads = (kCompanyA | only({Platform})) & (1u << who);
        EXPECT_EQ(code(read(objects, logo)), reads ? "ok" : "unauthorized") << nameOf(who);
        // The Owner's turn writes the same bytes to the same path, so the reads of later callers
        // find the logo unchanged.
        EXPECT_EQ(code(objects->putData(logo, png, "image/png")), who == Owner ? "ok" : "unauthorized")
            << nameOf(who);
        // The test stores nothing at this path. Those who may read company B's branding learn that
        // the object is missing, the others are refused without learning whether it exists.
        EXPECT_EQ(code(read(objects, "companies/compB/branding/company_logo")),
                  who == OtherOwner || who == Platform ? "object-not-found" : "unauthorized")
            << nameOf(who);
    }
    // The loop ends on whichever caller comes last. Going back to the Owner, who may write the
    // logo, means that the refusals below come from the type, size or path and not from the
    // caller.
    m_harness->as(Owner);
    EXPECT_EQ(code(m_harness->objects()->putData(logo, "text", "text/plain")), "unauthorized");
    // 5 * 1024 * 1024 is 5242880 bytes, exactly 5 MiB, and is already refused: an image has to be
    // smaller than the limit.
    EXPECT_EQ(code(m_harness->objects()->putData(logo, QByteArray(5 * 1024 * 1024, 'x'), "image/png")),
              "unauthorized");
    EXPECT_EQ(code(m_harness->objects()->putData("elsewhere/file", png, "image/png")), "unauthorized");
}

// Runs each test once per harness. GoogleTest needs these names to be unique and made of letters,
// digits and underscores, so a new harness has to be named accordingly.
INSTANTIATE_TEST_SUITE_P(Backends, AccessTest, ::testing::ValuesIn(harnesses()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace accesstable
