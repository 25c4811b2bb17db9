/*
 * Keeps one page of customers through PageCacheStore, which is given the records as text together
 * with the scope or user they belong to. Saving and updating start from typed records, load gives
 * maps, and loadPage builds on load to convert the customers back. A failed load is returned with
 * its reason rather than thrown.
 */
#include "services/offline/customer_offline_cache_service.h"


namespace ostrel {
namespace {

// Saving, updating and loading must agree on this name, or a stored page would not be recognised
// as holding its customers.
constexpr const char* kRecords = "customers";

// Moves the records into a shared constant vector, so handing them on copies a pointer and not the
// customers.
PageCacheStore::RecordsText recordsText(std::vector<Customer> records) {
    return PageCacheStore::recordsText(
        std::make_shared<const std::vector<Customer>>(std::move(records)));
}

}  // namespace

CustomerOfflineCacheService& CustomerOfflineCacheService::instance() {
    static CustomerOfflineCacheService service;
    return service;
}

CustomerOfflineCacheService::CustomerOfflineCacheService(
    std::shared_ptr<LocalPreferences> preferences)
    : m_store(std::make_shared<PageCacheStore>(kStorageKey, std::move(preferences))) {}

QCoro::Task<void> CustomerOfflineCacheService::save(CustomerPage page) {
    // This share keeps the store alive if the service is destroyed while the write is suspended.
    auto store = m_store;
    auto writing = store->save(PageCacheStore::pageHead(page.scope, kRecords), kRecords,
                               recordsText(std::move(page.customers)));
    co_await std::move(writing);
}

QCoro::Task<void> CustomerOfflineCacheService::updateCustomers(std::vector<Customer> customers,
                                                               std::string userId) {
    auto store = m_store;
    std::vector<std::string> lists{"branches", kRecords};
    auto updating =
        store->update(std::move(userId), std::move(lists), kRecords, recordsText(std::move(customers)));
    co_await std::move(updating);
}

QCoro::Task<CacheRead<cloud::Map>> CustomerOfflineCacheService::load(std::string userId) {
    auto store = m_store;
    std::vector<std::string> lists{"branches", kRecords};
    auto loading = store->load(std::move(userId), std::move(lists));
    auto read = co_await std::move(loading);
    co_return PageCacheStore::toMap(store->key(), read);
}

QCoro::Task<CacheRead<CustomerPage>> CustomerOfflineCacheService::loadPage(std::string userId) {
    auto* self = this;
    auto loading = self->load(std::move(userId));
    auto read = co_await std::move(loading);
    // The miss keeps its reason; only the type of the absent value changes.
    if (!read)
        co_return read.as<CustomerPage>();
    auto records = PageCacheStore::recordsOf<Customer>(kStorageKey, *read, kRecords, false);
    if (!records)
        co_return records.as<CustomerPage>();
    CustomerPage page;
    page.scope = PageCacheStore::scopeOf(*read);
    page.customers = std::move(*records);
    co_return CacheRead<CustomerPage>::found(std::move(page));
}

}  // namespace ostrel
