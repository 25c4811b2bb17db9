/*
 * Builds one fixed set of documents around a set of accounts and loads it into two kinds of
 * backend, so that the same access checks can run on either. Each harness signs its accounts up
 * first, because world() uses their uids as document ids, and reset() then writes the result with
 * service rights. The embedded harness has one backend and switches its signed-in user, while the
 * REST harness keeps one client per caller and switches nothing. With the embedded harness reset()
 * must come before as() or objects(), since it opens the backend they use.
 */
#include "access_world.h"

#include <QRandomGenerator>

#include <memory>
#include <utility>

#include "../rest/emulator_support.h"
#include "cloud/auth.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/rest/firestore_json.h"
#include "cloud/rest/rest_backend.h"
#include "support/await.h"

namespace accesstable {
namespace {

using cloud::Map;
using cloud::Value;
using testsupport::await;

cloud::Write setOf(std::string path, Map data) {
    cloud::Write w;
    w.kind = cloud::Write::Kind::Set;
    w.path = cloud::ResourcePath::fromString(path);
    w.data = std::move(data);
    return w;
}

// The role doubles as the display name, and every member is placed in branch b1, the owner of
// compB included. An empty uid makes the member of a pending invitation, which no account has
// claimed yet.
Map member(const std::string& uid, const std::string& email, const char* role, const char* status) {
    return Map{{"userId", uid},   {"name", role},         {"email", email},
               {"role", role},    {"status", status},     {"branchId", "b1"},
               {"branchName", "Main"}};
}

Map profile(const char* companyId, const char* role, const char* memberId) {
    Map p{{"companyId", companyId}, {"role", role}, {"branchId", "b1"}};
    // An empty memberId leaves the field out instead of storing an empty string; both owners'
    // profiles are made this way. The pointer is dereferenced, so it must not be null.
    if (*memberId)
        p.set("memberId", Value(memberId));
    return p;
}

// The embedded backend, rebuilt for every world: its accounts get new uids each time.
class EmbeddedHarness : public Harness {
public:
    std::optional<std::string> skipReason() const override { return std::nullopt; }

    // Drops the previous backend as a whole, so accounts() has to be read again after each call:
    // the uids from before are gone.
    void reset() override {
        cloud::embedded::EmbeddedOptions options;
        // Eight accounts are created with a password on every reset, so the hash is kept as cheap
        // as possible.
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        options.accessRules = true;
        m_backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::Auth auth(m_backend->services().auth);
        for (unsigned i = 0; i < kWhoCount; ++i) {
            if (i == Anonymous) {
                // Anonymous keeps an empty uid and address; world() builds no document from this
                // entry.
                m_accounts[i] = {};
                continue;
            }
            const std::string email = std::string(nameOf(Who(i))) + "@example.com";
            m_accounts[i] = {await(auth.createUserWithEmailAndPassword(email, kPassword)).uid(),
                             email};
        }
        // Creating an account also signs it in, so the stranger, the last one created, is still
        // current here.
        await(auth.signOut());
        // Empty is not the same as Anonymous: it equals no caller, so the first as() after a reset
        // goes through the sign-out and sign-in below whoever is asked for.
        m_signedIn.reset();
        m_backend->writeAsService(world(m_accounts));
    }

    const Accounts& accounts() const override { return m_accounts; }

