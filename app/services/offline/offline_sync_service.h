#pragma once

// The replay of the work recorded offline: first the pending offline sales of the signed-in
// account and its company, each as one store transaction that checks the stock and draws the
// invoice number, then the queued operations in the order they were queued. A sale of a
// product whose creation is still queued waits for it and is recorded after the queue in the
// same run. A sale the store refuses for good (no such product, not enough stock, a record
// that cannot be converted) is set aside among the sales that need attention and the replay
// goes on; a failure that may pass (the connection, contention) ends the sales phase. Runs are
// exclusive: a call while one runs returns at once. Replayed work writes no activity record
// and touches neither the page caches nor any screen.

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "services/database/database_service.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/offline_sale_service.h"

namespace ostrel {

class OfflineSyncService : public std::enable_shared_from_this<OfflineSyncService> {
public:
    // Over the default app, OfflineQueueService::instance() and OfflineSaleService::instance(),
    // made on first use.
    static OfflineSyncService& instance();
    // Makes instance() return `service` (a fresh default one on the next call when null).
    static void setInstanceForTesting(std::shared_ptr<OfflineSyncService> service);
    static void resetForTesting() { setInstanceForTesting(nullptr); }

    // `queue` and `sales` must outlive the service.
    OfflineSyncService(DatabaseService database, OfflineQueueService& queue,
                       OfflineSaleService& sales);

    // One replay run. Fails only when the seller's profile cannot be read for the pending
    // sales; a failing sale or operation only ends its phase, and what was not submitted stays
    // stored for the next run.
    [[nodiscard]] QCoro::Task<void> sync();

    bool isRunning() const { return m_running; }
    // Runs that got past the re-entrancy guard.
    int runsStarted() const { return m_runsStarted; }

    // The pending-sales phase; true when a sale was held back because the queue still holds
    // the creation of its product.
    [[nodiscard]] QCoro::Task<bool> _syncPendingSales();
    // Applies one queued operation: true when applied, false when it does not apply (it stays
    // queued); fails with the store's or the conversion's error.
    [[nodiscard]] QCoro::Task<bool> _processOperation(cloud::Map operation);

private:
    // The signed-in account's id, or "" when none.
    std::string signedInUid();

    DatabaseService m_database;
    OfflineQueueService& m_queue;
    OfflineSaleService& m_sales;
    bool m_running = false;
    int m_runsStarted = 0;
};

}  // namespace ostrel
