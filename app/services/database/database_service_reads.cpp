// The reads of DatabaseService: the caller's profile and branch scope, the record lists, and
// the copies of the legacy per-account records into the company.
#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "models/account_documents.h"
#include "models/field_rules.h"
#include "models/record_errors.h"
#include "services/database/database_service.h"
#include "services/database/reads_scope.h"
#include "services/diagnostics.h"

namespace ostrel {

using detail::Caller;
using detail::callerFromProfile;
using detail::callerFromProfileFields;
using detail::convertAll;
using detail::scoped;

namespace {

constexpr const char* kNoActivityLogPermission =
    "You do not have permission to view the Activity Log.";
constexpr const char* kOwnerOnlyDeletedCustomers =
    "Only the company owner can view deleted customers.";

// Record fields the reads filter, sort or copy by.
constexpr const char* kId = "id";
constexpr const char* kBranchId = "branchId";
constexpr const char* kIsDeleted = "isDeleted";
constexpr const char* kDate = "date";
constexpr const char* kTimestamp = "timestamp";
constexpr const char* kCustomerBranchId = "customerBranchId";

// convertDocuments' work done as the store reads each document, so that no map per document
// is kept (the store may hand every document in one reused map).
template <typename Record>
class ListConversion {
public:
    ListConversion(std::string collectionPath, DatabaseService::UnreadableTally tally)
        : m_collection(std::move(collectionPath)), m_tally(std::move(tally)) {}

