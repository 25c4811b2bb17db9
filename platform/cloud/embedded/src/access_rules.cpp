/*
 * Decides whether a caller may act on one path by matching the path's segments to a rule function,
 * and answers false where no rule applies. allows() builds a Decision from the caller and the
 * lookup and hands it to the function for the first collection; companies() passes some paths on
 * to members() or records(). Decision's predicates work out the caller's standing from documents
 * read through Lookup. Field values travel as Text: an absent field reads as "", while a missing
 * document or a non-string value gives nothing, for which is() and same() are both false.
 */
#include "access_rules.h"

#include <QString>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace cloud::embedded::access {
namespace {

// A field's text as the rules compare it: "" when absent, nothing when it holds another type
// (which equals no text, not even "").
using Text = std::optional<std::string>;

Text field(const std::optional<Map>& doc, std::string_view key) {
    if (!doc)
        return std::nullopt;
    const Value* v = doc->find(key);
    if (!v)
        return std::string();
    if (!v->isString())
        return std::nullopt;
    return v->asString();
}
bool is(const Text& t, std::string_view value) {
    return t && *t == value;
}
// Two nothings are not the same, but two absent fields are: both read as "".
bool same(const Text& a, const Text& b) {
    return a && b && *a == *b;
}
bool oneOf(const Text& t, std::initializer_list<std::string_view> values) {
    for (auto v : values)
        if (is(t, v))
            return true;
    return false;
}
bool nonEmpty(const Text& t) {
    return t && !t->empty();
}
Text lower(const Text& t) {
    if (!t)
        return t;
    return QString::fromStdString(*t).toLower().toStdString();
}
ResourcePath pathOf(std::initializer_list<std::string> segments) {
    return ResourcePath(std::vector<std::string>(segments));
}

// The roles an owner may hand out; "owner" is not among them, since linkBacked() checks that one
// against the company's ownerId instead.
const std::initializer_list<std::string_view> kInvitedRoles = {"admin", "manager", "staff"};

class Decision {
public:
    // Keeps references, so caller and lookup have to outlive the object. Place results are not
    // remembered: each call reads its documents again and leans on the lookup for any caching.
    Decision(const Caller& caller, Lookup& lookup) : m_caller(caller), m_lookup(lookup) {}

    bool signedIn() const { return m_caller.signedIn(); }
    const std::string& me() const { return m_caller.uid; }
    bool isSelf(const std::string& uid) const { return signedIn() && uid == me(); }
    // Empty for a caller without an email, so users of it rule out "" before comparing; otherwise
    // a document with no email would match.
    Text myEmail() const { return signedIn() ? m_caller.email : std::string(); }

    // Reads the state before the commit, so a request cannot make its caller a platform owner and
    // use that at once.
    bool isPlatformOwner() {
        return signedIn() &&
               is(field(m_lookup.before(pathOf({"platformOwners", me()})), "role"), "platform_owner");
    }
    // `after` asks for the owner as the commit leaves it, for documents created together with
    // their company. An empty cid is refused first, and since me() is not empty here, a company
    // without ownerId matches nobody.
    bool isOwner(const Text& cid, bool after = false) {
        if (!signedIn() || !nonEmpty(cid))
            return false;
        const auto path = pathOf({"companies", *cid});
        return is(field(after ? m_lookup.after(path) : m_lookup.before(path), "ownerId"), me());
    }
    // The profile's memberId says where the caller's member document lies; without one it is
    // looked for under the uid. Call it for a signed-in caller, as me() becomes a path segment.
    std::string memberKey() {
        const Text key = field(m_lookup.before(pathOf({"users", me()})), "memberId");
        return nonEmpty(key) ? *key : me();
    }

    // The caller's place in a company: "owner" for its ownerId, else the role of the member
    // document the profile points at when that names the caller and is active; "" for none.
    struct Place {
        // An empty string, not nothing: inCompany() tests for "", so a default Place has to hold
        // it to mean no place.
        Text role = std::string();
        Text branch = std::string();
    };
    Place place(const Text& cid) {
        if (!signedIn() || !nonEmpty(cid))
            return {};
        if (isOwner(cid))
            return {std::string("owner"), std::string()};
        const auto m = m_lookup.before(pathOf({"companies", *cid, "members", memberKey()}));
        // The profile is the user's own to write, so memberId only tells where to look; the member
        // document itself has to name the caller.
        if (!(m && is(field(m, "userId"), me()) && is(field(m, "status"), "active")))
            return {};
        // A member document without a role field counts as staff, while a role stored as "" gives
        // no place.
        return {m->find("role") ? field(m, "role") : Text("staff"), field(m, "branchId")};
    }
    bool inCompany(const Text& cid) { return !is(place(cid).role, ""); }
    bool wide(const std::string& cid) { return oneOf(place(cid).role, {"owner", "admin"}); }
    bool ownBranch(const std::string& cid, const std::optional<Map>& data) {
        const Place p = place(cid);
        // The test for "" matters: a member without a branch and a document without branchId both
        // read as "" and would otherwise match.
        return oneOf(p.role, {"manager", "staff"}) && !is(p.branch, "") &&
               same(field(data, "branchId"), p.branch);
    }
    bool managerOfBranch(const std::string& cid, const std::optional<Map>& data) {
        const Place p = place(cid);
        return is(p.role, "manager") && !is(p.branch, "") &&
               same(field(data, "customerBranchId"), p.branch);
    }

