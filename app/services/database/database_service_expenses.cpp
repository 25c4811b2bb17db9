// The single-expense write of the expenses screen.
#include <cmath>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

namespace ostrel {

namespace {

constexpr const char* kAmountNotFinite = "Expense amount must be a finite number.";

}  // namespace

QCoro::Task<void> DatabaseService::saveExpense(BusinessExpense expense) {
    auto* self = this;
    // A non-finite amount would poison every total computed from the stored list.
    if (!std::isfinite(expense.amount()))
        throw ServiceError(kAmountNotFinite);
    detail::requireSegment("expense", expense.id());
    const auto companyId = co_await self->_companyId();
    detail::requireSegment("company", companyId);
    auto ref = docs::companyCollection(self->m_db, companyId, docs::kExpenses).doc(expense.id());
    auto data = expense.toMap();
    co_await ref.set(std::move(data), cloud::SetOptions::Merge());
}

}  // namespace ostrel
