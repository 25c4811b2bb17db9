#pragma once

// The offline queue: new customers, new products and product deletions recorded while offline,
// kept in local preferences until the replay sends them. Shared by every account on the
// machine; each entry names the account (and, for deletions, the company) that queued it.
// Operations on the queue run one after the other, whichever caller starts them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "services/local_preferences.h"
#include "services/offline/offline_list_store.h"
#include "services/offline/offline_operation.h"

namespace ostrel {

class OfflineQueueService {
public:
    static constexpr const char* kStorageKey = "ostrel_offline_queue_v1";

    static OfflineQueueService& instance();

    explicit OfflineQueueService(
        std::shared_ptr<LocalPreferences> preferences = LocalPreferences::shared());

    // Appends an OfflineOperation and returns its operationId ("offline_" + microseconds).
    // Fails, leaving the queue as it was, when the store fails or `data` holds a value JSON
    // cannot (a real that is not finite, a timestamp).
    [[nodiscard]] QCoro::Task<std::string> enqueue(
        cloud::Map data, OfflineOperationType type, std::string userId,
        std::optional<std::string> companyId = std::nullopt);

    // The queued entries in order, each as a map; unreadable stored text reads as empty.
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getPendingOperations();

    // Removes every entry with this id; true when something was removed.
    [[nodiscard]] QCoro::Task<bool> removeOperation(std::string operationId);

private:
    [[nodiscard]] QCoro::Task<void> _saveOperations(std::vector<cloud::Map> list);

    std::shared_ptr<OfflineListStore> m_list;
};

}  // namespace ostrel