    void add(const std::string& id, const cloud::Map& data) {
        if (!m_run)
            m_run.emplace();  // lives only while documents arrive, never across a wait
        ++m_read;
        try {
            m_records.push_back(Record::fromMap(data));
        } catch (const RecordError& e) {
            ++m_unreadable;
            log("UNREADABLE RECORD LEFT OUT: " + m_collection + "/" + id + ": " + e.what());
        }
    }
    std::vector<Record> finish() {
        m_run.reset();
        if (m_unreadable > 0) {
            log("LIST READ: " + std::to_string(m_unreadable) + " of " + std::to_string(m_read) +
                " records could not be read");
            m_tally.add(m_unreadable);
        }
        return std::move(m_records);
    }

private:
    std::string m_collection;
    DatabaseService::UnreadableTally m_tally;
    std::optional<DateTime::ConversionRun> m_run;
    std::vector<Record> m_records;
    size_t m_read = 0;
    size_t m_unreadable = 0;
};

template <typename Record>
QCoro::Task<std::vector<Record>> readScoped(cloud::CollectionReference collection, Caller caller,
                                            DatabaseService::UnreadableTally tally) {
    auto query = scoped(collection, caller);
    std::vector<Record> none;
    if (!query)
        co_return none;
    auto conversion = std::make_shared<ListConversion<Record>>(collection.path(), tally);
    // Named locals: g++ 12 mishandles temporaries inside co_await.
    cloud::DocumentVisitor visit = [conversion](const std::string& id, const cloud::Map& data) {
        conversion->add(id, data);
    };
    auto reading = query->forEach(std::move(visit));
    co_await std::move(reading);
    co_return conversion->finish();
}

// --- Legacy per-account records ---------------------------------------------------------
//
// The legacy collections stay in place and are read before every read of their kind. A copy
// must never undo what happened in the company since, so a legacy document is copied at most
// once per company: it is written only when the company has no document of the target id, and
// the legacy document is then marked with the company id. A marked document is passed over
// from then on, so a company record that was changed or deleted after the copy stays as it is.

// Company ids a legacy document has been copied to (a list, since an account may move).
constexpr const char* kCopiedTo = "copiedToCompanyIds";
// A copy and a marker per record keep each commit within 500 writes.
constexpr size_t kRecordsPerCommit = 250;

struct LegacyCopy {
    cloud::DocumentReference source;
    cloud::DocumentReference target;
    cloud::Map data;
};

bool copiedTo(const cloud::Map& legacy, const std::string& companyId) {
    const cloud::Value& marks = legacy.get(kCopiedTo);
    if (!marks.isArray())
        return false;
    const cloud::Value wanted(companyId);
    return std::find(marks.asArray().begin(), marks.asArray().end(), wanted) !=
           marks.asArray().end();
}

cloud::Map markedCopy(const cloud::Map& legacy, const std::string& companyId) {
    cloud::Array marks;
    if (const cloud::Value& old = legacy.get(kCopiedTo); old.isArray())
        marks = old.asArray();
    marks.emplace_back(companyId);
    cloud::Map mark;
    mark.set(kCopiedTo, cloud::Value(std::move(marks)));
    return mark;
}

// The legacy map as the company receives it: without our marker.
cloud::Map withoutMarker(const cloud::Map& legacy) {
    cloud::Map data = legacy;
    data.erase(kCopiedTo);
    return data;
}

// Writes `copies` that the company does not hold yet and marks their sources, in commits of at
// most 500 writes. Each commit is a transaction that reads its sources and targets again, so
// that two copies running at once (or a change made meanwhile) cannot write over each other.
QCoro::Task<void> copyOnce(cloud::Firestore db, std::string companyId,
                           std::vector<LegacyCopy> copies) {
    for (size_t start = 0; start < copies.size(); start += kRecordsPerCommit) {
        const size_t end = std::min(copies.size(), start + kRecordsPerCommit);
        auto handler = [&copies, &companyId, start,
                        end](cloud::Transaction& t) -> QCoro::Task<void> {
            std::vector<cloud::DocumentSnapshot> sources;
            std::vector<cloud::DocumentSnapshot> targets;
            for (size_t i = start; i < end; ++i) {
                const cloud::DocumentReference& source = copies[i].source;
                const cloud::DocumentReference& target = copies[i].target;
                auto sourceSnapshot = co_await t.get(source);
                auto targetSnapshot = co_await t.get(target);
                sources.push_back(std::move(sourceSnapshot));
                targets.push_back(std::move(targetSnapshot));
            }
            // Targets written by this commit: a second legacy document with the same target id
            // finds the company holding it already.
            std::set<std::string> written;
            for (size_t i = start; i < end; ++i) {
                const auto& source = sources[i - start];
                if (!source.exists() || copiedTo(source.data(), companyId))
                    continue;
                const std::string targetPath = copies[i].target.path();
                if (!targets[i - start].exists() && written.insert(targetPath).second)
                    t.set(copies[i].target, copies[i].data, cloud::SetOptions::Merge());
                t.set(copies[i].source, markedCopy(source.data(), companyId),
                      cloud::SetOptions::Merge());
            }
        };
        co_await db.runTransaction(handler);
    }
}

// Builds the target of a legacy record; an id that cannot be a document id fails the copy
// before anything is written.
cloud::DocumentReference legacyTarget(const cloud::CollectionReference& company,
                                      const std::string& id, const cloud::DocumentSnapshot& legacy,
                                      const char* kind) {
    if (auto problem = cloud::segmentProblem(id))
        throw docs::InvalidIdError("Invalid " + std::string(kind) + " id \"" + id + "\" in " +
                                   legacy.reference().path() + ": " + *problem + ".");
    return company.doc(id);
}

}  // namespace

QCoro::Task<void> DatabaseService::_migrateOldProductsToCompany(std::string companyId) {
    auto* self = this;
    auto company = docs::companyCollection(self->m_db, companyId, docs::kProducts);
    auto legacy = docs::userCollection(self->m_db, self->_userId(), docs::kProducts);
    auto snapshot = co_await legacy.get();
    std::vector<LegacyCopy> copies;
    for (const auto& doc : snapshot.docs()) {
        if (copiedTo(doc.data(), companyId))
            continue;
        // A legacy product without a branch belongs to no one in the company.
        auto branch = docs::text(doc.data(), kBranchId);
        if (branch.empty())
            continue;
        auto data = withoutMarker(doc.data());
        data.set(kBranchId, cloud::Value(branch));
        copies.push_back(
            {doc.reference(), legacyTarget(company, doc.id(), doc, "product"), std::move(data)});
    }
    auto writing = copyOnce(self->m_db, companyId, std::move(copies));
    co_await writing;
}

QCoro::Task<void> DatabaseService::_migrateOldCustomersToCompany(std::string companyId,
                                                                 std::string role,
                                                                 std::string branchId) {
    auto* self = this;
    Caller caller{companyId, role, branchId};
    // Nothing could be selected: skip the read as well.
    if (caller.seesNothing())
        co_return;
    auto company = docs::companyCollection(self->m_db, companyId, docs::kCustomers);
    auto legacy = docs::userCollection(self->m_db, self->_userId(), docs::kCustomers);
    auto snapshot = co_await legacy.get();
    std::vector<LegacyCopy> copies;
    for (const auto& doc : snapshot.docs()) {
        if (copiedTo(doc.data(), companyId))
            continue;
        auto branch = docs::text(doc.data(), kBranchId);
        if (caller.branchOnly() && branch != caller.branchId)
            continue;
        auto id = docs::text(doc.data(), kId);
        if (id.empty())
            id = doc.id();
        auto data = withoutMarker(doc.data());
        data.set(kId, cloud::Value(id));
        data.set(kBranchId, cloud::Value(branch));
        copies.push_back(
            {doc.reference(), legacyTarget(company, id, doc, "customer"), std::move(data)});
    }
    auto writing = copyOnce(self->m_db, companyId, std::move(copies));
    co_await writing;
}

QCoro::Task<void> DatabaseService::_migrateOldExpensesToCompany(std::string companyId) {
    auto* self = this;
    auto company = docs::companyCollection(self->m_db, companyId, docs::kExpenses);
    auto legacy = docs::userCollection(self->m_db, self->_userId(), docs::kExpenses);
    auto snapshot = co_await legacy.get();
    std::vector<LegacyCopy> copies;
    for (const auto& doc : snapshot.docs()) {
        if (copiedTo(doc.data(), companyId))
            continue;
        auto data = withoutMarker(doc.data());
        // Every expense is copied; its branch keeps its text form untrimmed.
        data.set(kBranchId, cloud::Value(fields::textForm(doc.data().get(kBranchId))));
        copies.push_back(
            {doc.reference(), legacyTarget(company, doc.id(), doc, "expense"), std::move(data)});
    }
    auto writing = copyOnce(self->m_db, companyId, std::move(copies));
    co_await writing;
}

// --- Reads ------------------------------------------------------------------------------

QCoro::Task<std::vector<Product>> DatabaseService::getProducts(UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfileFields(self);
    auto copying = self->_migrateOldProductsToCompany(caller.companyId);
    co_await copying;
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kProducts);
    auto records = co_await readScoped<Product>(collection, caller, tally);
    co_return records;
}

