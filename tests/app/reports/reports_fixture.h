/*
 * Lets a reports test sign in, fill a company with a few short calls and then run a real screen
 * over that data. The builders make typed records, the put helpers store them as maps under the
 * company's path, and the screen reads them back through a DatabaseService that shares the
 * fixture's db and auth. Messages travel the other way, through the recorder into a list that the
 * test inspects. Sign-in and seeding come before the load whose figures are checked, because a
 * screen shows what its last successful load read.
 */
#pragma once

// A reports screen over a fresh embedded backend (installed as the default app, for the view),
// with builders for the records it reports on and the transient messages it shows recorded.

#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "message_recorder.h"
#include "models/business_expense.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/product.h"
#include "reports/reports_screen.h"
#include "service_fixture.h"
#include "support/await.h"
#include "ui/transient_messages.h"

// GoogleTest finds PrintTo through the argument's namespace, so this overload has to stay in the
// global one, where QString lives, and not move into reportstest. Failed comparisons then print
// readable text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Prints a list on one line, for instance [first | second], instead of GoogleTest's generic
// container output.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace reportstest {

inline constexpr const char* kCompany = "c1";

// The unit price is derived from the total: an amount of 100 with quantity 2 gives 50. The
// quantity must therefore not be 0. The default date is the same day as that of expense(), so
// default records fall into one daily report.
inline ostrel::BusinessTransaction sale(const std::string& id, double amount,
                                        const std::string& branch = "b1",
                                        const std::string& date = "2025-03-04T10:00:00",
                                        int64_t quantity = 1) {
    return ostrel::BusinessTransaction(ostrel::BusinessTransaction::Fields{
        .id = id,
        .customerId = "cust1",
        .customerName = "Ada Obi",
        .productId = "p1",
        .productName = "Rice " + id,
        .quantity = quantity,
        .unitPrice = amount / static_cast<double>(quantity),
        .totalAmount = amount,
        .date = ostrel::DateTime::parse(date),
        .branchId = branch,
    });
}

inline ostrel::BusinessExpense expense(const std::string& id, double amount,
                                       const std::string& branch = "b1",
                                       const std::string& date = "2025-03-04T12:00:00",
                                       const std::string& title = "Diesel") {
    return ostrel::BusinessExpense(ostrel::BusinessExpense::Fields{
        .id = id,
        .title = title,
        .category = "Utilities",
        .amount = amount,
        .notes = "",
        .date = ostrel::DateTime::parse(date),
        .branchId = branch,
    });
}

// This map carries the id as a field, whereas putBranch stores the name alone and has the id only
// in the path.
inline cloud::Map branch(const std::string& id, const std::string& name) {
    return cloud::Map{{"id", id}, {"name", name}};
}

class ReportsFixture : public testsupport::ServiceFixture {
protected:
    // The base fixture is constructed before this body runs, so its backend is already there to
    // supply the services.
    ReportsFixture() { cloud::App::initializeDefault(cloud::AppOptions{}, backend->services()); }
    // Runs before the base fixture is destroyed, so the default app is dropped while the backend
    // it was given still exists.
    ~ReportsFixture() override { cloud::App::resetDefault(); }

    // Signs in a member of kCompany; an empty branch writes none.
    void member(const std::string& role, const std::string& branchId = "") {
        signIn(role + "@example.com");
        cloud::Map profile{{"companyId", kCompany}, {"role", role}};
        if (!branchId.empty())
            profile.set("branchId", branchId);
        setProfile(std::move(profile));
    }
    // The rest may name a document, as in "companies/c1/expenses/e1" for put, or a collection, as
    // in "companies/c1/expenses" for the hooks that fail or hold a query.
    std::string companyPath(const std::string& rest) const {
        return std::string("companies/") + kCompany + "/" + rest;
    }
    void putSale(const ostrel::BusinessTransaction& s) {
        put(companyPath("transactions/" + s.id()), s.toMap());
    }
    void putExpense(const ostrel::BusinessExpense& e) {
        put(companyPath("expenses/" + e.id()), e.toMap());
    }
    void putBranch(const std::string& id, const std::string& name) {
        put(companyPath("branches/" + id), cloud::Map{{"name", name}});
    }
    void putCustomer(const std::string& id, const std::string& branchId, bool deleted = false) {
        auto map = ostrel::Customer(ostrel::Customer::Fields{
                                        .id = id,
                                        .name = "Customer " + id,
                                        .createdAt = ostrel::DateTime::parse("2025-01-02T08:00:00"),
                                        .branchId = branchId,
                                    })
                       .toMap();
        // The flag is written into the map after conversion, and only for a deleted customer.
        if (deleted)
            map.set("isDeleted", true);
        put(companyPath("customers/" + id), std::move(map));
    }
    void putProduct(const std::string& id, const std::string& branchId) {
        put(companyPath("products/" + id),
            ostrel::Product(ostrel::Product::Fields{
                                .id = id,
                                .name = "Product " + id,
                                .sellingPrice = 100.0,
                                .stockQuantity = 5,
                                .createdAt = ostrel::DateTime::parse("2025-01-02T08:00:00"),
                                .branchId = branchId,
                            })
                .toMap());
    }

    // A screen over the fixture's store, not loaded yet.
    std::unique_ptr<ostrel::ReportsScreen> screen() {
        // The test starts the load itself and so holds the future it has to await.
        return std::make_unique<ostrel::ReportsScreen>(
            std::make_shared<ostrel::DatabaseService>(db, auth), false);
    }
    // A screen whose first load has finished.
    std::unique_ptr<ostrel::ReportsScreen> open() {
        // A failed load returns a screen as well, so tests of failures look at loadFailed() and
        // the messages afterwards.
        auto s = screen();
        testsupport::await(s->_loadReports());
        return s;
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    QStringList shown;

    // Members are destroyed in reverse order, so the recorder goes before the list it was given.
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace reportstest
