#pragma once

// One entry of the offline queue: work that a screen could not send while offline.

#include <optional>
#include <string>
#include <string_view>

#include <cloud/value.h>

namespace ostrel {

enum class OfflineOperationType { CustomerCreate, ProductCreate, ProductDelete };

struct OfflineOperation {
    static constexpr const char* kCustomerCreate = "CUSTOMER_CREATE";
    static constexpr const char* kProductCreate = "PRODUCT_CREATE";
    static constexpr const char* kProductDelete = "PRODUCT_DELETE";
    static constexpr const char* kIdPrefix = "offline_";

    std::string operationId;
    OfflineOperationType type = OfflineOperationType::CustomerCreate;
    std::optional<std::string> companyId;  // only product deletions pass one
    std::string userId;
    std::string createdAt;  // ISO text of the local time of queuing
    // The customer's or product's map, or {productId} for a deletion.
    cloud::Map data;

    // The stored form, keys in the order operationId, type, companyId, userId, createdAt, data.
    cloud::Map toMap() const;

    static const char* typeName(OfflineOperationType type);
    // Nothing for a text that is not one of the three type names (compared exactly).
    static std::optional<OfflineOperationType> typeFromName(std::string_view name);
};

}  // namespace ostrel
