#pragma once

// The pending offline sales: cash and transfer sales made while offline, kept in local
// preferences until the replay records them. Shared by every account on the machine.
// Operations on the list run one after the other, whichever caller starts them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "services/local_preferences.h"
#include "services/offline/offline_list_store.h"
#include "services/offline/pending_offline_sale.h"

namespace ostrel {

class OfflineSaleService {
public:
    static constexpr const char* kStorageKey = "ostrel_pending_offline_sales_v1";
    // Pending sales that the store refused for a reason no retry of the replay cures; each
    // entry is the pending sale with its `reason` and `keptAt` (local ISO time). Kept until a
    // person retries or discards it.
    static constexpr const char* kAttentionKey = "ostrel_offline_sales_attention_v1";

    static OfflineSaleService& instance();

    explicit OfflineSaleService(
        std::shared_ptr<LocalPreferences> preferences = LocalPreferences::shared());

    // Appends a PendingOfflineSale and returns its operationId ("offline_sale_" +
    // microseconds). `data` is PendingOfflineSale::saleData(...). Fails, leaving the list as it
    // was, when the store fails or `data` holds a value JSON cannot.
    [[nodiscard]] QCoro::Task<std::string> addPendingSale(std::optional<std::string> companyId,
                                                          cloud::Map data,
                                                          std::optional<std::string> userId);

    // The pending entries in order, each as a map; unreadable stored text reads as empty.
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getPendingSales();

    // Removes every entry with this id; true when something was removed.
    [[nodiscard]] QCoro::Task<bool> removePendingSale(std::string operationId);

    // The sales that need attention, in the order they were set aside.
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> getSalesNeedingAttention();
    // Moves a pending sale to the sales that need attention with `reason`; false when it is
    // no longer pending.
    [[nodiscard]] QCoro::Task<bool> setAsideForAttention(std::string operationId,
                                                         std::string reason);
    // Moves a sale that needs attention back to the end of the pending sales, so the next
    // replay tries it again; false when there was none with this id.
    [[nodiscard]] QCoro::Task<bool> returnToPending(std::string operationId);
    // Removes a sale that needs attention for good; true when something was removed.
    [[nodiscard]] QCoro::Task<bool> discardSaleNeedingAttention(std::string operationId);

private:
    [[nodiscard]] QCoro::Task<void> _saveSales(std::vector<cloud::Map> list);

    std::shared_ptr<OfflineListStore> m_list;
    std::shared_ptr<OfflineListStore> m_attention;
};

}  // namespace ostrel
