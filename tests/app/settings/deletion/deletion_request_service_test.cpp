// The stored request: its fields for each kind, read back by the account deletion gate and
// removed by its cancellation; the checks before anything is written; the owner-only right and
// the heir checked again when the request is written; the heirs offered.
#include <memory>
#include <optional>
#include <vector>

#include "deletion_fixture.h"
#include "gates/account_deletion_gate.h"
#include "models/date_time.h"
#include "services/account_deletion_request_service.h"
#include "services/service_error.h"

using ostrel::AccountDeletionGate;
using ostrel::AccountDeletionRequest;
using ostrel::AccountDeletionRequestService;
using ostrel::ClockOverride;
using ostrel::DateTime;
using ostrel::DeletionHeir;
using testsupport::await;
using testsupport::waitUntil;

namespace {

namespace dr = ostrel::deletionRequest;

// Fourteen days in microseconds, the distance between request and schedule that these tests
// expect: 1,209,600 seconds times 1,000,000. The tests call the service directly, with a fixed
// request time instead of the clock, and compare the profile it leaves with the one expected.
// Requests come from the two builders below, and refusals are read as text through errorOf, so a
// table of cases can pair a request with its message. The stored result is also handed to the
// deletion gate, which has to understand the same fields and be able to remove them.
constexpr int64_t kFourteenDays = int64_t{1'209'600} * 1'000'000;
// 2026-03-20 12:00:00.123456 UTC: a daylight-saving change lies in the next 14 days in many
// zones, which must not move the scheduled instant.
const DateTime kRequestedAt = DateTime::fromMicrosecondsSinceEpoch(1'774'008'000'123'456);

// A transfer whose default name and email have blanks around them, so that a plain call also
// exercises the trimming. Passing nullopt stands for an heir without that value.
AccountDeletionRequest transfer(std::string memberId, std::string userId,
                                std::optional<std::string> name = " Bola ",
                                std::optional<std::string> email = " bola@example.com ") {
    AccountDeletionRequest r;
    r.deletionType = "ownership_transfer";
    r.pendingOwnerMemberId = std::move(memberId);
    r.pendingOwnerId = std::move(userId);
    r.pendingOwnerName = std::move(name);
    r.pendingOwnerEmail = std::move(email);
    return r;
}

// A closure that is valid as it stands, with the first offered reason and no details; tests change
// only the part they are about.
AccountDeletionRequest closure(std::optional<std::string> reason = dr::kClosureReasons[0],
                               std::optional<std::string> details = std::nullopt) {
    AccountDeletionRequest r;
    r.deletionType = "business_closure";
    r.businessClosureReason = std::move(reason);
    r.businessClosureDetails = std::move(details);
    return r;
}

// Lists the keys in the map's own order, so that a test can compare the order of the stored fields
// apart from their values.
std::vector<std::string> keysOf(const cloud::Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

class RequestServiceTest : public deletiontest::DeletionFixture {
protected:
    // Gives the text of a refusal by the service, or "no error" when the request was stored. Only
    // ServiceError is caught: a backend error passes through and fails the test instead of being
    // taken for a refusal.
    std::string errorOf(AccountDeletionRequest request) {
        try {
            await(service.schedule(uid, std::move(request), kRequestedAt));
        } catch (const ostrel::ServiceError& e) {
            return e.message();
        }
        return "no error";
    }
    // Uses the fixture's db, so what it writes is what profile() reads back.
    AccountDeletionRequestService service{db};
};

// ---- The fields of each kind, and the gate's round trip ----

struct KindCase {
    // One request and the fields it must add to the profile.
    const char* name;
    AccountDeletionRequest request;
    cloud::Map expected;  // the request's fields as stored, in order
};

TEST_F(RequestServiceTest, EachKindIsStoredAsTheGateReadsAndCancelsIt) {
    // The heir has to exist as an active admin, as the service looks the member up again before
    // storing a transfer.
    admin("m-bola", "bola-uid");
    const cloud::Timestamp requested{kRequestedAt.microsecondsSinceEpoch()};
    // With the fixed request time this is 1,774,008,000,123,456 + 1,209,600,000,000 =
    // 1,775,217,600,123,456 microseconds.
    const cloud::Timestamp scheduled{requested.micros + kFourteenDays};
    const KindCase cases[] = {
        {"ownership transfer", transfer("m-bola", " bola-uid "),
         cloud::Map{{"accountStatus", "deletion_pending"},
                    {"deletionType", "ownership_transfer"},
                    {"deletionRequestedAt", requested},
                    {"deletionScheduledAt", scheduled},
                    {"pendingOwnerId", "bola-uid"},
                    {"pendingOwnerName", "Bola"},
                    {"pendingOwnerEmail", "bola@example.com"},
                    {"ownershipTransferScheduledAt", scheduled}}},
        {"transfer to a heir without a name or address",
         transfer("m-bola", "bola-uid", std::nullopt, std::nullopt),
         cloud::Map{{"accountStatus", "deletion_pending"},
                    {"deletionType", "ownership_transfer"},
                    {"deletionRequestedAt", requested},
                    {"deletionScheduledAt", scheduled},
                    {"pendingOwnerId", "bola-uid"},
                    {"pendingOwnerName", ""},
                    {"pendingOwnerEmail", ""},
                    {"ownershipTransferScheduledAt", scheduled}}},
        {"business closure", closure(dr::kClosureReasons[2], "  sold to a cousin \n"),
         cloud::Map{{"accountStatus", "deletion_pending"},
                    {"deletionType", "business_closure"},
                    {"deletionRequestedAt", requested},
                    {"deletionScheduledAt", scheduled},
                    {"businessClosureReason", "The business has been sold or closed"},
                    {"businessClosureDetails", "sold to a cousin"}}},
        {"closure without details", closure(dr::kClosureReasons[3], std::nullopt),
         cloud::Map{{"accountStatus", "deletion_pending"},
                    {"deletionType", "business_closure"},
                    {"deletionRequestedAt", requested},
                    {"deletionScheduledAt", scheduled},
                    {"businessClosureReason", "Other"},
                    {"businessClosureDetails", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the plain profile back, so that each case starts without fields from the one
        // before.
        put("users/" + uid, cloud::Map{{"companyId", uid}, {"role", "owner"}, {"name", "Ada"}});
        await(service.schedule(uid, c.request, kRequestedAt));

        // The profile's own fields first, then the request in its order.
        cloud::Map expected{{"companyId", uid}, {"role", "owner"}, {"name", "Ada"}};
        // Builds the expected map by appending to the profile's fields, which gives the key order
        // checked next.
        for (const auto& [key, value] : c.expected)
            expected.set(key, value);
        const cloud::Map stored = profile();
        EXPECT_EQ(keysOf(stored), keysOf(expected));
        EXPECT_EQ(stored, expected);

        // The gate gets the fixture's handles and loads the profile by itself; its values mean
        // nothing until loading() is false.
        auto gate = std::make_unique<AccountDeletionGate>(handles());
        ASSERT_TRUE(waitUntil([&] { return !gate->loading(); }));
        EXPECT_TRUE(gate->deletionPending());
        ASSERT_TRUE(gate->scheduledDeletionTime().has_value());
        // The gate must give the same instant to the microsecond, including the 123,456 after the
        // full second.
        EXPECT_EQ(gate->scheduledDeletionTime()->microsecondsSinceEpoch(),
                  kRequestedAt.microsecondsSinceEpoch() + kFourteenDays);

        // The gate's cancellation removes every field the request wrote.
        QObject::connect(gate.get(), &AccountDeletionGate::confirmationRequested, gate.get(),
                         [g = gate.get()](int id, auto&&...) { g->answerConfirmation(id, true); });
        // Cancelling first asks for confirmation through a signal. The handler connected above
        // answers yes, so it has to be connected before this call; without an answer the request
        // would stay pending.
        gate->cancelAccountDeletion();
        ASSERT_TRUE(waitUntil([&] { return !gate->deletionPending(); }));
        // The whole profile is compared, so a field left behind, even an empty one, would fail
        // here.
        EXPECT_EQ(profile(), (cloud::Map{{"companyId", uid}, {"role", "owner"}, {"name", "Ada"}}));
    }
}

TEST_F(RequestServiceTest, TheScheduledTimeIsTakenFromTheGivenInstant) {
    // Works out the fields without touching the database, so the times can be checked apart from
    // any write.
    const cloud::Map fields = AccountDeletionRequestService::fieldsOf(closure(), kRequestedAt);
    const auto requested = fields.get("deletionRequestedAt").asTimestamp().micros;
    const auto scheduled = fields.get("deletionScheduledAt").asTimestamp().micros;
    EXPECT_EQ(requested, kRequestedAt.microsecondsSinceEpoch());
    // The difference is exact elapsed time. Adding fourteen calendar days in a local zone could
    // make it an hour more or less across a clock change.
    EXPECT_EQ(scheduled - requested, kFourteenDays);
}

TEST_F(RequestServiceTest, ASecondRequestLeavesNoFieldOfTheFirstKind) {
    admin("m-bola", "bola-uid");
    await(service.schedule(uid, transfer("m-bola", "bola-uid"), kRequestedAt));
    // Written straight over the pending transfer, without cancelling it first. The service itself
    // has to clear the fields that only a transfer has.
    await(service.schedule(uid, closure(), kRequestedAt));
    cloud::Map stored = profile();
    EXPECT_EQ(stored.get("deletionType").asString(), "business_closure");
    for (const char* gone :
         {"pendingOwnerId", "pendingOwnerName", "pendingOwnerEmail", "ownershipTransferScheduledAt"})
        EXPECT_EQ(stored.find(gone), nullptr) << gone;

    // The same in the other direction: the transfer has to remove the closure's reason and
    // details.
    await(service.schedule(uid, transfer("m-bola", "bola-uid"), kRequestedAt));
    stored = profile();
    EXPECT_EQ(stored.get("deletionType").asString(), "ownership_transfer");
    EXPECT_EQ(stored.find("businessClosureReason"), nullptr);
    EXPECT_EQ(stored.find("businessClosureDetails"), nullptr);
}

// ---- Checks: nothing is written when one fails ----

struct RefusalCase {
    // A request that must be refused and the exact text of the refusal.
    const char* name;
    AccountDeletionRequest request;
    const char* message;
};

TEST_F(RequestServiceTest, RefusesARequestThatCannotBeStored) {
    admin("m-bola", "bola-uid");
    AccountDeletionRequest unknown = closure();
    // Starts from a valid closure and changes only the kind, so no other check can be the one that
    // refuses it.
    unknown.deletionType = "account_closure";
    // An heir id of blanks counts as missing. A slash in the member id would address a different
    // document path, so the id is refused with a text naming it. The reason has to equal an
    // offered one exactly: "Other" is accepted, " Other" is not, although names, addresses and
    // details are trimmed.
    const RefusalCase cases[] = {
        {"unknown kind", unknown, dr::kUnknownType},
        {"no heir", transfer("m-bola", "  "), dr::kHeirRequired},
        {"heir absent", transfer("m-bola", ""), dr::kHeirRequired},
        {"the owner as heir", transfer("m-bola", uid), dr::kHeirIsOwner},
        {"heir's member id is a path", transfer("m-bola/x", "bola-uid"),
         "Invalid member ID: the id \"m-bola/x\" contains \"/\"."},
        {"no reason", closure(std::nullopt), dr::kReasonRequired},
        {"reason not offered", closure("Bored"), dr::kReasonRequired},
        {"reason with blanks", closure(" Other"), dr::kReasonRequired},
    };
    const cloud::Map before = profile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.request), c.message);
        // Checked after every case, so a refusal that had already written part of the request
        // would be seen at once.
        EXPECT_EQ(profile(), before);
    }
}

TEST_F(RequestServiceTest, OnlyTheOwnerMayScheduleIt) {
    admin("m-bola", "bola-uid");
    // The last entry is a role stored as an empty string, which gives no right either.
    const char* roles[] = {"admin", "manager", "staff", ""};
    for (const char* role : roles) {
        SCOPED_TRACE(role);
        // Each pass replaces the profile with one that differs from the owner's in its role, and
        // the company is still there, so the role alone decides.
        const cloud::Map mine{{"companyId", uid}, {"role", role}};
        put("users/" + uid, mine);
        EXPECT_EQ(errorOf(closure()), dr::kOwnerOnly);
        // This transfer names a valid heir, so the refusal can only come from the role of the one
        // asking.
        EXPECT_EQ(errorOf(transfer("m-bola", "bola-uid")), dr::kOwnerOnly);
        EXPECT_EQ(profile(), mine);
    }
    // A capitalised stored role is still the owner's.
    put("users/" + uid, cloud::Map{{"companyId", uid}, {"role", " Owner "}});
    // Blanks and capitals are levelled before the role is compared, so " Owner " counts as
    // "owner".
    EXPECT_EQ(errorOf(closure()), "no error");

    testsupport::await(db.doc("users/" + uid).remove());
    EXPECT_EQ(errorOf(closure()), ostrel::messages::kProfileNotFound);
    // The refusal must not bring the removed profile back as a document holding nothing but
    // request fields.
    EXPECT_FALSE(exists("users/" + uid));
}

TEST_F(RequestServiceTest, TheHeirIsCheckedAgainWhenTheRequestIsWritten) {
    // Another company's admin, under the same member id.
    put("companies/other/members/m-far",
        cloud::Map{{"userId", "far-uid"}, {"role", "admin"}, {"status", "active"}});
    // The one valid heir; two cases below use it, one with a user id that does not belong to it
    // and one after the company id is gone.
    admin("m-bola", "bola-uid");
    member("m-pending",
           cloud::Map{{"userId", "pend-uid"}, {"role", "admin"}, {"status", "pending"}});
    member("m-staff", cloud::Map{{"userId", "staff-uid"}, {"role", "staff"}, {"status", "active"}});
    // The member document is looked up in the owner's own company and its user id must match the
    // request, otherwise the heir is no member. Only then do role and status decide whether the
    // heir is eligible. In the last case the document exists but holds the owner's id and not
    // "x-uid", so it counts as no member.
    const RefusalCase cases[] = {
        {"member of another company", transfer("m-far", "far-uid"), dr::kHeirNotMember},
        {"member id of someone else", transfer("m-bola", "someone-uid"), dr::kHeirNotMember},
        {"not yet active", transfer("m-pending", "pend-uid"), dr::kHeirNotEligible},
        {"not an admin", transfer("m-staff", "staff-uid"), dr::kHeirNotEligible},
        {"the owner's own member document", transfer(uid, "x-uid"), dr::kHeirNotMember},
    };
    const cloud::Map before = profile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.request), c.message);
        EXPECT_EQ(profile(), before);
    }
    // The role still allows the request, but without a company id there is no member list to look
    // in, even for an heir that was valid before.
    put("users/" + uid, cloud::Map{{"role", "owner"}});
    EXPECT_EQ(errorOf(transfer("m-bola", "bola-uid")), dr::kCompanyNotFound);
}

