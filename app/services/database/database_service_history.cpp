// Deleting a recorded sale as one store transaction: the stock comes back, both copies of the
// sale go and, for a credit sale, the credit entry goes and the account's credit drops, all or
// nothing. Reading the company's sale inside the transaction makes a second deletion (another
// till, a double press) find nothing instead of returning the stock twice. The deletion's
// activity record is written by the same transaction.
#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <cloud/path.h>

#include "models/date_time.h"
#include "models/field_rules.h"
#include "services/activity_records.h"

namespace ostrel {

namespace {

constexpr const char* kTransactionNotFound = "Transaction could not be found.";
constexpr const char* kInvalidStock = "The product holds an invalid stock quantity.";
constexpr const char* kPaidBeyondCredit =
    "This credit sale cannot be deleted: the customer has already paid more than would remain "
    "owed without it.";

// References are worked out once, before the transaction starts, and the handler works on its own
// copy of them, so a repeated attempt touches the same documents. creditAccount and creditEntry
// are set together or not at all; the handler relies on that when it tests only creditEntry and
// then dereferences creditAccount.
struct SaleDeletionDocuments {
    cloud::DocumentReference companySale;
    cloud::DocumentReference accountSale;
    std::optional<cloud::DocumentReference> product;        // none: id cannot name a document
    std::optional<cloud::DocumentReference> creditAccount;  // none: the sale has no customer id
    std::optional<cloud::DocumentReference> creditEntry;
    cloud::DocumentReference invoice;
    cloud::DocumentReference activity;
};

// A field that holds no number counts as zero, so an account without a usable totalPaid is treated
// as having paid nothing.
double storedAmount(const cloud::Map& map, const char* field) {
    const cloud::Value& v = map.get(field);
    return v.isNumber() ? v.asNumber() : 0.0;
}

// An integer is taken as it is and a real loses its fraction, so 7.9 counts as 7. Anything else,
// including a real that truncateToInt64 gives no value for, throws and ends the deletion before a
// write is queued.
int64_t storedStock(const cloud::Map& product) {
    const cloud::Value& stock = product.get("stockQuantity");
    if (stock.isInteger())
        return stock.asInteger();
    if (stock.isNumber()) {
        if (auto truncated = fields::truncateToInt64(stock.asDouble()))
            return *truncated;
    }
    throw ServiceError(kInvalidStock);
}

// Builds the product handed back to the caller from the map just read plus the new stock, which
// saves a second read after the commit. The map is taken by value, and the id and branchId set
// here as text go only into the returned object: the handler itself stores nothing but
// stockQuantity.
Product writtenProduct(cloud::Map stored, const std::string& productId, int64_t stock) {
    const cloud::Value& storedId = stored.get("id");
    std::string id = storedId.isNull() ? productId : fields::textForm(storedId);
    std::string branchId = fields::textForm(stored.get("branchId"));
    stored.set("id", std::move(id));
    stored.set("branchId", std::move(branchId));
    stored.set("stockQuantity", cloud::Value(stock));
    return Product::fromMap(stored);
}

}  // namespace

// Returns the product with its stock raised, or no value when the product is gone or its id cannot
// name a document; the sale is deleted in those cases too.
QCoro::Task<std::optional<Product>> DatabaseService::deleteSale(BusinessTransaction transaction) {
    auto* self = this;
    cloud::Firestore db = m_db;
    const std::string companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("sale", transaction.id());
    auto profile = co_await self->_getCurrentUserProfile();
    auto source = detail::performerSource(*self, std::move(profile), companyId);
    auto branchId = transaction.branchId();
    auto resolving = activity::resolvePerformer(db, std::move(source), activity::PerformerRule::Sale,
                                                std::move(branchId));
    // Resolved ahead of the transaction, so repeated attempts log the same performer without
    // looking it up again.
    const activity::Performer performer = co_await std::move(resolving);

    SaleDeletionDocuments docs;
    const auto company = docs::company(db, companyId);
    docs.companySale = company.collection(docs::kTransactions).doc(transaction.id());
    docs.accountSale = self->_userDocument().collection(docs::kTransactions).doc(transaction.id());
    // segmentProblem yields a value when the id cannot be a path segment. Such a sale simply skips
    // the stock step instead of failing.
    if (!cloud::segmentProblem(transaction.productId()))
        docs.product = company.collection(docs::kProducts).doc(transaction.productId());
    if (!cloud::segmentProblem(transaction.customerId())) {
        docs.creditAccount = docs::creditAccount(db, companyId, transaction.customerId());
        // The entry is stored under the sale's own id, so it is found without a query.
        docs.creditEntry = docs.creditAccount->collection(docs::kEntries).doc(transaction.id());
    }
    docs.invoice = self->_userDocument().collection(docs::kInvoices).doc(transaction.id());
    // The new document id is drawn here, outside the handler, so that every attempt writes to one
    // and the same activity record.
    docs.activity = company.collection(docs::kActivityLogs).doc();
    const std::string now = DateTime::now().toIsoString();

    const std::string productId = transaction.productId();
    const int64_t quantity = transaction.quantity();
    const double amount = transaction.totalAmount();
    // May run more than once when another client changes a document it read. It therefore changes
    // no captured state, and all its results are locals that start afresh with each attempt.
    auto handler = [docs, productId, quantity, amount, transaction, performer,
                    now](cloud::Transaction& t) -> QCoro::Task<std::optional<Product>> {
        const auto saleSnap = co_await t.get(docs.companySale);
        if (!saleSnap.exists())
            throw ServiceError(kTransactionNotFound);
        // Firestore refuses a read that follows a write in the same transaction, so every get,
        // even this one that only serves the activity record, comes before the first update or
        // remove.
        const auto invoiceSnap = co_await t.get(docs.invoice);

        std::optional<cloud::DocumentSnapshot> productSnap;
        if (docs.product)
            productSnap = co_await t.get(*docs.product);
        std::optional<cloud::DocumentSnapshot> entrySnap;
        std::optional<cloud::DocumentSnapshot> accountSnap;
        if (docs.creditEntry) {
            entrySnap = co_await t.get(*docs.creditEntry);
            // Without an entry the account's credit never included this sale, so the account is
            // neither read nor changed.
            if (entrySnap->exists())
                accountSnap = co_await t.get(*docs.creditAccount);
        }

        std::optional<Product> product;
        if (productSnap && productSnap->exists()) {
            // Adds to the stock read in this attempt: with 7 in store and a sale of 3, the product
            // goes back to 10.
            const int64_t stock = storedStock(productSnap->data()) + quantity;
            product = writtenProduct(productSnap->data(), productId, stock);
            cloud::Map update;
            update.set("stockQuantity", cloud::Value(stock));
            t.update(*docs.product, std::move(update));
        }
        if (entrySnap && entrySnap->exists()) {
            t.remove(*docs.creditEntry);
            if (accountSnap && accountSnap->exists()) {
                // With totalCredit 5000, a sale of 2000 leaves 3000. A totalPaid of 3000 passes,
                // while 3500 is 500 too much and throws; the writes queued above are then dropped
                // with the transaction. A totalCredit that is no number becomes 0 rather than a
                // negative sum.
                const cloud::Value& stored = accountSnap->data().get("totalCredit");
                double credit = stored.isNumber() ? stored.asNumber() - amount : 0.0;
                // What is left of sums of two-decimal amounts; below half a kobo it is nothing.
                if (std::fabs(credit) < 0.005)
                    credit = 0.0;
                // Without this sale the account would show more paid than owed.
                if (storedAmount(accountSnap->data(), "totalPaid") - credit >= 0.005)
                    throw ServiceError(kPaidBeyondCredit);
                cloud::Map update;
                update.set("totalCredit", cloud::Value(credit));
                update.set("updatedAt", cloud::Value::serverTimestamp());
                t.update(*docs.creditAccount, std::move(update));
            }
        }
        t.remove(docs.companySale);
        // Removed without being read first: deleting a document that does not exist succeeds, so a
        // missing account copy does not stop the deletion.
        t.remove(docs.accountSale);
        const std::string invoiceNumber =
            invoiceSnap.exists() ? fields::textForm(invoiceSnap.data().get("invoiceNumber")) : "";
        t.set(docs.activity, activity::transactionDeleted(docs.activity.id(), transaction,
                                                          invoiceNumber, performer, now));
        co_return product;
    };
    // A lambda coroutine reaches its captures through the lambda object, so handler is a named
    // local that lives in this frame until the await ends.
    co_return co_await db.runTransaction(handler);
}

}  // namespace ostrel
