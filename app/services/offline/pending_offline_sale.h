#pragma once

// One entry of the pending offline sales: a cash or transfer sale made offline, waiting for
// the store to check the stock and draw its invoice number.

#include <optional>
#include <string>

#include <cloud/value.h>

#include "models/business_transaction.h"

namespace ostrel {

struct PendingOfflineSale {
    static constexpr const char* kIdPrefix = "offline_sale_";

    std::string operationId;
    std::optional<std::string> userId;  // none when nobody was signed in
    std::optional<std::string> companyId;
    std::string createdAt;  // ISO text of the local time of recording
    cloud::Map data;        // see saleData

    // The stored form, keys in the order operationId, userId, companyId, createdAt, data.
    cloud::Map toMap() const;

    // The `data` of a sale: {transaction: the sale's map, customerPhone}.
    static cloud::Map saleData(const BusinessTransaction& transaction, std::string customerPhone);
};

}  // namespace ostrel
