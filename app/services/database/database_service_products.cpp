// The stock transaction of the products screen.
#include <cstdint>
#include <limits>
#include <string>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

namespace ostrel {

namespace {

constexpr const char* kProductNotFound = "Product could not be found.";
constexpr const char* kProductBranchMissing = "Product branch information is missing.";
constexpr const char* kRestockNotPositive = "Restock quantity must be greater than zero.";
constexpr const char* kStockTooLarge = "The new stock quantity is too large.";

}  // namespace

// The quantity is checked before anything is read. The returned product is the one computed by the
// attempt that committed, so its stock matches what was written.
QCoro::Task<Product> DatabaseService::restockProduct(std::string productId, int64_t quantity) {
    auto* self = this;
    if (quantity <= 0)
        throw ServiceError(kRestockNotPositive);
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("product", productId);
    cloud::Firestore db = self->m_db;
    const auto ref = docs::companyCollection(db, companyId, docs::kProducts).doc(productId);
    // Reads the stock inside the transaction, so a concurrent restock or sale is retried
    // against the new value instead of being overwritten.
    auto handler = [ref, quantity](cloud::Transaction& t) -> QCoro::Task<Product> {
        const auto snap = co_await t.get(ref);
        if (!snap.exists())
            throw ServiceError(kProductNotFound);
        Product stored = Product::fromMap(snap.data());
        // A branch of blanks counts as missing, so such a product cannot be restocked until a
        // branch is assigned. The trimmed text serves this test only.
        if (docs::trim(stored.branchId()).empty())
            throw ServiceError(kProductBranchMissing);
        // The sum itself could overflow, so the limit is lowered instead, which is sound because
        // quantity is at least 1 here. For a restock of 5, a stock of the maximum minus 5 passes
        // and lands exactly on the maximum; one more throws.
        if (stored.stockQuantity() > std::numeric_limits<int64_t>::max() - quantity)
            throw ServiceError(kStockTooLarge);
        Product::Fields fields = stored.fields();
        fields.stockQuantity += quantity;
        Product restocked(std::move(fields));
        // Only the stock is written, although a whole Product was rebuilt, so the document's other
        // fields stay as stored.
        cloud::Map update{{"stockQuantity", restocked.stockQuantity()}};
        t.update(ref, std::move(update));
        co_return restocked;
    };
    co_return co_await db.runTransaction(handler);
}

// Needs no transaction, since the new branch does not depend on the old one: of two assignments
// the later stands. Only branchId is sent, so a restock or sale at the same moment keeps its stock
// change.
QCoro::Task<void> DatabaseService::assignProductBranch(std::string productId,
                                                       std::string branchId) {
    auto* self = this;
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    detail::requireSegment("product", productId);
    cloud::Firestore db = self->m_db;
    const auto ref = docs::companyCollection(db, companyId, docs::kProducts).doc(productId);
    // An update, not a set: a product deleted elsewhere fails instead of coming back.
    cloud::Map update{{"branchId", branchId}};
    co_await ref.update(std::move(update));
}

}  // namespace ostrel
