/*
 * Converts an invoice to and from its document map. Reading gathers the values through one reader
 * into a Fields value and moves that into the record, while the lines are delegated to InvoiceItem
 * in both directions. Writing uses the same keys, so its result can be read back.
 */
#include "models/invoice.h"

#include "models/field_rules.h"
#include "models/record_errors.h"

namespace ostrel {

Invoice Invoice::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "Invoice");
    Fields f;
    f.id = in.textOr("id", "");
    f.invoiceNumber = in.textOr("invoiceNumber", "");
    f.customerName = in.textOr("customerName", "");
    f.customerPhone = in.textOr("customerPhone", "");
    f.date = in.isoDate("date");
    const cloud::Array& items = in.list("items");
    f.items.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Checked here so that the error names the position, such as items[2]; a bad field inside
        // a line is reported under InvoiceItem, without the index.
        if (!items[i].isMap()) {
            in.failType("items[" + std::to_string(i) + "]", "a map", &items[i]);
        }
        f.items.push_back(InvoiceItem::fromMap(items[i].asMap()));
    }
    f.subtotal = in.realOr("subtotal", 0.0);
    f.discount = in.realOr("discount", 0.0);
    f.totalAmount = in.realOr("totalAmount", 0.0);
    f.paymentStatus = in.textOr("paymentStatus", kUnpaid);
    return Invoice(std::move(f));
}

cloud::Map Invoice::toMap() const {
    const Fields& f = m_fields;
    cloud::Array items;
    items.reserve(f.items.size());
    for (const InvoiceItem& item : f.items)
        items.emplace_back(item.toMap());
    // The totals go out as held, not recomputed from the lines.
    return cloud::Map{
        {"id", f.id},
        {"invoiceNumber", f.invoiceNumber},
        {"customerName", f.customerName},
        {"customerPhone", f.customerPhone},
        {"date", f.date.toIsoString()},
        {"items", std::move(items)},
        {"subtotal", f.subtotal},
        {"discount", f.discount},
        {"totalAmount", f.totalAmount},
        {"paymentStatus", f.paymentStatus},
    };
}

}  // namespace ostrel
