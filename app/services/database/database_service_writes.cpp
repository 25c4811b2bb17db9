// Record writes of DatabaseService and the writers of the company's activity log.
#include <QDebug>
#include <QString>

#include <exception>

#include "models/account_documents.h"
#include "services/activity_records.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

namespace ostrel {

namespace {

// Merging writes only the fields that toMap() gives and leaves the others stored in the document,
// whereas the calls that pass {} replace the document whole.
const cloud::SetOptions kMerge{true};

// One batch for a whole list (written whole or not at all), after every id has been checked
// as a single path segment, so a bad id writes nothing of the list.
template <typename Record>
cloud::WriteBatch listBatch(const cloud::Firestore& db,
                            const cloud::CollectionReference& collection,
                            const std::vector<Record>& records, const char* kind,
                            cloud::SetOptions options) {
    for (const auto& r : records)
        detail::requireSegment(kind, r.id());
    auto batch = db.batch();
    // Two records with the same id address the same document, and the later one in the list is
    // queued after the earlier.
    for (const auto& r : records)
        batch.set(collection.doc(r.id()), r.toMap(), options);
    // An empty list yields a batch without writes, which the callers still commit.
    return batch;
}

constexpr const char* kInvalidProductId = "Invalid product ID.";
constexpr const char* kReasonRequired = "A deletion reason is required.";
constexpr const char* kNoDeletePermission = "You do not have permission to delete customers.";
constexpr const char* kCustomerNotFound = "Customer could not be found.";
constexpr const char* kOutsideBranch = "You can only delete customers in your assigned branch.";
constexpr const char* kAlreadyDeleted = "This customer has already been deleted.";
constexpr const char* kOwnerOnlyRestore = "Only the company owner can restore customers.";
constexpr const char* kNotDeleted = "This customer is not deleted.";
constexpr const char* kProductBranchMissing = "Product branch information is missing.";
constexpr const char* kRestockNotPositive = "Restock quantity must be greater than zero.";

// The texts a soft deletion fills and a restore empties, in the customer's key order.
constexpr const char* kDeletionTexts[] = {
    "deletedByUserId",   "deletedByName",       "deletedByEmail", "deletedByRole",
    "deletedByBranchId", "deletedByBranchName", "deletionReason"};

// Checks nothing itself: every caller has passed the company id through requireSegment beforehand,
// because the id becomes part of the document path.
cloud::CollectionReference companyCollection(const cloud::Firestore& db,
                                             const std::string& companyId, const char* name) {
    return docs::companyCollection(db, companyId, name);
}

// The company id of a profile map; the company id also becomes a path segment.
std::string requireCompany(const cloud::Map& profile) {
    std::string companyId = DatabaseService::companyIdOf(profile);
    // Tested before the segment check, so that a profile without a company gets its own message
    // instead of a complaint about a malformed id.
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    detail::requireSegment("company", companyId);
    return companyId;
}

// Only a stored boolean true counts. The text "true" or the number 1 reads as false, so such a
// customer can still be deleted and cannot be restored.
bool isTrue(const cloud::Value& v) {
    return v.isBool() && v.asBool();
}

// The "transaction_created" record of a sale, best effort: a failure is only logged. The
// company id is read here when the caller has none.
QCoro::Task<void> logSale(DatabaseService* service, std::string companyId, BusinessTransaction sale,
                          activity::SaleForm form) {
    // Everything, the first read included, sits inside the try. saveCompanyTransaction has already
    // stored the sale when it gets here, so an exception that escaped would report a saved sale as
    // failed.
    try {
        // Only logTransactionActivity arrives with an empty id; saveCompanyTransaction hands over
        // one it has already checked.
        if (companyId.empty()) {
            companyId = co_await service->_companyId();
            detail::requireSegment("company", companyId);
        }
        auto profile = co_await service->_getCurrentUserProfile();
        auto source = detail::performerSource(*service, std::move(profile), companyId);
        auto db = service->db();
        // Taken as a separate value because the call below consumes it, while the sale itself is
        // still needed for the record.
        auto branchId = sale.branchId();
        auto performer = co_await activity::resolvePerformer(
            db, std::move(source), activity::PerformerRule::Sale, std::move(branchId));
        // Calling doc() without a name creates a reference with a fresh id and writes nothing yet,
        // so the record can carry the id of its own document.
        auto ref = companyCollection(db, companyId, "activityLogs").doc();
        auto record = activity::transactionCreated(ref.id(), sale, form, performer,
                                                   DateTime::now().toIsoString());
        co_await ref.set(std::move(record));
        qDebug().noquote() << "TRANSACTION ACTIVITY LOG SUCCESS";
    } catch (...) {
        // Must run inside the handler, where current_exception() still refers to the caught error;
        // this also covers exceptions not derived from std::exception.
        qDebug().noquote() << QString::fromStdString("TRANSACTION ACTIVITY LOG ERROR: " +
                                                     errorText(std::current_exception()));
    }
}

}  // namespace

namespace detail {
// Collects what activity::resolvePerformer needs to name the acting user: the profile, the user
// id, the account's email and the company. The profile is consumed, so callers that read it again
// afterwards pass a copy.
activity::PerformerSource performerSource(DatabaseService& service, cloud::Map profile,
                                          std::string companyId) {
    activity::PerformerSource source;
    source.profile = std::move(profile);
    source.userId = service._userId();
    // With no signed-in account the email keeps its default value and the rest is still filled in.
    if (auto user = service.auth().currentUser())
        source.accountEmail = user->email();
    source.companyId = std::move(companyId);
    return source;
}
}  // namespace detail

// The customer is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the task suspends. The other writers do the same.
QCoro::Task<void> DatabaseService::saveCustomer(Customer customer) {
    // Only the pointer is kept, not the object, so the service has to outlive the running task.
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = requireCompany(profile);
    // Checked before the reference is built, since the id becomes the document's name in the path.
    detail::requireSegment("customer", customer.id());
    auto ref = companyCollection(self->m_db, companyId, "customers").doc(customer.id());
    auto data = customer.toMap();
    co_await ref.set(std::move(data), kMerge);
}

// One malformed id rejects the whole list, and the commit stores either all customers or none.
QCoro::Task<void> DatabaseService::saveCustomers(std::vector<Customer> customers) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = requireCompany(profile);
    auto collection = companyCollection(self->m_db, companyId, "customers");
    auto batch = listBatch(self->m_db, collection, customers, "customer", kMerge);
    co_await batch.commit();
}

