/*
 * Converts one invoice line to and from its map, with a default for a key that is missing or none.
 */
#include "models/invoice_item.h"

#include "models/field_rules.h"

namespace ostrel {

InvoiceItem InvoiceItem::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "InvoiceItem");
    Fields f;
    f.productId = in.textOr("productId", "");
    f.productName = in.textOr("productName", "");
    f.quantity = in.exactIntegerOr("quantity", 0);
    f.unitPrice = in.realOr("unitPrice", 0.0);
    f.total = in.realOr("total", 0.0);
    return InvoiceItem(std::move(f));
}

cloud::Map InvoiceItem::toMap() const {
    const Fields& f = m_fields;
    // The quantity goes out as an int64, not a real, because exactIntegerOr refuses a real on the
    // way back.
    return cloud::Map{
        {"productId", f.productId}, {"productName", f.productName},
        {"quantity", f.quantity},   {"unitPrice", f.unitPrice},
        {"total", f.total},
    };
}

}  // namespace ostrel
