/*
 * Converts a queued operation to its stored map and its type to and from the stored name.
 */
#include "services/offline/offline_operation.h"

namespace ostrel {

cloud::Map OfflineOperation::toMap() const {
    cloud::Map map;
    map.set("operationId", operationId);
    map.set("type", typeName(type));
    // A missing company is stored as an explicit null, so the key is present in every entry.
    map.set("companyId", companyId ? cloud::Value(*companyId) : cloud::Value());
    map.set("userId", userId);
    map.set("createdAt", createdAt);
    map.set("data", data);
    return map;
}

const char* OfflineOperation::typeName(OfflineOperationType type) {
    switch (type) {
        case OfflineOperationType::CustomerCreate:
            return kCustomerCreate;
        case OfflineOperationType::ProductCreate:
            return kProductCreate;
        case OfflineOperationType::ProductDelete:
            return kProductDelete;
    }
    // Reached only by a value outside the enumerators; typeFromName gives nothing for this empty
    // text.
    return "";
}

// Must mirror typeName: a type added there but not here could be stored but not recognised when
// read back.
std::optional<OfflineOperationType> OfflineOperation::typeFromName(std::string_view name) {
    if (name == kCustomerCreate)
        return OfflineOperationType::CustomerCreate;
    if (name == kProductCreate)
        return OfflineOperationType::ProductCreate;
    if (name == kProductDelete)
        return OfflineOperationType::ProductDelete;
    return std::nullopt;
}

}  // namespace ostrel
