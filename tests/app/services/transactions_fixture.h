/*
 * Lets one test body cover credit sales and replayed offline sales, with the kind choosing the
 * service call. A test signs in the owner, stores a product, submits a sale and then checks the
 * stock and the documents the sale may have written. The owner must be signed in before any user
 * path is built, because those paths contain the stored uid. The macro at the end also checks the
 * type of the exception, so another exception with the same text does not pass.
 */
#pragma once

// Shared set-up of the store transaction tests: an owner of one company, a fixed clock, and
// builders for products and sales.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "service_fixture.h"

#include "models/business_transaction.h"
#include "models/date_time.h"
#include "models/product.h"
#include "models/record_errors.h"

namespace testsupport {

enum class SaleKind { Credit, Offline };

inline const char* saleKindName(SaleKind kind) {
    return kind == SaleKind::Credit ? "Credit" : "Offline";
}
// GoogleTest finds this function through the namespace of SaleKind, so it must stay beside the
// type for failures to show the name.
inline void PrintTo(SaleKind kind, std::ostream* os) {
    *os << saleKindName(kind);
}

class TransactionsFixture : public ServiceFixture {
protected:
    static constexpr const char* kCompany = "c1";
    static constexpr const char* kPhone = "08030000000";

    TransactionsFixture() : clock(saleClock()) {}

    static ostrel::DateTime saleClock() { return ostrel::DateTime::parse("2025-03-05T10:00:00"); }

    // Signs in an owner of kCompany.
    void signInOwner() {
        uid = signIn();
        // The owner has a blank branch, while the products and sales built below belong to b1.
        setProfile({{"companyId", kCompany}, {"role", "owner"}, {"branchId", ""}});
    }

    std::string companyPath(const std::string& rest) const {
        return std::string("companies/") + kCompany + "/" + rest;
    }
    // Before signInOwner has run, uid is empty and the path would be "users//" followed by the
    // rest.
    std::string userPath(const std::string& rest) const { return "users/" + uid + "/" + rest; }
    std::string productPath(const std::string& id = "p1") const {
        return companyPath("products/" + id);
    }
    std::string accountPath(const std::string& customerId = "cust1") const {
        return companyPath("creditAccounts/" + customerId);
    }

    // The selling price equals the default unit price of a sale, and both builders use branch b1,
    // so a default sale fits this product.
    static ostrel::Product product(const std::string& id, int64_t stock) {
        return ostrel::Product(ostrel::Product::Fields{
            .id = id,
            .name = "Rice",
            .description = "50 kg bag",
            .buyingPrice = 80.0,
            .sellingPrice = 100.0,
            .stockQuantity = stock,
            .lowStockLimit = 2,
            .createdAt = ostrel::DateTime::parse("2025-01-10T08:00:00"),
            .branchId = "b1",
        });
    }
    void putProduct(const std::string& id, int64_t stock) {
        put(productPath(id), product(id, stock).toMap());
    }
    int64_t stockOf(const std::string& id = "p1") {
        return read(productPath(id)).get("stockQuantity").asInteger();
    }

    // The total follows from the other arguments: a quantity of 3 at the default price gives
    // 300.0. The sale is dated 09:30:00.250, about half an hour before the fixed clock, so a test
    // can tell the time of the sale from the time of recording.
    static ostrel::BusinessTransaction sale(const std::string& id, int64_t quantity,
                                            double unitPrice = 100.0,
                                            const std::string& productId = "p1",
                                            const std::string& customerId = "cust1") {
        return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
            .id = id,
            .customerId = customerId,
            .customerName = "Ada Obi",
            .productId = productId,
            .productName = "Rice",
            .quantity = quantity,
            .unitPrice = unitPrice,
            .totalAmount = unitPrice * static_cast<double>(quantity),
            .date = ostrel::DateTime::parse("2025-03-05T09:30:00.250"),
            .branchId = "b1",
        });
    }

    // Records `s` as a credit sale (without due date) or as a replayed offline sale.
    QCoro::Task<std::string> submit(SaleKind kind, ostrel::BusinessTransaction s,
                                    std::optional<ostrel::DateTime> dueDate = std::nullopt) {
        // The sale is moved into the service call and its task is returned without waiting, so the
        // caller must await it. A due date matters for a credit sale and is ignored for an offline
        // one.
        if (kind == SaleKind::Credit)
            return service.saveCreditSale(kPhone, std::move(dueDate), std::move(s));
        return service.saveOfflineSale(kPhone, std::move(s));
    }

    // Every document a sale `saleId` of p1 to cust1 may write, with whether it exists.
    std::vector<std::pair<std::string, bool>> saleFootprint(const std::string& saleId) {
        // The product is not in this list because it exists before the sale; use stockOf to check
        // it. The invoice counter and the credit account are not tied to one sale, so an earlier
        // sale may already have created them. The result shows existence, not changed contents.
        std::vector<std::string> paths = {companyPath("settings/invoiceCounter"),
                                          userPath("transactions/" + saleId),
                                          companyPath("transactions/" + saleId),
                                          userPath("invoices/" + saleId),
                                          accountPath(),
                                          accountPath() + "/entries/" + saleId};
        std::vector<std::pair<std::string, bool>> out;
        for (auto& p : paths)
            out.emplace_back(p, exists(p));
        return out;
    }
    // Suits a test in which no earlier sale succeeded and no account was stored for cust1, since
    // either could leave documents that fail this check.
    void expectNothingWrittenFor(const std::string& saleId) {
        for (auto& [path, present] : saleFootprint(saleId))
            EXPECT_FALSE(present) << path;
    }

    // Held as a member so that the override lasts as long as the test.
    ostrel::ClockOverride clock;
    std::string uid;
};

}  // namespace testsupport

// Expects `task` to fail with a ServiceError carrying exactly `message`.
#define EXPECT_SERVICE_ERROR(task, expected_)                                          \
    do {                                                                               \
        try {                                                                          \
            testsupport::await(task);                                                  \
            ADD_FAILURE() << "expected failure \"" << (expected_) << "\" from " #task; \
        } catch (const ostrel::ServiceError& e__) {                                    \
            EXPECT_EQ(e__.message(), std::string(expected_));                          \
        } catch (const std::exception& e__) {                                          \
            ADD_FAILURE() << "not a ServiceError: " << e__.what();                     \
        }                                                                              \
    } while (0)
