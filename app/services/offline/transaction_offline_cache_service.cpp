/*
 * Stores the sales list as one snapshot tagged with its account and reads it back as typed
 * records. Both ways of saving end in the shared-list method, and loading turns the store's JSON
 * into a map and then into records, stopping at the first miss.
 */
#include "services/offline/transaction_offline_cache_service.h"


namespace ostrel {
namespace {
constexpr const char* kRecords = "transactions";
}  // namespace

TransactionOfflineCacheService& TransactionOfflineCacheService::instance() {
    static TransactionOfflineCacheService service;
    return service;
}

TransactionOfflineCacheService::TransactionOfflineCacheService(
    std::shared_ptr<LocalPreferences> preferences)
    : m_store(std::make_shared<PageCacheStore>(kStorageKey, std::move(preferences))) {}

QCoro::Task<void> TransactionOfflineCacheService::saveTransactions(
    std::vector<BusinessTransaction> transactions, std::string userId) {
    auto* self = this;
    auto saving = self->saveSharedTransactions(
        std::make_shared<const std::vector<BusinessTransaction>>(std::move(transactions)),
        std::move(userId));
    co_await std::move(saving);
}

QCoro::Task<void> TransactionOfflineCacheService::saveSharedTransactions(
    std::shared_ptr<const std::vector<BusinessTransaction>> transactions, std::string userId) {
    auto store = m_store;
    PageCacheStore::Json head = PageCacheStore::Json::object();
    head["userId"] = std::move(userId);
    // The null only holds the key's place: the ordered JSON keeps insertion order, so the records
    // land after userId and the store appends savedAt behind them.
    head[kRecords] = nullptr;
    auto writing = store->save(std::move(head), kRecords,
                               PageCacheStore::recordsText(std::move(transactions)));
    co_await std::move(writing);
}

QCoro::Task<CacheRead<std::vector<BusinessTransaction>>>
TransactionOfflineCacheService::loadTransactions(std::string userId) {
    auto store = m_store;
    std::vector<std::string> lists{kRecords};
    auto loading = store->load(std::move(userId), std::move(lists));
    auto read = co_await std::move(loading);
    auto map = PageCacheStore::toMap(store->key(), read);
    if (!map)
        co_return map.as<std::vector<BusinessTransaction>>();
    // With true, a list like [sale, 5, sale] gives two sales, but a map that does not convert
    // still makes the whole result a miss.
    co_return PageCacheStore::recordsOf<BusinessTransaction>(store->key(), *map, kRecords, true);
}

}  // namespace ostrel