    // All callers share one backend with one signed-in user. A client handed out earlier does not
    // keep its caller, so after as(Owner) and as(Staff) call as(Owner) again before acting as the
    // owner.
    cloud::Firestore as(Who who) override {
        cloud::Auth auth(m_backend->services().auth);
        // Asking for the same caller twice in a row skips the password check.
        if (m_signedIn != who) {
            await(auth.signOut());
            if (who != Anonymous)
                await(auth.signInWithEmailAndPassword(m_accounts[who].email, kPassword));
            m_signedIn = who;
        }
        return cloud::Firestore(m_backend->services().documents);
    }
    std::shared_ptr<cloud::StorageBackend> objects() override {
        return m_backend->services().storage;
    }

private:
    static constexpr const char* kPassword = "secret-1";
    std::shared_ptr<cloud::embedded::EmbeddedBackend> m_backend;
    Accounts m_accounts;
    std::optional<Who> m_signedIn;
};

// The REST client against the Firestore emulator (started with rules/firestore.rules), one
// client a caller, each signed in through the auth emulator.
class RestHarness : public Harness {
public:
    RestHarness()
        : m_firestore(emulators::host("FIRESTORE")), m_auth(emulators::host("AUTH")) {
        // Without both emulators the clients stay null and the accounts empty, so skipReason() has
        // to be checked before reset() or as() is used.
        if (!m_firestore || !m_auth)
            return;
        // reset() clears only Firestore, so accounts stay in the auth emulator. The random tag
        // keeps a later harness from asking for an address that is already in use.
        const std::string tag = std::to_string(QRandomGenerator::global()->generate64());
        for (unsigned i = 0; i < kWhoCount; ++i) {
            cloud::rest::RestSettings s;
            s.options.projectId = m_project;
            s.options.apiKey = "test-api-key";
            s.firestoreEmulatorHost = *m_firestore;
            s.authEmulatorHost = *m_auth;
            // Created before Anonymous is skipped, because as(Anonymous) needs a client too, just
            // one that never signs in.
            m_clients[i] = cloud::rest::RestBackend::create(std::move(s));
            if (i == Anonymous)
                continue;
            const std::string email = std::string(nameOf(Who(i))) + "-" + tag + "@example.com";
            cloud::Auth auth(m_clients[i]->services().auth);
            m_accounts[i] = {await(auth.createUserWithEmailAndPassword(email, "secret-1")).uid(),
                             email};
        }
    }

    std::optional<std::string> skipReason() const override {
        if (!m_firestore)
            return emulators::notRunning("FIRESTORE");
        if (!m_auth)
            return emulators::notRunning("AUTH");
        return std::nullopt;
    }

    // Only the documents are replaced. Accounts, uids and signed-in clients last as long as the
    // harness.
    void reset() override {
        emulators::clearFirestore(*m_firestore, m_project);
        // A commit names documents by their full resource name, so "companies/compA" becomes
        // "projects/<project>/databases/(default)/documents/companies/compA".
        const std::string prefix =
            "projects/" + m_project + "/databases/(default)/documents/";
        cloud::rest::Json writes = cloud::rest::Json::array();
        for (const auto& w : world(m_accounts))
            writes.push_back({{"update",
                               {{"name", prefix + w.path.toString()},
                                {"fields", cloud::rest::encodeFields(w.data)}}}});
        // All documents go into one commit, which Firestore applies as a whole or not at all, so
        // no half-built world is left behind.
        const cloud::rest::Json body{{"writes", writes}};
        auto r = emulators::request(
            "POST", emulators::firestoreRoot(*m_firestore, m_project) + ":commit",
            QByteArray::fromStdString(body.dump()));
        // Going on without the world would make refused or empty reads look like results of the
        // rules.
        if (r.status != 200)
            throw std::runtime_error("the world was not written: " + r.body.toStdString());
    }