// Takes the company id from _companyId() instead of a profile map, so requireSegment is the only
// check made on it here.
QCoro::Task<void> DatabaseService::saveProduct(Product product) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("product", product.id());
    auto ref = companyCollection(self->m_db, companyId, "products").doc(product.id());
    auto data = product.toMap();
    co_await ref.set(std::move(data), kMerge);
}

QCoro::Task<void> DatabaseService::saveProducts(std::vector<Product> products) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    auto collection = companyCollection(self->m_db, companyId, "products");
    // Throws on the first malformed product id, before anything has been sent.
    auto batch = listBatch(self->m_db, collection, products, "product", kMerge);
    co_await batch.commit();
}

QCoro::Task<void> DatabaseService::saveExpenses(std::vector<BusinessExpense> expenses) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    auto collection = companyCollection(self->m_db, companyId, "expenses");
    // Merged like customers and products, so saving an expense again updates its document in
    // place.
    auto batch = listBatch(self->m_db, collection, expenses, "expense", kMerge);
    co_await batch.commit();
}

// Removes the document itself, unlike deleteCustomer, which only marks it, and writes no activity
// record.
QCoro::Task<void> DatabaseService::deleteProduct(std::string productId) {
    auto* self = this;
    // The trimmed id is the one used from here on: " p1 " deletes "p1", and an id of blanks alone
    // is refused before the company is looked up.
    const auto id = activity::trimmed(productId);
    if (id.empty())
        throw ServiceError(kInvalidProductId);
    detail::requireSegment("product", id);
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    auto ref = companyCollection(self->m_db, companyId, "products").doc(id);
    co_await ref.remove();
}

// Stores the sale first and logs it second, so the log never mentions a sale whose write failed. A
// failed log entry does not fail the save.
QCoro::Task<void> DatabaseService::saveCompanyTransaction(BusinessTransaction transaction) {
    auto* self = this;
    auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("sale", transaction.id());
    auto ref = companyCollection(self->m_db, companyId, "transactions").doc(transaction.id());
    auto data = transaction.toMap();
    co_await ref.set(std::move(data), kMerge);
    // The id and the sale can be moved away here because the reference and the map were built from
    // them earlier.
    co_await logSale(self, std::move(companyId), std::move(transaction),
                     activity::SaleForm::CashOrTransfer);
}

