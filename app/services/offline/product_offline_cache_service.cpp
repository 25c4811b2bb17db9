/*
 * Keeps the products page as one snapshot, passing reads and writes to a page store bound to a
 * single key. Saving replaces the whole page, while updating swaps only the records inside the
 * snapshot the account already has. Loading goes from JSON to a map and then to a typed page, and
 * a miss on the way is handed on with its reason.
 */
#include "services/offline/product_offline_cache_service.h"


namespace ostrel {
namespace {

constexpr const char* kRecords = "products";

PageCacheStore::RecordsText recordsText(std::vector<Product> records) {
    return PageCacheStore::recordsText(
        std::make_shared<const std::vector<Product>>(std::move(records)));
}

}  // namespace

ProductOfflineCacheService& ProductOfflineCacheService::instance() {
    static ProductOfflineCacheService service;
    return service;
}

ProductOfflineCacheService::ProductOfflineCacheService(
    std::shared_ptr<LocalPreferences> preferences)
    : m_store(std::make_shared<PageCacheStore>(kStorageKey, std::move(preferences))) {}

QCoro::Task<void> ProductOfflineCacheService::save(ProductPage page) {
    // The local copy of the pointer keeps the store alive in the coroutine's frame while the write
    // is pending, even if the service goes away.
    auto store = m_store;
    auto writing = store->save(PageCacheStore::pageHead(page.scope, kRecords), kRecords,
                               recordsText(std::move(page.products)));
    co_await std::move(writing);
}

QCoro::Task<void> ProductOfflineCacheService::updateProducts(std::vector<Product> products,
                                                             std::string userId) {
    auto store = m_store;
    std::vector<std::string> lists{"branches", kRecords};
    auto updating =
        store->update(std::move(userId), std::move(lists), kRecords, recordsText(std::move(products)));
    // The bool result is dropped: when this user has no stored snapshot, nothing is written and
    // the caller is not told.
    co_await std::move(updating);
}

QCoro::Task<CacheRead<cloud::Map>> ProductOfflineCacheService::load(std::string userId) {
    auto store = m_store;
    std::vector<std::string> lists{"branches", kRecords};
    auto loading = store->load(std::move(userId), std::move(lists));
    auto read = co_await std::move(loading);
    co_return PageCacheStore::toMap(store->key(), read);
}

QCoro::Task<CacheRead<ProductPage>> ProductOfflineCacheService::loadPage(std::string userId) {
    auto* self = this;
    auto loading = self->load(std::move(userId));
    auto read = co_await std::move(loading);
    if (!read)
        co_return read.as<ProductPage>();
    // With false, one element that is not a map makes the whole page a miss, so a shortened
    // product list is never returned.
    auto records = PageCacheStore::recordsOf<Product>(kStorageKey, *read, kRecords, false);
    if (!records)
        co_return records.as<ProductPage>();
    ProductPage page;
    page.scope = PageCacheStore::scopeOf(*read);
    page.products = std::move(*records);
    co_return CacheRead<ProductPage>::found(std::move(page));
}

}  // namespace ostrel
