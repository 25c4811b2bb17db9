#pragma once

// The last loaded sales list, kept so that the sales screen can show it while offline. One
// snapshot on the machine, owned by the account that wrote it: another account gets none,
// and its own save replaces it.

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/business_transaction.h"
#include "services/local_preferences.h"
#include "services/offline/page_cache_read.h"
#include "services/offline/page_cache_store.h"

namespace ostrel {

class TransactionOfflineCacheService {
public:
    static constexpr const char* kStorageKey = "ostrel_transaction_page_cache_v1";

    static TransactionOfflineCacheService& instance();

    explicit TransactionOfflineCacheService(
        std::shared_ptr<LocalPreferences> preferences = LocalPreferences::shared());

    // Writes {userId, transactions, savedAt now}, replacing any stored snapshot (not written
    // again when only savedAt would change). The text is made off the UI thread.
    [[nodiscard]] QCoro::Task<void> saveTransactions(std::vector<BusinessTransaction> transactions,
                                                     std::string userId);
    // The same over a list shared with the screen (no copy of a long list).
    [[nodiscard]] QCoro::Task<void> saveSharedTransactions(
        std::shared_ptr<const std::vector<BusinessTransaction>> transactions, std::string userId);

    // The stored sales of `userId` (elements that are not objects left out), or why there are
    // none; one sale that does not convert makes it an UnreadableRecord miss naming it.
    [[nodiscard]] QCoro::Task<CacheRead<std::vector<BusinessTransaction>>> loadTransactions(
        std::string userId);

private:
    std::shared_ptr<PageCacheStore> m_store;
};

}  // namespace ostrel