    // A profile's company, role and member id are what the store backs.
    bool linkBacked(const std::optional<Map>& data) {
        const Text cid = field(data, "companyId");
        const Text role = field(data, "role");
        const Text mid = field(data, "memberId");
        // No company: the profile may claim no role, or platform_owner if the caller already is
        // one.
        if (is(cid, ""))
            return is(role, "") || (is(role, "platform_owner") && isPlatformOwner());
        if (is(role, "owner"))
            return isOwner(cid, true);
        if (!oneOf(role, kInvitedRoles) || !nonEmpty(mid) || !nonEmpty(cid))
            return false;
        // Read as the commit leaves it, so a user can activate their membership and link their
        // profile in one commit. In the state before, status would still be "pending" and the
        // profile refused. The profile's role has to equal the member document's.
        const auto m = m_lookup.after(pathOf({"companies", *cid, "members", *mid}));
        return m && is(field(m, "userId"), me()) && is(field(m, "status"), "active") &&
               same(field(m, "role"), role);
    }
    // Lets an update that leaves the link alone pass without checking it again. A field absent on
    // both sides counts as unchanged; one holding a non-string value counts as changed.
    static bool sameLink(const std::optional<Map>& a, const std::optional<Map>& b) {
        for (const char* key : {"companyId", "role", "memberId"})
            if (!same(field(a, key), field(b, key)))
                return false;
        return true;
    }

