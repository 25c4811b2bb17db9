#include "services/offline/transaction_offline_cache_service.h"

#include "models/date_time.h"
#include "models/json_value.h"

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
    auto store = m_store;
    PageCacheStore::Json snapshot = PageCacheStore::Json::object();
    snapshot["userId"] = std::move(userId);
    PageCacheStore::Json list = PageCacheStore::Json::array();
    for (const auto& sale : transactions)
        list.push_back(toJson(sale.toMap()));
    snapshot[kRecords] = std::move(list);
    snapshot["savedAt"] = DateTime::now().toIsoString();
    auto writing = store->save(std::move(snapshot));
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
    co_return PageCacheStore::recordsOf<BusinessTransaction>(store->key(), *map, kRecords, true);
}

}  // namespace ostrel