TEST_F(RequestServiceTest, AFailedWriteChangesNothing) {
    const cloud::Map before = profile();
    hooks().failNext("transaction.commit", cloud::Exception("unavailable", "Offline."));
    // A backend failure reaches the caller with its own code, not turned into a ServiceError, so
    // errorOf would not catch it here.
    EXPECT_CLOUD_ERROR(service.schedule(uid, closure(), kRequestedAt), "unavailable");
    EXPECT_EQ(profile(), before);
}

// ---- The heirs offered ----

TEST_F(RequestServiceTest, OffersOnlyActiveAdminsOtherThanTheOwner) {
    // One member for each reason to be left out: an empty user id, the owner's own, a pending
    // status, a missing user id and the role of manager. The fixture's own member document for the
    // owner is in the same list and is left out too.
    member("a1", cloud::Map{{"userId", ""}, {"role", "admin"}, {"status", "active"}});
    member("a2", cloud::Map{{"userId", uid}, {"role", "admin"}, {"status", "active"}});
    member("a3", cloud::Map{{"userId", "p-uid"}, {"role", "admin"}, {"status", "pending"}});
    // The only one to be offered: role and status match in spite of blanks and capitals, and the
    // user id and address come back trimmed.
    member("a4", cloud::Map{{"userId", " k-uid "}, {"role", "Admin "}, {"status", " ACTIVE"},
                            {"email", " kemi@example.com "}});
    member("a5", cloud::Map{{"role", "admin"}, {"status", "active"}});
    member("a6", cloud::Map{{"userId", "m-uid"}, {"role", "manager"}, {"status", "active"}});
    // The first argument is the company and the second the owner to leave out; they are equal
    // because the fixture names the company after its owner.
    const auto heirs = await(service.readEligibleHeirs(uid, uid));
    ASSERT_EQ(heirs.size(), 1u);
    // In order: member id, user id, name and email. The missing name is given as an empty string.
    EXPECT_EQ(heirs[0], (DeletionHeir{"a4", "k-uid", "", "kemi@example.com"}));
}

