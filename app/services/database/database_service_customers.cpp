// Customer edits: only the fields a person edits, so that an edit from a stale copy can never
// bring back a customer soft-deleted elsewhere (only restoreCustomer clears the deletion).
#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/database/writes_detail.h"

namespace ostrel {

QCoro::Task<void> DatabaseService::updateCustomerDetails(Customer customer) {
    auto* self = this;
    auto profile = co_await self->_getCurrentUserProfile();
    const auto companyId = companyIdOf(profile);
    if (companyId.empty())
        throw ServiceError(messages::kCompanyMissing);
    detail::requireSegment("company", companyId);
    detail::requireSegment("customer", customer.id());
    auto ref = docs::companyCollection(self->m_db, companyId, docs::kCustomers).doc(customer.id());
    const auto& f = customer.fields();
    // An update, not a merge: a customer removed meanwhile fails ("not-found") instead of
    // coming back as a half document.
    cloud::Map change{
        {"id", f.id},
        {"name", f.name},
        {"phone", f.phone},
        {"email", f.email},
        {"address", f.address},
        {"createdAt", f.createdAt.toIsoString()},
        {"branchId", f.branchId},
    };
    co_await ref.update(std::move(change));
}

}  // namespace ostrel
