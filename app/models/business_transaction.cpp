/*
 * Converts a sale between its stored map and the value class, with the date kept as ISO text in
 * both directions.
 */
#include "models/business_transaction.h"

#include "models/field_rules.h"

namespace ostrel {

BusinessTransaction BusinessTransaction::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "BusinessTransaction");
    Fields f;
    f.id = in.text("id");
    f.customerId = in.text("customerId");
    f.customerName = in.text("customerName");
    f.productId = in.text("productId");
    f.productName = in.text("productName");
    f.quantity = in.integer("quantity");
    f.unitPrice = in.real("unitPrice");
    // Taken as stored, not recomputed: a quantity of 3 at 2.50 with a stored total of 7.00 stays
    // 7.00. Code that changes the quantity or price must set the total itself.
    f.totalAmount = in.real("totalAmount");
    f.date = in.isoDate("date");
    f.branchId = in.anyText("branchId");
    return BusinessTransaction(std::move(f));
}

cloud::Map BusinessTransaction::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"customerId", f.customerId},
        {"customerName", f.customerName},
        {"productId", f.productId},
        {"productName", f.productName},
        {"quantity", f.quantity},
        {"unitPrice", f.unitPrice},
        {"totalAmount", f.totalAmount},
        {"date", f.date.toIsoString()},
        {"branchId", f.branchId},
    };
}

}  // namespace ostrel