    Lookup& lookup() { return m_lookup; }

private:
    const Caller& m_caller;
    Lookup& m_lookup;
};

bool isRead(Operation op) {
    return op == Operation::Get || op == Operation::List;
}

bool users(Decision& d, Operation op, const std::vector<std::string>& s,
           const std::optional<Map>& resource, const std::optional<Map>& incoming) {
    // The account's old invoice counter: the company's counter, when first made, starts
    // above the counters of all its people.
    if (s.size() == 4 && s[2] == "settings" && s[3] == "invoice" && op == Operation::Get &&
        !d.isSelf(s[1]))
        return d.signedIn() &&
               d.inCompany(field(d.lookup().before(pathOf({"users", s[1]})), "companyId"));
    if (s.size() > 2)  // the account's own subcollections
        return d.isSelf(s[1]);
    switch (op) {
    case Operation::Get:
    case Operation::List:
        // A query as a whole arrives with the id "*", which isSelf() turns down, so listing
        // profiles takes a platform owner.
        return d.isSelf(s[1]) || d.isPlatformOwner();
    case Operation::Create:
        return d.isSelf(s[1]) && d.linkBacked(incoming);
    case Operation::Update:
        return d.isSelf(s[1]) && (Decision::sameLink(incoming, resource) || d.linkBacked(incoming));
    case Operation::Delete:
        return d.isSelf(s[1]);
    }
    return false;
}

bool members(Decision& d, Operation op, const std::string& cid, const std::string& mid,
             const std::optional<Map>& resource, const std::optional<Map>& incoming) {
    switch (op) {
    // People outside the company still read a member document that names them by userId or email,
    // such as their own pending one. The stored email is lowered to fit the caller's.
    case Operation::Get:
    case Operation::List:
        // Every member reads the list (the shared invoice counter starts above its people's).
        return d.inCompany(cid) || d.isPlatformOwner() ||
               (d.signedIn() && is(field(resource, "userId"), d.me())) ||
               (d.signedIn() && !is(d.myEmail(), "") &&
                same(lower(field(resource, "email")), d.myEmail()));
    case Operation::Create:
        // Two ways in: the owner's own document under their uid, with ownership read after the
        // commit so it can accompany a new company; or another person's, which starts as pending
        // and so gives no place yet.
        return (mid == d.me() && d.isOwner(cid, true) && is(field(incoming, "role"), "owner") &&
                is(field(incoming, "userId"), d.me())) ||
               (mid != d.me() && d.isOwner(cid) && oneOf(field(incoming, "role"), kInvitedRoles) &&
                is(field(incoming, "status"), "pending"));
    case Operation::Update:
        // Either the owner edits someone else's document without changing whose it is, or the
        // invited person takes up a pending one: they put in their own userId and set it active,
        // with role and branch as they were.
        return (d.isOwner(cid) && mid != d.me() && !is(field(resource, "role"), "owner") &&
                oneOf(field(incoming, "role"), kInvitedRoles) &&
                same(field(incoming, "userId"), field(resource, "userId"))) ||
               (d.signedIn() && is(field(resource, "status"), "pending") &&
                !is(d.myEmail(), "") && same(lower(field(resource, "email")), d.myEmail()) &&
                is(field(incoming, "userId"), d.me()) && is(field(incoming, "status"), "active") &&
                same(field(incoming, "role"), field(resource, "role")) &&
                same(field(incoming, "branchId"), field(resource, "branchId")));
    case Operation::Delete:
        return d.isOwner(cid) && mid != d.me() && !is(field(resource, "role"), "owner");
    }
    return false;
}

// Business records and the credit book's entries and payments.
// `branchDeletes`: managers and staff delete their branch's documents too (sales and their
// credit entries).
bool records(Decision& d, Operation op, const std::string& cid,
             const std::optional<Map>& resource, const std::optional<Map>& incoming,
             bool branchDeletes) {
    switch (op) {
    case Operation::Get:
    case Operation::List:
        return d.wide(cid) || d.isPlatformOwner() || d.ownBranch(cid, resource);
    case Operation::Create:
        return d.wide(cid) || d.ownBranch(cid, incoming);
    case Operation::Update:
        // Both states are tested, so branch staff can neither pull a document from another branch
        // nor push one out: changing branchId from b1 to b2 fails the second test for a member of
        // b1.
        return d.wide(cid) || (d.ownBranch(cid, resource) && d.ownBranch(cid, incoming));
    case Operation::Delete:
        return d.wide(cid) || (branchDeletes && d.ownBranch(cid, resource));
    }
    return false;
}

bool companies(Decision& d, Operation op, const std::vector<std::string>& s,
               const std::optional<Map>& resource, const std::optional<Map>& incoming) {
    const std::string& cid = s[1];
    if (s.size() == 2) {
        switch (op) {
        case Operation::Get:
            return d.inCompany(cid) || d.isPlatformOwner();
        case Operation::List:
            return d.isPlatformOwner() || (d.signedIn() && is(field(resource, "ownerId"), d.me()));
        case Operation::Create:
            return d.signedIn() && is(field(incoming, "ownerId"), d.me());
        case Operation::Update:
            // The new ownerId has to be the caller too, so an update cannot hand the company over.
            return d.isOwner(cid) && is(field(incoming, "ownerId"), d.me());
        case Operation::Delete:
            return false;
        }
    }
    const std::string& coll = s[2];
    if (s.size() == 4) {
        if (coll == "members")
            return members(d, op, cid, s[3], resource, incoming);
        if (coll == "settings" && s[3] == "invoiceCounter")
            return d.inCompany(cid);
        if (coll == "branches")
            return isRead(op) ? d.inCompany(cid) || d.isPlatformOwner() : d.isOwner(cid);
        if (coll == "activityLogs") {
            if (isRead(op)) {
                return d.wide(cid) || d.isPlatformOwner() || d.managerOfBranch(cid, resource);
            }
            // Members add log entries; these rules let no one change or delete them.
            return op == Operation::Create && d.inCompany(cid);
        }
        for (const char* record : {"products", "customers", "transactions", "expenses",
                                   "creditAccounts", "invoices"})
            if (coll == record)
                return records(d, op, cid, resource, incoming, coll == "transactions");
        return false;
    }
    if (s.size() == 6 && coll == "creditAccounts" && (s[4] == "entries" || s[4] == "payments"))
        return records(d, op, cid, resource, incoming, s[4] == "entries");
    return false;
}

bool invitations(Decision& d, Operation op, const std::optional<Map>& resource,
                 const std::optional<Map>& incoming) {
    const Text cid = field(resource, "companyId");
    switch (op) {
    case Operation::Get:
    case Operation::List:
        // The stored email is compared as it stands, so it matches only if it was saved in lower
        // case.
        return (d.signedIn() && !is(d.myEmail(), "") && same(field(resource, "email"), d.myEmail())) ||
               d.isOwner(cid) || d.isPlatformOwner();
    case Operation::Create:
        return d.isOwner(field(incoming, "companyId")) && is(field(incoming, "status"), "pending") &&
               oneOf(field(incoming, "role"), kInvitedRoles);
    case Operation::Update: {
        if (!resource || !incoming)
            return false;
        if (d.isOwner(cid) && same(field(incoming, "companyId"), cid) &&
            oneOf(field(incoming, "role"), kInvitedRoles))
            return true;
        if (!(d.signedIn() && is(field(resource, "status"), "pending") && !is(d.myEmail(), "") &&
              same(field(resource, "email"), d.myEmail()) &&
              is(field(incoming, "status"), "accepted") && is(field(incoming, "userId"), d.me())))
            return false;
        // Only the acceptance's own fields change.
        for (const auto& key : incoming->keys())
            if (key != "status" && key != "userId" && key != "acceptedAt" &&
                !(resource->find(key) && *resource->find(key) == *incoming->find(key)))
                return false;
        // The loop above sees just the keys the new document has; this one refuses a key that was
        // dropped. With role "staff" stored, writing role "admin" fails above and leaving role out
        // fails here.
        for (const auto& key : resource->keys())
            if (!incoming->find(key) && key != "status" && key != "userId" && key != "acceptedAt")
                return false;
        return true;
    }
    case Operation::Delete:
        return d.isOwner(cid);
    }
    return false;
}

bool supportRequests(Decision& d, Operation op, const std::vector<std::string>& s,
                     const std::optional<Map>& resource, const std::optional<Map>& incoming) {
    if (s.size() == 2) {
        switch (op) {
        case Operation::Get:
        case Operation::List:
            return d.isPlatformOwner() || d.inCompany(field(resource, "companyId"));
        case Operation::Create:
            return d.inCompany(field(incoming, "companyId")) && is(field(incoming, "userId"), d.me()) &&
                   is(field(incoming, "status"), "open");
        case Operation::Update:
            return d.isPlatformOwner();
        case Operation::Delete:
            return false;
        }
    }
    if (s.size() == 4 && s[2] == "messages") {
        // The company comes from the parent request, not from the message; a missing parent gives
        // nothing and inCompany() refuses.
        if (isRead(op))
            return d.isPlatformOwner() ||
                   d.inCompany(field(d.lookup().before(pathOf({"supportRequests", s[1]})), "companyId"));
        return op == Operation::Create && d.isPlatformOwner() && is(field(incoming, "senderId"), d.me());
    }
    return false;
}

}  // namespace