QCoro::Task<std::vector<Customer>> DatabaseService::getCustomers(UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    auto copying =
        self->_migrateOldCustomersToCompany(caller.companyId, caller.role, caller.branchId);
    co_await copying;
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kCustomers);
    auto customers = co_await readScoped<Customer>(collection, caller, tally);
    std::erase_if(customers, [](const Customer& c) { return c.isDeleted(); });
    co_return customers;
}

QCoro::Task<std::vector<BusinessTransaction>> DatabaseService::getCompanyTransactions(
    UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfileFields(self);
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kTransactions);
    auto records = co_await readScoped<BusinessTransaction>(collection, caller, tally);
    co_return records;
}

QCoro::Task<std::vector<BusinessExpense>> DatabaseService::getExpenses(UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfileFields(self);
    auto copying = self->_migrateOldExpensesToCompany(caller.companyId);
    co_await copying;
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kExpenses);
    auto records = co_await readScoped<BusinessExpense>(collection, caller, tally);
    co_return records;
}

QCoro::Task<std::vector<CreditAccount>> DatabaseService::getCreditAccounts(UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kCreditAccounts);
    auto records = co_await readScoped<CreditAccount>(collection, caller, tally);
    co_return records;
}

QCoro::Task<std::vector<CreditEntry>> DatabaseService::getCreditEntries(std::string creditAccountId,
                                                                        UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    auto collection = docs::creditEntries(self->m_db, caller.companyId, creditAccountId);
    auto entries = co_await readScoped<CreditEntry>(collection, caller, tally);
    std::stable_sort(
        entries.begin(), entries.end(), [](const CreditEntry& a, const CreditEntry& b) {
            return a.date().microsecondsSinceEpoch() > b.date().microsecondsSinceEpoch();
        });
    co_return entries;
}

