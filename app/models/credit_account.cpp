/*
 * Converts a credit account to and from its stored map and derives the balance still owed from the
 * two running totals. Dates are written as timestamps here, not as ISO text.
 */
#include "models/credit_account.h"

#include <cmath>

#include "models/field_rules.h"

namespace ostrel {

CreditAccount CreditAccount::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "CreditAccount");
    Fields f;
    f.id = in.anyText("id");
    f.customerId = in.anyText("customerId");
    f.customerName = in.anyText("customerName");
    f.customerPhone = in.anyText("customerPhone");
    f.branchId = in.anyText("branchId");
    f.totalCredit = in.realOr("totalCredit", 0.0);
    f.totalPaid = in.realOr("totalPaid", 0.0);
    f.createdAt = in.storedDateOrNow("createdAt");
    f.updatedAt = in.storedDateOrNow("updatedAt");
    return CreditAccount(std::move(f));
}

cloud::Map CreditAccount::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"customerId", f.customerId},
        {"customerName", f.customerName},
        {"customerPhone", f.customerPhone},
        {"branchId", f.branchId},
        {"totalCredit", f.totalCredit},
        {"totalPaid", f.totalPaid},
        {"createdAt", f.createdAt.toTimestamp()},
        {"updatedAt", f.updatedAt.toTimestamp()},
    };
}

double CreditAccount::outstandingBalance() const {
    const double balance = m_fields.totalCredit - m_fields.totalPaid;
    // An overpaid account owes nothing: 100 credited and 120 paid gives 0, not -20. A NaN balance
    // fails the comparison and is returned unchanged.
    return balance < 0 ? 0.0 : balance;
}

// Paid when nothing is left in whole kobo: sums of reals leave remainders such as 5.5e-17
// after a balance was paid with the amount shown.
bool CreditAccount::isPaid() const {
    const double outstanding = outstandingBalance();
    // llround has no defined result for NaN or infinity, so such a balance counts as unpaid.
    if (!std::isfinite(outstanding)) return false;
    // 0.004 left rounds to 0 and is paid; 0.006 rounds to 1 and is not.
    return std::llround(outstanding * 100.0) <= 0;
}

}  // namespace ostrel
