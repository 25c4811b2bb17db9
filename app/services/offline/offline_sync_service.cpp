#include "services/offline/offline_sync_service.h"
#include "services/diagnostics.h"

#include <QDebug>
#include <QString>

#include <exception>

#include "models/customer.h"
#include "models/field_rules.h"
#include "models/product.h"
#include "services/offline/offline_operation.h"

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
    return &value.asString();
}

std::string describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Clears the running flag on every way out of a run.
struct RunningFlag {
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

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
    RunningFlag running(self->m_running);
    ++self->m_runsStarted;
    log(kRule.toStdString());
    log("OFFLINE SYNC START");

    std::exception_ptr failure;
    try {
        auto sales = self->_syncPendingSales();
        co_await std::move(sales);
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
                auto removing = self->m_queue.removeOperation(operationId);
                co_await std::move(removing);
                ++applied;
                log("OFFLINE OPERATION APPLIED: " + operationId + " " + type);
            } else {
                log("OFFLINE OPERATION PASSED OVER: " + operationId + " " + type);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // This operation and every later one stay queued for the next run.
            log("OFFLINE OPERATION FAILED: " + operationId + " " + type + ": " +
                describeError(error));
            break;
        }
    }
    log("OFFLINE SYNC DONE: " + std::to_string(applied) + " operations applied");
    log(kRule.toStdString());
}

QCoro::Task<void> OfflineSyncService::_syncPendingSales() {
    auto* self = this;
    const std::string uid = self->signedInUid();
    if (uid.empty()) {
        log("PENDING OFFLINE SALES: no account is signed in");
        co_return;
    }
    // A failure here fails the whole run.
    auto profileRef = self->m_database.db().collection("users").doc(uid);
    auto getting = profileRef.get();
    const auto profile = co_await std::move(getting);
    const std::string companyId =
        profile.exists() ? DatabaseService::companyIdOf(profile.data()) : "";
    if (companyId.empty()) {
        log("PENDING OFFLINE SALES: the profile has no company");
        co_return;
    }

    auto reading = self->m_sales.getPendingSales();
    const auto sales = co_await std::move(reading);
    log("PENDING OFFLINE SALES: " + std::to_string(sales.size()));
    for (const auto& sale : sales) {
        const std::string* id = nonEmptyText(sale.get("operationId"));
        if (!id)
            continue;
        const std::string operationId = *id;
        // Another account's or another company's sale waits for that account.
        const std::string* seller = nonEmptyText(sale.get("userId"));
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

        std::exception_ptr error;
        try {
            const auto transaction =
                BusinessTransaction::fromMap(data.asMap().get("transaction").asMap());
            std::string phone = fields::textForm(data.asMap().get("customerPhone"));
            auto recording = self->m_database.saveOfflineSale(std::move(phone), transaction);
            const std::string invoiceNumber = co_await std::move(recording);
            auto removing = self->m_sales.removePendingSale(operationId);
            co_await std::move(removing);
            log("OFFLINE SALE RECORDED: " + operationId + " " + invoiceNumber);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // This sale and every later one stay pending; the queue is still replayed.
            log("OFFLINE SALE FAILED: " + operationId + ": " + describeError(error));
            co_return;
        }
    }
}

QCoro::Task<bool> OfflineSyncService::_processOperation(cloud::Map operation) {
    auto* self = this;
    const std::string* typeName = nonEmptyText(operation.get("type"));
    const auto type = typeName ? OfflineOperation::typeFromName(*typeName) : std::nullopt;
    if (!type)
        co_return false;
    const std::string uid = self->signedInUid();
    if (uid.empty())
        co_return false;
    if (trimmed(fields::textForm(operation.get("userId"))) != uid)
        co_return false;
    const cloud::Value& dataValue = operation.get("data");
    if (!dataValue.isMap())
        co_return false;
    const cloud::Map data = dataValue.asMap();

    switch (*type) {
        case OfflineOperationType::CustomerCreate: {
            auto saving = self->m_database.saveCustomer(Customer::fromMap(data));
            co_await std::move(saving);
            co_return true;
        }
        case OfflineOperationType::ProductCreate: {
            auto saving = self->m_database.saveProduct(Product::fromMap(data));
            co_await std::move(saving);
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
            if (profileCompany != companyId)
                co_return false;
            auto deleting = self->m_database.deleteProduct(productId);
            co_await std::move(deleting);
            co_return true;
        }
    }
    co_return false;
}

}  // namespace ostrel