TEST_F(RequestServiceTest, ReadsTheCompanyIdAsTrimmedText) {
    EXPECT_EQ(await(service.readCompanyId(uid)), uid);
    put("users/" + uid, cloud::Map{{"companyId", "  c-7 "}});
    // The inner text is kept and only the blanks around it go, so the result can be used as a path
    // segment.
    EXPECT_EQ(await(service.readCompanyId(uid)), "c-7");
    testsupport::await(db.doc("users/" + uid).remove());
    // A missing profile gives an empty id and not an error, the same as having no company.
    EXPECT_EQ(await(service.readCompanyId(uid)), "");
}

TEST_F(RequestServiceTest, ACompanyIdThatIsNotOneSegmentIsRefusedBeforeReading) {
    hooks().resetCounts();
    try {
        // "a/b" would turn the members path into one with an extra level, so the service refuses
        // it instead of querying somewhere else.
        await(service.readEligibleHeirs("a/b", uid));
        ADD_FAILURE() << "expected a refusal";
    } catch (const ostrel::ServiceError& e) {
        EXPECT_EQ(e.message(), "Invalid company ID: the id \"a/b\" contains \"/\".");
    }
    // The count was cleared at the start, so zero proves that the refusal came before any query
    // was sent.
    EXPECT_EQ(hooks().callCount("query"), 0);
}

}  // namespace
