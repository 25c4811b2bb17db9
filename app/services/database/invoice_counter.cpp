/*
 * Picks the counter document an account draws from, works out the next value and formats the
 * printed number. The caller reads counter.ref in a transaction, passes the snapshot to
 * nextInvoiceValue and stores counterWrite of the result in that same transaction. Because a first
 * company draw reads further documents through the transaction, nextInvoiceValue has to run before
 * the transaction's first write.
 */
#include "services/database/invoice_counter.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <cloud/path.h>

#include "models/account_documents.h"
#include "models/date_time.h"
#include "models/field_rules.h"
#include "services/service_error.h"

namespace ostrel::detail {

namespace {

// Only reachable through a corrupted document; a clear refusal beats a wrong number.
constexpr const char* kInvalidCounter = "The invoice counter holds an invalid value.";

cloud::DocumentReference ownCounter(const cloud::DocumentReference& user) {
    return user.collection("settings").doc("invoice");
}

// `lastNumber` truncated, plus one; 1 without a numeric `lastNumber`. A value that cannot be
// continued (non-finite, negative, at the integer limit) is refused rather than restarted,
// since a restart would hand out numbers already printed on invoices.
int64_t nextCounterValue(const cloud::DocumentSnapshot& counter) {
    const cloud::Value& last = counter.data().get("lastNumber");
    // Text such as "41" is not a number here, so counting starts at 1.
    if (!last.isNumber())
        return 1;
    // A stored 41.9 is cut to 41 and the next value is 42.
    const std::optional<int64_t> value = last.isInteger()
                                             ? std::optional<int64_t>(last.asInteger())
                                             : fields::truncateToInt64(last.asDouble());
    // The limit is tested before adding one, since signed overflow is undefined.
    if (!value || *value < 0 || *value == std::numeric_limits<int64_t>::max())
        throw ServiceError(kInvalidCounter);
    return *value + 1;
}

// The own counters of the company's accounts: this account's, the owner's and the members'.
QCoro::Task<std::vector<cloud::DocumentReference>> seedCounters(InvoiceCounter counter) {
    const cloud::Firestore db(counter.user.backend());
    const auto company = docs::company(db, counter.companyId);
    // Both reads are requested before either is awaited, so they can overlap.
    auto companyReading = company.get();
    auto membersReading = company.collection(docs::kMembers).get();
    const auto companySnap = co_await std::move(companyReading);
    const auto members = co_await std::move(membersReading);

    // A set, so an owner who is also listed as a member is read once.
    std::set<std::string> uids{counter.user.id()};
    const std::string owner = fields::textForm(companySnap.data().get(docs::companyField::kOwnerId));
    if (!owner.empty())
        uids.insert(owner);
    for (const auto& member : members.docs()) {
        const std::string uid = fields::textForm(member.data().get(docs::memberField::kUserId));
        if (!uid.empty())
            uids.insert(uid);
    }
    std::vector<cloud::DocumentReference> seeds;
    for (const auto& uid : uids) {
        // An id that cannot be a path segment is skipped and does not block the draw.
        if (!cloud::segmentProblem(uid))
            seeds.push_back(ownCounter(db.collection("users").doc(uid)));
    }
    co_return seeds;
}

}  // namespace

InvoiceCounter invoiceCounter(const cloud::Firestore& db, cloud::DocumentReference user,
                              std::string companyId) {
    InvoiceCounter counter{std::move(user), std::move(companyId), {}};
    // Uses the struct's members because the parameters have been moved from.
    counter.ref = counter.companyId.empty() ? ownCounter(counter.user)
                                            : docs::companyInvoiceCounter(db, counter.companyId);
    return counter;
}

QCoro::Task<int64_t> nextInvoiceValue(cloud::Transaction& t, const InvoiceCounter& counter,
                                      cloud::DocumentSnapshot snap) {
    if (snap.exists() || counter.companyId.empty())
        co_return nextCounterValue(snap);
    auto listing = seedCounters(counter);
    auto seeds = co_await std::move(listing);
    if (seeds.empty())
        co_return 1;
    auto reading = t.getAll(std::move(seeds));
    const auto seedSnaps = co_await std::move(reading);
    // Takes the highest number used so far: counters at 12 and 40 give 41. Subtracting one turns a
    // next value back into the last, so a counter without a number counts as 0. An invalid one
    // stops the draw.
    int64_t highest = 0;
    for (const auto& seedSnap : seedSnaps) {
        if (seedSnap.exists())
            highest = std::max(highest, nextCounterValue(seedSnap) - 1);
    }
    co_return highest + 1;
}

cloud::Map counterWrite(int64_t value) {
    cloud::Map map;
    // Stores the drawn value itself; the next draw adds one.
    map.set("lastNumber", cloud::Value(value));
    map.set("updatedAt", cloud::Value::serverTimestamp());
    return map;
}

std::string invoiceNumberNow(int64_t value) {
    const int year = DateTime::now().toLocal().toQDateTime().date().year();
    std::string digits = std::to_string(value);
    // 42 becomes 000042, while 1234567 stays as it is. The test also keeps the unsigned
    // subtraction from wrapping.
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return "INV-" + std::to_string(year) + "-" + digits;
}

}  // namespace ostrel::detail