QCoro::Task<std::vector<CreditPayment>> DatabaseService::getCreditPayments(
    std::string creditAccountId, UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    // Every payment of the account, whoever asks: the account itself was reached in scope.
    auto query =
        docs::creditPayments(self->m_db, caller.companyId, creditAccountId).orderBy(kDate, true);
    auto snapshot = co_await query.get();
    co_return convertAll<CreditPayment>(tally, snapshot);
}

QCoro::Task<std::optional<Customer>> DatabaseService::getCustomerById(std::string customerId) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    auto ref = docs::companyCollection(self->m_db, caller.companyId, docs::kCustomers)
                   .doc(docs::checkedId("customer", customerId));
    auto snapshot = co_await ref.get();
    std::optional<Customer> customer;
    if (snapshot.exists() && !snapshot.data().empty())
        customer = Customer::fromMap(snapshot.data());
    co_return customer;
}

QCoro::Task<std::vector<cloud::Map>> DatabaseService::getCompanyBranches() {
    auto* self = this;
    auto caller = co_await callerFromProfileFields(self);
    auto collection = docs::companyBranches(self->m_db, caller.companyId);
    std::vector<cloud::Map> branches;
    if (caller.seesNothing())
        co_return branches;
    // Managers and staff see the document of their own branch.
    cloud::Query query = collection;
    if (caller.branchOnly())
        query = collection.whereDocumentId(docs::checkedId("branch", caller.branchId));
    auto snapshot = co_await query.get();
    for (const auto& doc : snapshot.docs()) {
        cloud::Map branch = doc.data();
        branch.set(docs::branchField::kId, cloud::Value(doc.id()));
        branch.set(docs::branchField::kName, cloud::Value(docs::branchNameOf(doc.data())));
        branches.push_back(std::move(branch));
    }
    co_return branches;
}

QCoro::Task<std::vector<cloud::Map>> DatabaseService::getActivityLogs() {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kActivityLogs);
    std::vector<cloud::Map> logs;
    cloud::Query query = collection;
    if (caller.role == docs::role::kManager) {
        // Records without the scope key (a restore) never reach a manager.
        if (caller.branchId.empty())
            co_return logs;
        query = collection.where(kCustomerBranchId, cloud::Value(caller.branchId));
    } else if (caller.role != docs::role::kOwner && caller.role != docs::role::kAdmin) {
        throw ServiceError(kNoActivityLogPermission);
    }
    auto snapshot = co_await query.get();
    // Newest first by the timestamp's text, each text made once rather than per comparison.
    std::vector<std::pair<std::string, cloud::Map>> keyed;
    keyed.reserve(snapshot.docs().size());
    for (const auto& doc : snapshot.docs()) {
        cloud::Map record = doc.data();
        record.set(kId, cloud::Value(doc.id()));
        std::string key = fields::textForm(record.get(kTimestamp));
        keyed.emplace_back(std::move(key), std::move(record));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    logs.reserve(keyed.size());
    for (auto& entry : keyed)
        logs.push_back(std::move(entry.second));
    co_return logs;
}

QCoro::Task<std::vector<Customer>> DatabaseService::getDeletedCustomers(UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await callerFromProfile(self);
    if (caller.role != docs::role::kOwner)
        throw ServiceError(kOwnerOnlyDeletedCustomers);
    auto query = docs::companyCollection(self->m_db, caller.companyId, docs::kCustomers)
                     .where(kIsDeleted, cloud::Value(true));
    auto snapshot = co_await query.get();
    auto customers = convertAll<Customer>(tally, snapshot);
    std::erase_if(customers, [](const Customer& c) { return !c.isDeleted(); });
    co_return customers;
}

QCoro::Task<std::vector<Invoice>> DatabaseService::getInvoices(UnreadableTally tally) {
    auto* self = this;
    // The account's own records: no profile needed.
    auto collection = self->_userDocument().collection(docs::kInvoices);
    auto snapshot = co_await collection.get();
    co_return convertAll<Invoice>(tally, snapshot);
}

}  // namespace ostrel
