/*
 * Drives a real TransactionsScreen through its own methods, then lets a test compare what reached
 * the backend, the preferences file and the message list. A test calls owner() first, because
 * `uid` names the account whose cached sales and page snapshots are used; it then seeds records,
 * opens a screen, fills the form and saves. The constructor replaces process-wide instances
 * (default app, preferences, connectivity monitor) and the destructor resets them, so a screen
 * must be gone before its fixture. The helpers await asynchronous calls themselves, which keeps
 * test bodies in straight order.
 */
#pragma once

// A sales screen over a fresh embedded backend (installed as the default app, which the screen
// uses), with its own preferences file for the pending sales and the page caches, a scripted
// connectivity monitor, and the transient messages it shows recorded.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <cloud/app.h>
#include <cloud/exception.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "message_recorder.h"
#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/product.h"
#include "sales/transactions_screen.h"
#include "service_fixture.h"
#include "services/connectivity_service.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "support/await.h"
#include "ui/transient_messages.h"

namespace salestest {

// companyPath() builds on this id even when owner() was given another one, so seeded records land
// under "companies/c1/" in either case.
inline constexpr const char* kCompany = "c1";

// The buying price is half the selling price, so the default 250 gives 125.
inline ostrel::Product product(const std::string& id, int64_t stock, double price = 250.0,
                               const std::string& branch = "b1") {
    return ostrel::Product(ostrel::Product::Fields{
        .id = id,
        .name = "Product " + id,
        .buyingPrice = price / 2,
        .sellingPrice = price,
        .stockQuantity = stock,
        .lowStockLimit = 1,
        .branchId = branch,
    });
}

// The creation time is fixed, so the record does not depend on the day the test runs.
inline ostrel::Customer customer(const std::string& id, const std::string& branch = "b1") {
    return ostrel::Customer(ostrel::Customer::Fields{
        .id = id,
        .name = "Customer " + id,
        .phone = "080" + id,
        .createdAt = ostrel::DateTime::parse("2026-03-05T10:00:00.000"),
        .branchId = branch,
    });
}

class SalesFixture : public testsupport::ServiceFixture {
protected:
    SalesFixture() {
        // The base fixture has already built `backend` here; the app must be installed before
        // open() creates a screen, which uses the default app.
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
        prefs::Preferences::setInstanceForTesting(store);
        monitor = std::make_shared<connectivity::ScriptedMonitor>();
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
    }
    // This body runs before the members are destroyed, so the shared instances are reset while the
    // store and the monitor still exist.
    ~SalesFixture() override {
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }

    // Signs in an owner of the company (or of none) and writes the profile.
    std::string owner(const std::string& companyId = kCompany,
                      const std::string& email = "owner@example.com") {
        uid = signIn(email);
        cloud::Map profile{{"role", "owner"}, {"name", "Ada"}};
        // An empty id leaves the field out of the profile altogether instead of storing an empty
        // text.
        if (!companyId.empty())
            profile.set("companyId", companyId);
        setProfile(std::move(profile));
        return uid;
    }
    std::string companyPath(const std::string& rest) const {
        return std::string("companies/") + kCompany + "/" + rest;
    }
    void seed(const ostrel::Product& p) { put(companyPath("products/" + p.id()), p.toMap()); }
    void seed(const ostrel::Customer& c) { put(companyPath("customers/" + c.id()), c.toMap()); }
    // Reads the backend, not a screen's list, so a test can tell the stored stock from the stock
    // shown: after a refused sale both may differ.
    int64_t storedStock(const std::string& productId) {
        return read(companyPath("products/" + productId)).get("stockQuantity").asInteger();
    }

    // Only the connectivity service learns of this; the backend still answers until a test also
    // calls hooks().setOffline(true). A failed ASSERT leaves this helper but not the test that
    // called it.
    void goOffline() {
        monitor->setKinds({connectivity::Kind::none});
        testsupport::await(ostrel::ConnectivityService::instance().initialize());
        ASSERT_FALSE(ostrel::ConnectivityService::instance().isOnline());
    }
    void goOnline() {
        monitor->setKinds({connectivity::Kind::wifi});
        testsupport::await(ostrel::ConnectivityService::instance().initialize());
        ASSERT_TRUE(ostrel::ConnectivityService::instance().isOnline());
    }

    // A screen whose first load has finished.
    static std::unique_ptr<ostrel::TransactionsScreen> open() {
        auto screen = std::make_unique<ostrel::TransactionsScreen>();
        // EXPECT is used because ASSERT needs a function returning void; after a timeout the
        // screen is still returned and the test goes on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->isLoading(); }))
            << "the screen's load did not finish";
        return screen;
    }
    // Selects the customer and product by id and types the quantity.
    static void fill(ostrel::TransactionsScreen& screen, const std::string& customerId,
                     const std::string& productId, const QString& quantity,
                     const QString& paymentType = "Cash") {
        // An id that matches no customer leaves the screen's selection as it was, without an
        // error.
        for (size_t i = 0; i < screen.customers().size(); ++i) {
            if (screen.customers()[i].id() == customerId)
                screen.selectCustomer(static_cast<int>(i));
        }
        // selectProduct() takes a position among the products in stock, so sold-out ones must not
        // be counted. With p1 at stock 0 and p2 at stock 4, p2 has index 0, although it is second
        // in products(). A sold-out product is therefore never selected here.
        int index = 0;
        for (const auto& p : screen.products()) {
            if (p.stockQuantity() <= 0)
                continue;
            if (p.id() == productId)
                screen.selectProduct(index);
            ++index;
        }
        // The quantity goes in as raw text, so a test can also pass something that is no number.
        screen.setQuantityText(quantity);
        screen.setPaymentType(paymentType);
    }
    static void save(ostrel::TransactionsScreen& screen) {
        testsupport::await(screen._saveTransaction());
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        // The recorder dismisses each message through a queued call, so one waiting behind another
        // reaches `shown` only when events run. The list is not cleared: a second call returns the
        // earlier messages too.
        testsupport::drainEvents();
        return shown;
    }
    std::vector<cloud::Map> pendingSales() {
        return testsupport::await(ostrel::OfflineSaleService::instance().getPendingSales());
    }
    std::vector<ostrel::BusinessTransaction> cachedSales() {
        auto read = testsupport::await(
            ostrel::TransactionOfflineCacheService::instance().loadTransactions(uid));
        // A missing cache and an empty one both come back as an empty list.
        return read ? *read : std::vector<ostrel::BusinessTransaction>{};
    }
    // Writes the customer and product page snapshots as the customers and products screens do.
    void cachePages(const std::vector<ostrel::Customer>& customers,
                    const std::vector<ostrel::Product>& products,
                    const std::string& companyId = kCompany) {
        // Both snapshots carry the same scope, taken from `uid`, so owner() must have run before.
        // A blank company id stands for a snapshot that knows no company.
        ostrel::PageScope scope;
        scope.userId = uid;
        scope.companyId = companyId;
        scope.role = "owner";
        testsupport::await(ostrel::CustomerOfflineCacheService::instance().save(
            ostrel::CustomerPage{scope, customers}));
        testsupport::await(ostrel::ProductOfflineCacheService::instance().save(
            ostrel::ProductPage{scope, products}));
    }

    // Declared before `store`, so the folder is removed only after the fixture has let go of the
    // preferences that use it.
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor;
    std::string uid;
    // `recorder` holds a reference to this list and is destroyed first, which ends its connection
    // while the list still exists.
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace salestest