// Writes below the user's own document, not the company's, and so needs no company id. Without
// kMerge, a field missing from the new map disappears from the stored sale.
QCoro::Task<void> DatabaseService::saveTransactions(std::vector<BusinessTransaction> transactions) {
    auto* self = this;
    auto collection = self->_userDocument().collection("transactions");
    auto batch = listBatch(self->m_db, collection, transactions, "sale", {});
    co_await batch.commit();
}

QCoro::Task<void> DatabaseService::saveInvoices(std::vector<Invoice> invoices) {
    auto* self = this;
    auto collection = self->_userDocument().collection("invoices");
    // Replaces whole documents as saveTransactions does: an invoice saved again keeps nothing of
    // its former fields.
    auto batch = listBatch(self->m_db, collection, invoices, "invoice", {});
    co_await batch.commit();
}

// Marks the customer as deleted and keeps the document, so that restoreCustomer can undo it. The
// checks run from the cheap ones on the input and role to those that need the stored customer.
QCoro::Task<void> DatabaseService::deleteCustomer(std::string customerId, std::string reason) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = companyIdOf(profile);
    const auto role = roleOf(profile);
    const auto branchId = branchIdOf(profile);
    auto source = detail::performerSource(*self, profile, companyId);
    auto db = self->m_db;
    // Stays empty because no sale is involved; logSale passes the sale's branch in this position.
    std::string noSaleBranch;
    // Resolved ahead of the checks below, so an error raised here reaches the caller before any of
    // their refusals.
    const auto performer = co_await activity::resolvePerformer(
        db, std::move(source), activity::PerformerRule::CustomerOrProduct, std::move(noSaleBranch));

    const auto why = activity::trimmed(reason);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    if (why.empty())
        throw ServiceError(kReasonRequired);
    // Any other role, an empty one included, is turned away before the customer is read.
    if (role != "owner" && role != "manager" && role != "admin")
        throw ServiceError(kNoDeletePermission);
    detail::requireSegment("company", companyId);
    detail::requireSegment("customer", customerId);

    auto customerRef = companyCollection(db, companyId, "customers").doc(customerId);
    auto snap = co_await customerRef.get();
    // A document that exists but has no fields is treated like a missing one.
    if (!snap.exists() || snap.data().empty())
        throw ServiceError(kCustomerNotFound);
    const cloud::Map customer = snap.data();
    const auto customerBranch = activity::trimmedText(customer.get("branchId"));
    // The empty test matters: a manager without a branch and a customer without one would
    // otherwise compare equal ("" and "") and the deletion would pass. Owners and admins are not
    // bound to a branch.
    if (role == "manager" && (branchId.empty() || branchId != customerBranch))
        throw ServiceError(kOutsideBranch);
    if (isTrue(customer.get("isDeleted")))
        throw ServiceError(kAlreadyDeleted);

    // Taken once, so deletedAt and the activity record carry the identical time.
    const auto now = DateTime::now().toIsoString();
    cloud::Map change;
    change.set("isDeleted", true);
    change.set("deletedAt", now);
    // The text fields set from here on are the ones listed in kDeletionTexts. A field added here
    // has to be added there too, or a restore leaves it filled.
    change.set("deletedByUserId", performer.userId);
    change.set("deletedByName", performer.name);
    change.set("deletedByEmail", performer.email);
    change.set("deletedByRole", performer.role);
    change.set("deletedByBranchId", performer.branchId);
    change.set("deletedByBranchName", performer.branchName);
    change.set("deletionReason", why);
    auto logRef = companyCollection(db, companyId, "activityLogs").doc();
    // Built from the customer as read, before the deletion fields are applied.
    auto record = activity::customerDeleted(logRef.id(), customerId, customer, performer, why, now);

    // The change and its record commit together or not at all.
    auto batch = db.batch();
    // An update requires the document to exist. If the customer has vanished since the read, the
    // commit fails, where a set would create a document holding only deletion fields.
    batch.update(customerRef, std::move(change));
    batch.set(logRef, std::move(record));
    co_await batch.commit();
}

