/*
 * Keeps offline sales in two lists in local preferences, one pending and one needing attention,
 * and moves entries between them by operationId. A sale enters on the pending list and leaves it
 * when it is removed or set aside. One set aside either goes back to pending or is discarded. The
 * coroutines hold no sale data between calls; they hand the work to the two OfflineListStore
 * objects.
 */
#include "services/offline/offline_sale_service.h"

#include "models/date_time.h"

namespace ostrel {

OfflineSaleService& OfflineSaleService::instance() {
    static OfflineSaleService service;
    return service;
}

// Both stores work on the same preferences under different keys. `preferences` is copied into
// each, since moving it into the first would leave the second with a null pointer.
OfflineSaleService::OfflineSaleService(std::shared_ptr<LocalPreferences> preferences)
    : m_list(std::make_shared<OfflineListStore>(kStorageKey, preferences)),
      m_attention(std::make_shared<OfflineListStore>(kAttentionKey, preferences)) {}

QCoro::Task<std::string> OfflineSaleService::addPendingSale(std::optional<std::string> companyId,
                                                            cloud::Map data,
                                                            std::optional<std::string> userId) {
    // This copy of the shared pointer lives in the coroutine frame, so the store stays alive if
    // the service is destroyed while the call is suspended.
    auto list = m_list;
    // The id's time is read first, then the creation time: two readings of the clock.
    auto build = [companyId = std::move(companyId), data = std::move(data),
                  userId = std::move(userId)](const std::string& operationId) {
        PendingOfflineSale sale;
        sale.operationId = operationId;
        sale.userId = userId;
        sale.companyId = companyId;
        sale.createdAt = DateTime::now().toIsoString();
        sale.data = data;
        return sale.toMap();
    };
    // The entry needs its own id inside it, so append gets a builder to call with the id, not a
    // finished map.
    auto appending = list->append(PendingOfflineSale::kIdPrefix, std::move(build));
    co_return co_await std::move(appending);
}

QCoro::Task<std::vector<cloud::Map>> OfflineSaleService::getPendingSales() {
    auto list = m_list;
    auto reading = list->entries();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> OfflineSaleService::removePendingSale(std::string operationId) {
    auto list = m_list;
    auto removing = list->remove(std::move(operationId));
    co_return co_await std::move(removing);
}

QCoro::Task<std::vector<cloud::Map>> OfflineSaleService::getSalesNeedingAttention() {
    auto list = m_attention;
    auto reading = list->entries();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> OfflineSaleService::setAsideForAttention(std::string operationId,
                                                           std::string reason) {
    auto from = m_list;
    auto to = m_attention;
    cloud::Map note{{"reason", std::move(reason)}, {"keptAt", DateTime::now().toIsoString()}};
    auto moving = from->moveTo(*to, std::move(operationId), std::move(note), {});
    co_return co_await std::move(moving);
}

QCoro::Task<bool> OfflineSaleService::returnToPending(std::string operationId) {
    auto from = m_attention;
    auto to = m_list;
    // These must stay the same keys that setAsideForAttention adds, or a returned sale would carry
    // an old reason back into the pending list.
    std::vector<std::string> drop{"reason", "keptAt"};
    auto moving = from->moveTo(*to, std::move(operationId), cloud::Map(), std::move(drop));
    co_return co_await std::move(moving);
}

QCoro::Task<bool> OfflineSaleService::discardSaleNeedingAttention(std::string operationId) {
    auto list = m_attention;
    auto removing = list->remove(std::move(operationId));
    co_return co_await std::move(removing);
}

QCoro::Task<void> OfflineSaleService::_saveSales(std::vector<cloud::Map> sales) {
    auto list = m_list;
    auto writing = list->replace(std::move(sales));
    co_await std::move(writing);
}

}  // namespace ostrel
