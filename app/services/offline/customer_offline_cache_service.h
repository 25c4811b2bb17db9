#pragma once

// The last loaded customers page, kept so that the customers screen can show it while offline. One
// snapshot on the machine, owned by the account that wrote it: another account gets none,
// and its own save replaces it.

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "models/customer.h"
#include "services/local_preferences.h"
#include "services/offline/page_cache_read.h"
#include "services/offline/page_cache_store.h"

namespace ostrel {

struct CustomerPage {
    PageScope scope;
    std::vector<Customer> customers;
};

class CustomerOfflineCacheService {
public:
    static constexpr const char* kStorageKey = "ostrel_customer_page_cache_v1";

    static CustomerOfflineCacheService& instance();

    explicit CustomerOfflineCacheService(
        std::shared_ptr<LocalPreferences> preferences = LocalPreferences::shared());

    // Writes a new snapshot with savedAt now, replacing any stored one. Fails when the store
    // fails or a value cannot be written as JSON; the stored snapshot then stays.
    [[nodiscard]] QCoro::Task<void> save(CustomerPage page);

    // When `userId`'s snapshot is stored, replaces its customers and savedAt; otherwise nothing.
    [[nodiscard]] QCoro::Task<void> updateCustomers(std::vector<Customer> customers,
                                                    std::string userId);

    // The stored snapshot as a map (records left as maps), or why there is none: nothing
    // stored, unreadable text, another account's, or `branches` or `customers` not a list.
    [[nodiscard]] QCoro::Task<CacheRead<cloud::Map>> load(std::string userId);

    // As load, with the records converted; a record that does not convert makes the whole
    // snapshot an UnreadableRecord miss naming it.
    [[nodiscard]] QCoro::Task<CacheRead<CustomerPage>> loadPage(std::string userId);

private:
    std::shared_ptr<PageCacheStore> m_store;
};

}  // namespace ostrel
