/*
 * Turns a pending offline sale into its stored map, and builds the data map nested in it from a
 * transaction and a phone number.
 */
#include "services/offline/pending_offline_sale.h"

namespace ostrel {
namespace {
// A missing text becomes a null value, so its key still appears in the map; an empty text stays
// text.
cloud::Value textOrNull(const std::optional<std::string>& text) {
    return text ? cloud::Value(*text) : cloud::Value();
}
}  // namespace

cloud::Map PendingOfflineSale::toMap() const {
    cloud::Map map;
    map.set("operationId", operationId);
    map.set("userId", textOrNull(userId));
    map.set("companyId", textOrNull(companyId));
    map.set("createdAt", createdAt);
    map.set("data", data);
    return map;
}

cloud::Map PendingOfflineSale::saleData(const BusinessTransaction& transaction,
                                        std::string customerPhone) {
    cloud::Map data;
    data.set("transaction", transaction.toMap());
    data.set("customerPhone", std::move(customerPhone));
    return data;
}

}  // namespace ostrel
