/*
 * Maps a credit repayment to and from its stored form, field by field, under the same keys in both
 * directions.
 */
#include "models/credit_payment.h"

#include "models/field_rules.h"

namespace ostrel {

CreditPayment CreditPayment::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "CreditPayment");
    Fields f;
    f.id = in.anyText("id");
    f.creditAccountId = in.anyText("creditAccountId");
    f.customerId = in.anyText("customerId");
    f.customerName = in.anyText("customerName");
    f.branchId = in.anyText("branchId");
    f.amount = in.realOr("amount", 0.0);
    // A missing or unreadable date becomes the current time, so reading such a document twice can
    // give two different dates.
    f.date = in.storedDateOrNow("date");
    f.note = in.anyText("note");
    return CreditPayment(std::move(f));
}

cloud::Map CreditPayment::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"creditAccountId", f.creditAccountId},
        {"customerId", f.customerId},
        {"customerName", f.customerName},
        {"branchId", f.branchId},
        {"amount", f.amount},
        {"date", f.date.toTimestamp()},
        {"note", f.note},
    };
}

}  // namespace ostrel
