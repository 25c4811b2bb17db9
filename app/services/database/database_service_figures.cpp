// The home page's figures: counts and sums the store computes, and the newest sales.
#include <optional>

#include <cloud/exception.h>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/reads_scope.h"

namespace ostrel {

namespace {

constexpr const char* kIsDeleted = "isDeleted";
constexpr const char* kTotalAmount = "totalAmount";
constexpr const char* kAmount = "amount";

// A count or a sum as the store answers it: an integer, or a real once reals were added.
double numberOf(const cloud::Value& v) {
    return v.isNumber() ? v.asNumber() : 0.0;
}

}  // namespace

QCoro::Task<int64_t> DatabaseService::countCustomers() {
    auto* self = this;
    auto caller = co_await detail::callerFromProfile(self);
    auto copying =
        self->_migrateOldCustomersToCompany(caller.companyId, caller.role, caller.branchId);
    co_await copying;
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kCustomers);
    auto query = detail::scoped(collection, caller);
    if (!query)
        co_return 0;
    // A customer is removed only when isDeleted holds true itself.
    // Named locals: g++ 12 mishandles temporaries inside co_await.
    const cloud::AggregateQuery counting = query->count();
    const cloud::AggregateQuery countingRemoved =
        query->where(kIsDeleted, cloud::Value(true)).count();
    // Both requests start at once (tasks run until their first suspension).
    auto allRead = counting.get();
    auto removedRead = countingRemoved.get();
    auto all = co_await allRead;
    auto removed = co_await removedRead;
    co_return all.count() - removed.count();
}

QCoro::Task<DatabaseService::SalesFigures> DatabaseService::getTransactionFigures() {
    auto* self = this;
    auto caller = co_await detail::callerFromProfileFields(self);
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kTransactions);
    auto query = detail::scoped(collection, caller);
    SalesFigures figures;
    if (!query)
        co_return figures;
    // Two requests: a request with a sum counts only the documents that hold the field.
    const cloud::AggregateQuery counting = query->count();
    std::vector<cloud::AggregateField> fields{cloud::AggregateField::sum(kTotalAmount)};
    const cloud::AggregateQuery summing = query->aggregate(std::move(fields));
    auto countRead = counting.get();
    auto sumRead = summing.get();
    auto counted = co_await countRead;
    auto summed = co_await sumRead;
    figures.count = counted.count();
    figures.total = numberOf(summed.get(0));
    co_return figures;
}

QCoro::Task<double> DatabaseService::getExpensesTotal() {
    auto* self = this;
    auto caller = co_await detail::callerFromProfileFields(self);
    auto copying = self->_migrateOldExpensesToCompany(caller.companyId);
    co_await copying;
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kExpenses);
    auto query = detail::scoped(collection, caller);
    if (!query)
        co_return 0.0;
    std::vector<cloud::AggregateField> fields{cloud::AggregateField::sum(kAmount)};
    const cloud::AggregateQuery totalQuery = query->aggregate(std::move(fields));
    auto reading = totalQuery.get();
    auto answer = co_await reading;
    co_return numberOf(answer.get(0));
}

QCoro::Task<std::vector<BusinessTransaction>> DatabaseService::getRecentTransactions(
    long count, UnreadableTally tally) {
    auto* self = this;
    auto caller = co_await detail::callerFromProfileFields(self);
    auto collection = docs::companyCollection(self->m_db, caller.companyId, docs::kTransactions);
    auto query = detail::scoped(collection, caller);
    std::vector<BusinessTransaction> recent;
    if (!query || count <= 0)
        co_return recent;
    const cloud::Query newest =
        query->orderBy(cloud::FieldPath::documentId(), true).limit(count);
    std::optional<cloud::QuerySnapshot> snapshot;
    bool refused = false;
    try {
        auto reading = newest.get();
        snapshot = co_await reading;
    } catch (const cloud::Exception& e) {
        // Some services scan document ids in one direction only (without a filter to scan).
        if (e.code() != cloud::codes::kFailedPrecondition)
            throw;
        refused = true;
    }
    if (refused) {
        auto readingAll = query->get();
        auto all = co_await readingAll;
        const auto& docs = all.docs();
        recent = detail::convertDocuments<BusinessTransaction>(tally, docs.rbegin(), docs.rend(),
                                                               static_cast<size_t>(count));
        co_return recent;
    }
    recent = detail::convertAll<BusinessTransaction>(tally, *snapshot);
    co_return recent;
}

}  // namespace ostrel
