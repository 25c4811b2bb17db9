// The account and company document helpers: normalising readers and path builders.
#include <gtest/gtest.h>

#include "models/account_documents.h"
#include "service_fixture.h"

namespace testsupport {
namespace {

namespace docs = ostrel::docs;

// Pins down how loosely typed account fields are read and which ids may become part of a document
// path. The reader tests work on plain maps and need no store. The path tests open an embedded
// backend only to have a Firestore to build references from; they compare paths and error texts
// and never read or write a document.
TEST(AccountDocuments, ReadersNormaliseAsTheReadersCompare) {
    const cloud::Map member{{"email", "  Ada@Example.COM "}, {"status", " Pending"}, {"role", 7}};
    EXPECT_EQ(docs::lowerText(member, "email"), "ada@example.com");
    EXPECT_EQ(docs::lowerText(member, "status"), docs::memberStatus::kPending);
    EXPECT_EQ(docs::text(member, "role"), "7");
    EXPECT_EQ(docs::text(member, "absent"), "");

    struct RoleCase {
        cloud::Map doc;
        const char* role;
    };
    // The default role stands in for an absent or null field only. Text is trimmed and
    // lower-cased, so " ADMIN " gives "admin" and three spaces give "".
    const RoleCase roles[] = {
        {{}, "staff"},
        {{{"role", cloud::Value()}}, "staff"},
        {{{"role", " ADMIN "}}, "admin"},
        {{{"role", "   "}}, ""},  // present but blank: not "missing"
    };
    for (const auto& c : roles)
        EXPECT_EQ(docs::roleOf(c.doc), c.role) << c.doc.get("role").debugString();

    EXPECT_EQ(docs::branchNameOf({}), "Unnamed Branch");
    EXPECT_EQ(docs::branchNameOf({{"name", cloud::Value()}}), "Unnamed Branch");
    EXPECT_EQ(docs::branchNameOf({{"name", "North"}}), "North");
}

// isPlatformOwner() ignores case and surrounding blanks, while isPlatformOwnerExact() wants the
// stored text as it is: "PLATFORM_OWNER" and "platform_owner " pass the first and fail the second.
TEST(AccountDocuments, PlatformOwnerTestsDifferInStrictness) {
    struct Case {
        cloud::Value role;
        // What isPlatformOwner() must answer for the role.
        bool dashboard;
        // What isPlatformOwnerExact() must answer for the role.
        bool securityPage;
    };
    const Case cases[] = {
        {"platform_owner", true, true},   {"PLATFORM_OWNER", true, false},
        {"platform_owner ", true, false}, {"owner", false, false},
        {cloud::Value(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.debugString());
        const cloud::Map doc{{"role", c.role}};
        EXPECT_EQ(docs::isPlatformOwner(doc), c.dashboard);
        EXPECT_EQ(docs::isPlatformOwnerExact(doc), c.securityPage);
    }
    EXPECT_FALSE(docs::isPlatformOwner({}));
}

TEST(AccountDocuments, PathBuildersCheckEveryIdAsOneSegment) {
    cloud::embedded::EmbeddedOptions options;
    options.databasePath = ":memory:";
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::Firestore db(backend->services().documents);

    EXPECT_EQ(docs::userProfile(db, "u1").path(), "users/u1");
    EXPECT_EQ(docs::userInvoiceCounter(db, "u1").path(), "users/u1/settings/invoice");
    EXPECT_EQ(docs::platformOwner(db, "u1").path(), "platformOwners/u1");
    EXPECT_EQ(docs::companyMember(db, "c1", "m1").path(), "companies/c1/members/m1");
    EXPECT_EQ(docs::companyBranch(db, "c1", "b1").path(), "companies/c1/branches/b1");
    EXPECT_EQ(docs::creditPayments(db, "c1", "k1").path(),
              "companies/c1/creditAccounts/k1/payments");
    EXPECT_EQ(docs::invitation(db, "i1").path(), "invitations/i1");

    struct Bad {
        // Wrapped in a function so that the exception is raised inside the try below and not while
        // the table is built.
        std::function<void()> build;
        const char* message;
    };
    // One case for each rule: a slash, an empty id, a dot name, and a name in double underscores.
    // The message names the kind of id at fault, so with a valid company "c1" it is the member or
    // credit account that is reported.
    const Bad bad[] = {
        {[&] { docs::company(db, "a/b"); },
         "Invalid company id \"a/b\": the id \"a/b\" contains \"/\"."},
        {[&] { docs::userProfile(db, ""); }, "Invalid user id \"\": an id must not be empty."},
        {[&] { docs::companyMember(db, "c1", ".."); },
         "Invalid member id \"..\": the id \"..\" is not allowed."},
        {[&] { docs::creditEntries(db, "c1", "__k__"); },
         "Invalid credit account id \"__k__\": the id \"__k__\" is reserved."},
    };
    for (const auto& b : bad) {
        try {
            b.build();
            // Reached only if the builder accepted the id. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted: " << b.message;
        } catch (const docs::InvalidIdError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

}  // namespace
}  // namespace testsupport
