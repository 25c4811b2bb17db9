/*
 * Replays stored offline work in up to three steps: the pending sales, the queued operations, then
 * the sales once more if the first pass held some back for a product still to be created. sync()
 * drives the steps under the running flag, _syncPendingSales() decides what becomes of the sales,
 * and _processOperation() applies one queue entry and tells whether it may be removed. An entry
 * leaves its list only after its store call succeeded or, for a sale, was refused for good. The
 * signed-in account is read again in each step, as it may change while a run is suspended.
 */
#include "services/offline/offline_sync_service.h"
#include "services/diagnostics.h"

#include <QDebug>
#include <QString>

#include <cloud/exception.h>

#include <exception>
#include <set>

#include "models/customer.h"
#include "models/field_rules.h"
#include "models/product.h"
#include "services/offline/offline_operation.h"
#include "services/service_error.h"

namespace ostrel {
namespace {

const QString kRule(38, u'=');

std::string trimmed(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}

// A value that must be a non-empty text to count.
const std::string* nonEmptyText(const cloud::Value& value) {
    if (!value.isString() || value.asString().empty())
        return nullptr;
    // The result points into `value`, so the map it was read from must outlive it.
    return &value.asString();
}

// Rethrows the error to get its type back. `error` must not be null, since rethrowing a null
// pointer is undefined; callers test it first.
std::string describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Whether a failure to record a sale can pass by itself: the connection, contention, the
// account's sign-in or profile. Anything else is the store's verdict on the sale itself (its
// product is gone, not enough stock, an id that cannot be a path, a record that cannot be
// converted), which no replay changes.
bool curable(std::exception_ptr error) {
    // The two kinds of error default in opposite ways. A cloud code outside `verdicts`, such as
    // "unavailable", counts as passing and the sale stays pending. A ServiceError outside
    // `passing`, or any other exception such as a failed conversion, counts as final and the sale
    // is set aside. A new passing ServiceError must therefore be added to the set, matched by its
    // exact message.
    try {
        std::rethrow_exception(error);
    } catch (const cloud::Exception& e) {
        static const std::set<std::string> verdicts = {
            cloud::codes::kInvalidArgument, cloud::codes::kNotFound,
            cloud::codes::kAlreadyExists,   "failed-precondition",
            "permission-denied",            "out-of-range"};
        return verdicts.count(e.code()) == 0;
    } catch (const ServiceError& e) {
        static const std::set<std::string> passing = {
            messages::kNotLoggedIn, messages::kProfileNotFound, messages::kProfileCouldNotBeFound,
            messages::kCompanyMissing};
        return passing.count(e.message()) > 0;
    } catch (...) {
        return false;
    }
}

// The ids of the products that queued creations of this account will create.
std::set<std::string> productsAwaitingCreation(const std::vector<cloud::Map>& operations,
                                               const std::string& uid) {
    std::set<std::string> ids;
    for (const auto& operation : operations) {
        if (fields::textForm(operation.get("type")) != OfflineOperation::kProductCreate)
            continue;
        // Another account's creation is not applied in this account's run, so waiting for it would
        // hold the sale back with nothing to release it.
        if (trimmed(fields::textForm(operation.get("userId"))) != uid)
            continue;
        const cloud::Value& data = operation.get("data");
        // The id goes through textForm here, as a sale's productId does before the lookup, so both
        // are compared in the same form.
        if (data.isMap())
            ids.insert(fields::textForm(data.asMap().get("id")));
    }
    return ids;
}

// Clears the running flag on every way out of a run.
struct RunningFlag {
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    // Not copyable, because the destructor of a copy would clear the flag while the run is still
    // going.
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

// Returns the pointer by reference so that instance() can fill it and setInstanceForTesting() can
// replace it or empty it.
std::shared_ptr<OfflineSyncService>& slot() {
    static std::shared_ptr<OfflineSyncService> service;
    return service;
}

}  // namespace

OfflineSyncService& OfflineSyncService::instance() {
    auto& service = slot();
    if (!service) {
        service = std::make_shared<OfflineSyncService>(
            DatabaseService(), OfflineQueueService::instance(), OfflineSaleService::instance());
    }
    return *service;
}

void OfflineSyncService::setInstanceForTesting(std::shared_ptr<OfflineSyncService> service) {
    // The old service is released here and lives on only through other owners, such as a run in
    // progress. A reference taken earlier from instance() does not keep it alive.
    slot() = std::move(service);
}

OfflineSyncService::OfflineSyncService(DatabaseService database, OfflineQueueService& queue,
                                       OfflineSaleService& sales)
    : m_database(std::move(database)), m_queue(queue), m_sales(sales) {}

std::string OfflineSyncService::signedInUid() {
    auto user = m_database.auth().currentUser();
    return user ? user->uid() : std::string();
}

QCoro::Task<void> OfflineSyncService::sync() {
    // A run outlives a reset of the shared instance.
    auto keepAlive = weak_from_this().lock();
    auto* self = this;
    if (self->m_running) {
        log("OFFLINE SYNC ALREADY RUNNING: this call does nothing");
        co_return;
    }
    // Set only after the check above: a refused call that made its own RunningFlag would clear the
    // flag of the run in progress on its way out. Nothing suspends between the check and this
    // line, so another call on the same thread cannot slip in.
    RunningFlag running(self->m_running);
    ++self->m_runsStarted;
    log(kRule.toStdString());
    log("OFFLINE SYNC START");

    std::exception_ptr failure;
    bool heldBack = false;
    try {
        auto sales = self->_syncPendingSales();
        heldBack = co_await std::move(sales);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log("OFFLINE SYNC FAILED: " + describeError(failure));
        log(kRule.toStdString());
        std::rethrow_exception(failure);
    }

    // A copy: operations queued during the run wait for the next one.
    auto reading = self->m_queue.getPendingOperations();
    // Read after the sales phase, which does not change the queue. A failure of this read leaves
    // sync() as an exception.
    const auto operations = co_await std::move(reading);
    if (self->signedInUid().empty()) {
        log("OFFLINE OPERATIONS: no account is signed in, " + std::to_string(operations.size()) +
            " stay queued");
        log(kRule.toStdString());
        co_return;
    }
    log("OFFLINE OPERATIONS: " + std::to_string(operations.size()));
    int applied = 0;
    for (const auto& operation : operations) {
        const std::string* id = nonEmptyText(operation.get("operationId"));
        if (!id) {
            log("OFFLINE OPERATION PASSED OVER: no operation id");
            continue;
        }
        const std::string operationId = *id;
        const std::string type = fields::textForm(operation.get("type"));
        std::exception_ptr error;
        try {
            auto processing = self->_processOperation(operation);
            const bool done = co_await std::move(processing);
            if (done) {
                // Removed only after it was applied. If the removal fails, the run stops and the
                // entry is replayed next time; a creation then finds its record stored and counts
                // as applied.
                auto removing = self->m_queue.removeOperation(operationId);
                co_await std::move(removing);
                ++applied;
                log("OFFLINE OPERATION APPLIED: " + operationId + " " + type);
            } else {
                // An entry passed over stays queued but does not stop the loop, so another
                // account's operations cannot block this account's.
                log("OFFLINE OPERATION PASSED OVER: " + operationId + " " + type);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // This operation and every later one stay queued for the next run.
            log("OFFLINE OPERATION FAILED: " + operationId + " " + type + ": " +
                describeError(error));
            // Order matters here. If creating a product failed and a later deletion of it still
            // ran, the next run would create the product again after its deletion.
            break;
        }
    }
    // Sales of products created offline wait for those creations; where they were applied
    // now, the sales are recorded in this same run.
    if (heldBack) {
        std::exception_ptr later;
        try {
            auto sales = self->_syncPendingSales();
            co_await std::move(sales);
        } catch (...) {
            later = std::current_exception();
        }
        // Only logged, unlike a failure of the first pass, so the operations already applied are
        // still reported below.
        if (later)
            log("OFFLINE SALES AFTER THE QUEUE FAILED: " + describeError(later));
    }
    log("OFFLINE SYNC DONE: " + std::to_string(applied) + " operations applied");
    log(kRule.toStdString());
}

QCoro::Task<bool> OfflineSyncService::_syncPendingSales() {
    auto* self = this;
    const std::string uid = self->signedInUid();
    if (uid.empty()) {
        log("PENDING OFFLINE SALES: no account is signed in");
        co_return false;
    }
    // A failure here fails the whole run.
    auto profileRef = self->m_database.db().collection("users").doc(uid);
    auto getting = profileRef.get();
    const auto profile = co_await std::move(getting);
    const std::string companyId =
        profile.exists() ? DatabaseService::companyIdOf(profile.data()) : "";
    if (companyId.empty()) {
        log("PENDING OFFLINE SALES: the profile has no company");
        co_return false;
    }

    // An error from this read, or from the queue read below, is not caught here; in the first pass
    // it ends the run before the queue is replayed.
    auto reading = self->m_sales.getPendingSales();
    const auto sales = co_await std::move(reading);
    log("PENDING OFFLINE SALES: " + std::to_string(sales.size()));
    std::set<std::string> awaited;
    // The queue matters only for sales that may have to wait, so with no pending sales it is not
    // read.
    if (!sales.empty()) {
        auto queueReading = self->m_queue.getPendingOperations();
        const auto operations = co_await std::move(queueReading);
        awaited = productsAwaitingCreation(operations, uid);
    }
    bool heldBack = false;
    for (const auto& sale : sales) {
        const std::string* id = nonEmptyText(sale.get("operationId"));
        if (!id)
            continue;
        const std::string operationId = *id;
        // Another account's or another company's sale waits for that account.
        const std::string* seller = nonEmptyText(sale.get("userId"));
        // A sale without a seller is let through and judged by its company alone, whereas one
        // without a company is skipped below. For example, a sale with no userId and the company
        // of the signed-in profile is recorded by this account.
        if (seller && *seller != uid)
            continue;
        const std::string* company = nonEmptyText(sale.get("companyId"));
        if (!company || *company != companyId)
            continue;
        const cloud::Value& data = sale.get("data");
        if (!data.isMap() || !data.asMap().get("transaction").isMap()) {
            log("OFFLINE SALE PASSED OVER: " + operationId + ": no sale in its data");
            continue;
        }
        const cloud::Map& saleMap = data.asMap().get("transaction").asMap();
        if (awaited.count(fields::textForm(saleMap.get("productId")))) {
            log("OFFLINE SALE WAITS FOR ITS PRODUCT: " + operationId);
            heldBack = true;
            // Only this sale waits; later sales of other products go on.
            continue;
        }

        std::exception_ptr error;
        std::string invoiceNumber;
        try {
            // Converted inside the try, so a record that cannot be converted is set aside like one
            // the store refuses and does not end the phase.
            const auto transaction = BusinessTransaction::fromMap(saleMap);
            std::string phone = fields::textForm(data.asMap().get("customerPhone"));
            auto recording = self->m_database.saveOfflineSale(std::move(phone), transaction);
            invoiceNumber = co_await std::move(recording);
        } catch (...) {
            error = std::current_exception();
        }
        // Handled after the catch block because co_await is not allowed inside one.
        if (error && !curable(error)) {
            // Refused for good: set aside with its reason so the later sales go on.
            const std::string reason = describeError(error);
            std::exception_ptr asideError;
            try {
                auto settingAside = self->m_sales.setAsideForAttention(operationId, reason);
                co_await std::move(settingAside);
            } catch (...) {
                asideError = std::current_exception();
            }
            if (!asideError) {
                log("OFFLINE SALE NEEDS ATTENTION: " + operationId + ": " + reason);
                continue;
            }
            // `error` is still set, so control falls through to the check below and ends the phase
            // with the sale still pending.
            log("OFFLINE SALE NOT SET ASIDE: " + operationId + ": " + describeError(asideError));
        } else if (!error) {
            try {
                // The sale stays pending until the store has returned its invoice number. An error
                // from the removal itself ends the phase too.
                auto removing = self->m_sales.removePendingSale(operationId);
                co_await std::move(removing);
                log("OFFLINE SALE RECORDED: " + operationId + " " + invoiceNumber);
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error) {
            // This sale and every later one stay pending; the queue is still replayed.
            log("OFFLINE SALE FAILED: " + operationId + ": " + describeError(error));
            // Reports what was held back so far instead of throwing. If sale A waits for its
            // product and sale B then loses the connection, the result is true and both are tried
            // again after the queue. If B comes first, the result is false and there is no second
            // pass in this run.
            co_return bool(heldBack);
        }
    }
    co_return bool(heldBack);
}

// Takes the map by value so that the coroutine frame owns it and the pointers and references into
// it stay valid while the call is suspended.
QCoro::Task<bool> OfflineSyncService::_processOperation(cloud::Map operation) {
    auto* self = this;
    const std::string* typeName = nonEmptyText(operation.get("type"));
    const auto type = typeName ? OfflineOperation::typeFromName(*typeName) : std::nullopt;
    if (!type)
        co_return false;
    const std::string uid = self->signedInUid();
    if (uid.empty())
        co_return false;
    // An entry with an empty userId never matches, since an empty uid has already returned. This
    // is stricter than for sales, where a missing seller is accepted.
    if (trimmed(fields::textForm(operation.get("userId"))) != uid)
        co_return false;
    const cloud::Value& dataValue = operation.get("data");
    if (!dataValue.isMap())
        co_return false;
    const cloud::Map data = dataValue.asMap();

    switch (*type) {
        // A record already stored stays as it is (a save that reached the store before it
        // timed out): the operation counts as applied.
        case OfflineOperationType::CustomerCreate: {
            // The answer only decides what is logged; created now or stored before, the entry is
            // done and may leave the queue.
            auto creating = self->m_database.createCustomerIfAbsent(Customer::fromMap(data));
            if (!co_await std::move(creating))
                log("OFFLINE OPERATION FOUND ITS CUSTOMER STORED ALREADY");
            co_return true;
        }
        case OfflineOperationType::ProductCreate: {
            auto creating = self->m_database.createProductIfAbsent(Product::fromMap(data));
            if (!co_await std::move(creating))
                log("OFFLINE OPERATION FOUND ITS PRODUCT STORED ALREADY");
            co_return true;
        }
        case OfflineOperationType::ProductDelete: {
            const std::string productId = trimmed(fields::textForm(data.get("productId")));
            const std::string companyId = trimmed(fields::textForm(operation.get("companyId")));
            if (productId.empty() || companyId.empty())
                co_return false;
            auto profileRef = self->m_database.db().collection("users").doc(uid);
            auto getting = profileRef.get();
            const auto profile = co_await std::move(getting);
            const std::string profileCompany =
                profile.exists() ? DatabaseService::companyIdOf(profile.data()) : "";
            // deleteProduct gets only the product id, so the company that queued the deletion is
            // compared here with the profile's present one. After a change of company the entry
            // stays queued.
            if (profileCompany != companyId)
                co_return false;
            auto deleting = self->m_database.deleteProduct(productId);
            co_await std::move(deleting);
            co_return true;
        }
    }
    // Reached only by a type without a case above; the entry then stays queued.
    co_return false;
}

}  // namespace ostrel
