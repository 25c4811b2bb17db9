/*
 * Converts a product to and from its document map. Unlike the invoice records it has no defaults
 * for missing keys, except for the branch, so the first bad field ends the read with an exception.
 */
#include "models/product.h"

#include "models/field_rules.h"

namespace ostrel {

Product Product::fromMap(const cloud::Map& map) {
    const fields::Reader in(map, "Product");
    Fields f;
    f.id = in.text("id");
    f.name = in.text("name");
    f.description = in.text("description");
    f.buyingPrice = in.real("buyingPrice");
    f.sellingPrice = in.real("sellingPrice");
    // A stock stored as the real 7.9 is read as 7 and then written back as the integer 7.
    f.stockQuantity = in.integer("stockQuantity");
    f.lowStockLimit = in.integer("lowStockLimit");
    f.createdAt = in.isoDate("createdAt");
    // A branch stored as the integer 12 becomes the text "12", and toMap then writes it as text.
    f.branchId = in.anyText("branchId");
    return Product(std::move(f));
}

cloud::Map Product::toMap() const {
    const Fields& f = m_fields;
    return cloud::Map{
        {"id", f.id},
        {"name", f.name},
        {"description", f.description},
        {"buyingPrice", f.buyingPrice},
        {"sellingPrice", f.sellingPrice},
        {"stockQuantity", f.stockQuantity},
        {"lowStockLimit", f.lowStockLimit},
        {"createdAt", f.createdAt.toIsoString()},
        {"branchId", f.branchId},
    };
}

}  // namespace ostrel
