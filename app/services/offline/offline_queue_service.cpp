/*
 * Puts typed operations into an OfflineListStore and hands them back as maps, leaving locking, ids
 * and damaged text to that list. Each method first takes its own share of the list, so the list
 * outlives the service if that is destroyed during a wait.
 */
#include "services/offline/offline_queue_service.h"

#include "models/date_time.h"

namespace ostrel {

OfflineQueueService& OfflineQueueService::instance() {
    static OfflineQueueService service;
    return service;
}

OfflineQueueService::OfflineQueueService(std::shared_ptr<LocalPreferences> preferences)
    : m_list(std::make_shared<OfflineListStore>(kStorageKey, std::move(preferences))) {}

QCoro::Task<std::string> OfflineQueueService::enqueue(cloud::Map data, OfflineOperationType type,
                                                      std::string userId,
                                                      std::optional<std::string> companyId) {
    // The list calls build once it has chosen the id, inside its edit and possibly on another
    // thread, so the lambda owns all it needs.
    auto list = m_list;
    // The id's time is read first, then the creation time: two readings of the clock.
    auto build = [data = std::move(data), type, userId = std::move(userId),
                  companyId = std::move(companyId)](const std::string& operationId) {
        OfflineOperation operation;
        operation.operationId = operationId;
        operation.type = type;
        operation.companyId = companyId;
        operation.userId = userId;
        operation.createdAt = DateTime::now().toIsoString();
        // Copied, since the captures of a non-mutable lambda are const and cannot be moved from.
        operation.data = data;
        return operation.toMap();
    };
    auto appending = list->append(OfflineOperation::kIdPrefix, std::move(build));
    co_return co_await std::move(appending);
}

QCoro::Task<std::vector<cloud::Map>> OfflineQueueService::getPendingOperations() {
    auto list = m_list;
    auto reading = list->entries();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> OfflineQueueService::removeOperation(std::string operationId) {
    auto list = m_list;
    auto removing = list->remove(std::move(operationId));
    co_return co_await std::move(removing);
}

// Replaces the whole list without merging: an entry that is not in operations is gone afterwards,
// including one queued since the caller read the list.
QCoro::Task<void> OfflineQueueService::_saveOperations(std::vector<cloud::Map> operations) {
    auto list = m_list;
    auto writing = list->replace(std::move(operations));
    co_await std::move(writing);
}

}  // namespace ostrel
