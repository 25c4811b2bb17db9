/*
 * Converts a credit sale between its stored map and its typed form; both directions use the same
 * keys, and the reader's accessors supply a default for each absent one.
 */
#include "models/credit_entry.h"

#include "models/field_rules.h"

namespace ostrel {
namespace {

// Keeps the key in the written map even when no date is set.
cloud::Value timestampOrNone(const std::optional<DateTime>& dt) {
    if (!dt)
        return cloud::Value();
    return cloud::Value(dt->toTimestamp());
}

}  // namespace

CreditEntry CreditEntry::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "CreditEntry");
    Fields f;
    f.id = in.anyText("id");
    f.transactionId = in.anyText("transactionId");
    f.invoiceNumber = in.anyText("invoiceNumber");
    f.customerId = in.anyText("customerId");
    f.customerName = in.anyText("customerName");
    f.branchId = in.anyText("branchId");
    f.productId = in.anyText("productId");
    f.productName = in.anyText("productName");
    // A real quantity is cut toward zero, so 2.9 is read as 2.
    f.quantity = in.integerOr("quantity", 0);
    f.unitPrice = in.realOr("unitPrice", 0.0);
    f.totalAmount = in.realOr("totalAmount", 0.0);
    f.date = in.storedDateOrNow("date");
    f.dueDate = in.optionalDate("dueDate", /*acceptTimestamp=*/true);
    return CreditEntry(std::move(f));
}

// Timestamps hold only the instant, so a date held as UTC reads back as local and the two entries
// then compare unequal.
cloud::Map CreditEntry::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"transactionId", f.transactionId},
        {"invoiceNumber", f.invoiceNumber},
        {"customerId", f.customerId},
        {"customerName", f.customerName},
        {"branchId", f.branchId},
        {"productId", f.productId},
        {"productName", f.productName},
        {"quantity", f.quantity},
        {"unitPrice", f.unitPrice},
        {"totalAmount", f.totalAmount},
        {"date", f.date.toTimestamp()},
        {"dueDate", timestampOrNone(f.dueDate)},
    };
}

}  // namespace ostrel