// Reverses deleteCustomer with the same sequence of performer, checks, read and joint commit, but
// for the owner alone; managers and admins may delete, not restore.
QCoro::Task<void> DatabaseService::restoreCustomer(std::string customerId) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = companyIdOf(profile);
    const auto role = roleOf(profile);
    auto source = detail::performerSource(*self, profile, companyId);
    auto db = self->m_db;
    std::string noSaleBranch;
    const auto performer = co_await activity::resolvePerformer(
        db, std::move(source), activity::PerformerRule::CustomerOrProduct, std::move(noSaleBranch));

    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    if (role != "owner")
        throw ServiceError(kOwnerOnlyRestore);
    detail::requireSegment("company", companyId);
    detail::requireSegment("customer", customerId);

    auto customerRef = companyCollection(db, companyId, "customers").doc(customerId);
    auto snap = co_await customerRef.get();
    if (!snap.exists() || snap.data().empty())
        throw ServiceError(kCustomerNotFound);
    const cloud::Map customer = snap.data();
    // Refuses a customer that was never deleted or is already restored, so no restore record is
    // written without a change.
    if (!isTrue(customer.get("isDeleted")))
        throw ServiceError(kNotDeleted);

    cloud::Map change;
    change.set("isDeleted", false);
    // The deletion fields stay in the document with blank values, null for the time and "" for the
    // texts, instead of being removed.
    change.set("deletedAt", nullptr);
    for (const char* key : kDeletionTexts)
        change.set(key, "");
    auto logRef = companyCollection(db, companyId, "activityLogs").doc();
    // The map passed here still holds the deletion details, because it was read before the batch
    // that empties them.
    auto record = activity::customerRestored(logRef.id(), customerId, customer, performer,
                                             DateTime::now().toIsoString());

    auto batch = db.batch();
    batch.update(customerRef, std::move(change));
    batch.set(logRef, std::move(record));
    co_await batch.commit();
}

// Records a credit sale without storing it. The empty company id makes logSale look it up, and
// since logSale swallows errors, the caller is not told of a failure.
QCoro::Task<void> DatabaseService::logTransactionActivity(BusinessTransaction transaction) {
    auto* self = this;
    std::string companyId;
    co_await logSale(self, std::move(companyId), std::move(transaction),
                     activity::SaleForm::Credit);
}

// Unlike the sale log, a failure here is thrown to the caller.
QCoro::Task<void> DatabaseService::logProductAdded(Product product) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = companyIdOf(profile);
    // Passes a copy of the profile, which requireCompany reads again further down.
    auto source = detail::performerSource(*self, profile, companyId);
    auto db = self->m_db;
    std::string noSaleBranch;
    const auto performer = co_await activity::resolvePerformer(
        db, std::move(source), activity::PerformerRule::CustomerOrProduct, std::move(noSaleBranch));
    // Called for its exceptions only: companyId already holds the same value from the same
    // profile, but has not been checked until this point.
    requireCompany(profile);

    auto ref = companyCollection(db, companyId, "activityLogs").doc();
    auto record =
        activity::productAdded(ref.id(), product, performer, DateTime::now().toIsoString());
    co_await ref.set(std::move(record));
}

// Writes only the log entry; the product's stock is not changed here.
QCoro::Task<void> DatabaseService::logProductRestocked(Product product, int64_t restockQuantity) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = companyIdOf(profile);
    auto source = detail::performerSource(*self, profile, companyId);
    auto db = self->m_db;
    std::string noSaleBranch;
    const auto performer = co_await activity::resolvePerformer(
        db, std::move(source), activity::PerformerRule::CustomerOrProduct, std::move(noSaleBranch));
    requireCompany(profile);
    // A branch id made of blanks counts as missing.
    if (activity::trimmed(product.branchId()).empty())
        throw ServiceError(kProductBranchMissing);
    // Zero and negative quantities are both refused, so a logged restock is at least 1.
    if (restockQuantity <= 0)
        throw ServiceError(kRestockNotPositive);

    auto ref = companyCollection(db, companyId, "activityLogs").doc();
    auto record = activity::productRestocked(ref.id(), product, restockQuantity, performer,
                                             DateTime::now().toIsoString());
    co_await ref.set(std::move(record));
}

QCoro::Task<void> DatabaseService::logOfflineSaleDiscarded(std::string operationId,
                                                          cloud::Map sale, std::string reason) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    // Checked before the performer is resolved, so a missing company is reported first here,
    // unlike in the product logs.
    const auto companyId = requireCompany(profile);
    auto source = detail::performerSource(*self, profile, companyId);
    auto db = self->m_db;
    std::string noSaleBranch;
    const auto performer = co_await activity::resolvePerformer(
        db, std::move(source), activity::PerformerRule::CustomerOrProduct, std::move(noSaleBranch));
    auto ref = companyCollection(db, companyId, "activityLogs").doc();
    // The sale is passed on as a raw map, with no check here of its fields, the operation id or
    // the reason.
    auto record = activity::offlineSaleDiscarded(ref.id(), operationId, sale, reason, performer,
                                                 DateTime::now().toIsoString());
    co_await ref.set(std::move(record));
}

}  // namespace ostrel