bool allows(const Caller& caller, Operation op, const ResourcePath& path,
            const std::optional<Map>& resource, const std::optional<Map>& incoming,
            Lookup& lookup) {
    const auto& s = path.segments();
    // A document path alternates collection and id, so it has an even number of segments; a
    // collection's own path is refused.
    if (s.size() < 2 || s.size() % 2 != 0)
        return false;
    Decision d(caller, lookup);
    const std::string& top = s[0];
    if (top == "users")
        return users(d, op, s, resource, incoming);
    if (top == "companies")
        return companies(d, op, s, resource, incoming);
    if (s.size() == 2) {
        if (top == "platformOwners")
            return op == Operation::Get ? d.isSelf(s[1])
                                        : op == Operation::List && d.isPlatformOwner();
        if (top == "invitations")
            return invitations(d, op, resource, incoming);
        if (top == "platformAnnouncements" || top == "platformSettings" ||
            top == "platformMaintenance")
            return isRead(op) ? d.signedIn() : d.isPlatformOwner();
        if (top == "platformSecurityEvents")
            return d.isPlatformOwner();
    }
    if (top == "supportRequests")
        return supportRequests(d, op, s, resource, incoming);
    return false;
}

bool allowsObject(const Caller& caller, bool write, const std::string& path,
                  const std::string& contentType, int64_t size, Lookup& lookup) {
    const auto s = ResourcePath::fromString(path).segments();
    if (s.size() != 4 || s[0] != "companies" || s[2] != "branding" || s[1].empty() || s[3].empty())
        return false;
    Decision d(caller, lookup);
    if (!write)
        return d.inCompany(s[1]) || d.isPlatformOwner();
    constexpr int64_t kMaxImageBytes = 5 * 1024 * 1024;
    // The limit itself is refused: 5242879 bytes pass, 5242880 do not. Calling rfind with position
    // 0 tests for a prefix.
    return d.isOwner(s[1]) && size < kMaxImageBytes && contentType.rfind("image/", 0) == 0;
}

}  // namespace cloud::embedded::access
