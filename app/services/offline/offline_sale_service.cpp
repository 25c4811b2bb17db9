#include "services/offline/offline_sale_service.h"

#include "models/date_time.h"

namespace ostrel {

OfflineSaleService& OfflineSaleService::instance() {
    static OfflineSaleService service;
    return service;
}

OfflineSaleService::OfflineSaleService(std::shared_ptr<LocalPreferences> preferences)
    : m_list(std::make_shared<OfflineListStore>(kStorageKey, std::move(preferences))) {}

QCoro::Task<std::string> OfflineSaleService::addPendingSale(std::optional<std::string> companyId,
                                                            cloud::Map data,
                                                            std::optional<std::string> userId) {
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

QCoro::Task<void> OfflineSaleService::_saveSales(std::vector<cloud::Map> sales) {
    auto list = m_list;
    auto writing = list->replace(std::move(sales));
    co_await std::move(writing);
}

}  // namespace ostrel