    const Accounts& accounts() const override { return m_accounts; }
    cloud::Firestore as(Who who) override {
        return cloud::Firestore(m_clients[who]->services().documents);
    }

private:
    std::optional<std::string> m_firestore;
    std::optional<std::string> m_auth;
    // Set before the constructor body runs, which hands it to every client; reset() clears and
    // fills the same project.
    std::string m_project = emulators::freshProject();
    std::array<std::shared_ptr<cloud::rest::RestBackend>, kWhoCount> m_clients;
    Accounts m_accounts;
};

}  // namespace

// The table is indexed by the enum's value, so its order must follow Who, and kWhoCount is out of
// range. The names also become the local part of the accounts' addresses and stay lower-case for
// that reason.
const char* nameOf(Who who) {
    static const char* const kNames[] = {"owner",    "admin",   "manager",  "staff",    "otherowner",
                                         "platform", "invitee", "stranger", "anonymous"};
    return kNames[who];
}

// Owners are members under their own uid, the others under fixed ids such as mAdmin. All of
// compA's members sit in b1, while its products, transactions and logs have one record in b1 and
// one in b2, so access by branch can be told apart from access by company. The invitee has a
// pending member and an invitation but no profile, and the stranger appears nowhere.
std::vector<cloud::Write> world(const Accounts& a) {
    const std::string owner = a[Owner].uid, admin = a[Admin].uid, manager = a[Manager].uid,
                      staff = a[Staff].uid, other = a[OtherOwner].uid;
    const std::string A = "companies/compA/", B = "companies/compB/";
    return {
        setOf("users/" + owner, profile("compA", "owner", "")),
        setOf("users/" + admin, profile("compA", "admin", "mAdmin")),
        setOf("users/" + manager, profile("compA", "manager", "mManager")),
        setOf("users/" + staff, profile("compA", "staff", "mStaff")),
        setOf("users/" + other, profile("compB", "owner", "")),
        setOf("users/" + owner + "/invoices/i1", Map{{"invoiceNumber", "INV-1"}}),
        setOf("platformOwners/" + a[Platform].uid, Map{{"role", "platform_owner"}}),
        setOf("companies/compA", Map{{"name", "A"}, {"ownerId", owner}}),
        setOf("companies/compB", Map{{"name", "B"}, {"ownerId", other}}),
        setOf(A + "members/" + owner, member(owner, a[Owner].email, "owner", "active")),
        setOf(A + "members/mAdmin", member(admin, a[Admin].email, "admin", "active")),
        setOf(A + "members/mManager", member(manager, a[Manager].email, "manager", "active")),
        setOf(A + "members/mStaff", member(staff, a[Staff].email, "staff", "active")),
        setOf(A + "members/mInvite", member("", a[Invitee].email, "staff", "pending")),
        setOf(B + "members/" + other, member(other, a[OtherOwner].email, "owner", "active")),
        setOf(A + "branches/b1", Map{{"name", "Main"}, {"status", "active"}}),
        setOf(A + "branches/b2", Map{{"name", "North"}, {"status", "active"}}),
        setOf(A + "products/p1", Map{{"name", "Soap"}, {"branchId", "b1"}, {"quantity", 5}}),
        setOf(A + "products/p2", Map{{"name", "Rice"}, {"branchId", "b2"}, {"quantity", 5}}),
        setOf(A + "transactions/t1", Map{{"productId", "p1"}, {"branchId", "b1"}, {"quantity", 1}}),
        setOf(A + "transactions/t2", Map{{"productId", "p2"}, {"branchId", "b2"}, {"quantity", 1}}),
        setOf(A + "customers/c1", Map{{"name", "Ada"}, {"branchId", "b1"}}),
        setOf(A + "creditAccounts/k1", Map{{"customerId", "c1"}, {"branchId", "b1"}}),
        setOf(A + "creditAccounts/k1/entries/e1", Map{{"amount", 10}, {"branchId", "b1"}}),
        setOf(A + "activityLogs/l1", Map{{"action", "customer_deleted"}, {"customerBranchId", "b1"}}),
        setOf(A + "activityLogs/l2", Map{{"action", "customer_deleted"}, {"customerBranchId", "b2"}}),
        setOf(B + "products/q1", Map{{"name", "Tea"}, {"branchId", "x1"}, {"quantity", 1}}),
        setOf("invitations/inv1", Map{{"companyId", "compA"},
                                      {"memberId", "mInvite"},
                                      {"email", a[Invitee].email},
                                      {"role", "staff"},
                                      {"status", "pending"},
                                      {"branchId", "b1"}}),
        setOf("supportRequests/s1",
              Map{{"companyId", "compA"}, {"userId", staff}, {"status", "open"}}),
        setOf("supportRequests/s1/messages/m1", Map{{"senderId", a[Platform].uid}, {"message", "Hi"}}),
        setOf("platformAnnouncements/a1", Map{{"title", "News"}}),
        setOf("platformMaintenance/status", Map{{"enabled", false}}),
    };
}

// Holds factories rather than harnesses, because constructing the REST one already looks for the
// emulators and signs accounts up.
const std::vector<HarnessFactory>& harnesses() {
    static const std::vector<HarnessFactory> all = {
        {"Embedded", [] { return std::unique_ptr<Harness>(new EmbeddedHarness()); }},
        {"RestEmulator", [] { return std::unique_ptr<Harness>(new RestHarness()); }},
    };
    return all;
}

}  // namespace accesstable
