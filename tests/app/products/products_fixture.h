/*
 * Sets up what a products test runs in: the constructor puts the test's own preferences,
 * connectivity monitor and default app in place of the process-wide ones, and the destructor takes
 * them out again. A test usually signs in with member(), writes products straight to the store
 * with seed(), creates a screen with open() and acts on it. It then calls settle() before
 * comparing the store, the offline queue, the page cache or the messages in `shown`, because the
 * screen's actions finish asynchronously. Connectivity is switched with setOnline(), which is
 * separate from failures injected into the backend itself.
 */
#pragma once
// A products screen over a fresh embedded backend installed as the default app, a preferences
// file of the test's own (the offline queue and the page cache), a scripted connectivity
// monitor, and the transient messages it shows, recorded in order.

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include <cloud/app.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "message_recorder.h"
#include "models/account_documents.h"
#include "offline_fixture.h"
#include "products/products_screen.h"
#include "service_fixture.h"
#include "services/connectivity_service.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "support/await.h"
#include "ui/transient_messages.h"

namespace productstest {

// Several tests write "c1" out in their paths and expected values, so a change here has to be made
// there too.
inline constexpr const char* kCompany = "c1";

class ProductsFixture : public testsupport::ServiceFixture {
protected:
    ProductsFixture() {
        // The members are already constructed when this body runs, so the store and the monitor
        // exist. A screen may be created only after these three calls.
        prefs::Preferences::setInstanceForTesting(preferences.store);
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    }
    ~ProductsFixture() override {
        // Events still pending are handled while the app, the monitor and the preferences are in
        // place; after the resets that work would meet other instances.
        testsupport::drainEvents();
        cloud::App::resetDefault();
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
    }

    void setOnline(bool online) {
        monitor->setKinds(online ? connectivity::Kinds{connectivity::Kind::wifi}
                                 : connectivity::Kinds{connectivity::Kind::none});
        // Awaited so that the service has finished initializing with the new kinds before the test
        // goes on.
        testsupport::await(ostrel::ConnectivityService::instance().initialize());
    }

    // Signs in and writes the profile of a member of kCompany.
    std::string member(const std::string& role, const std::string& branchId = {},
                       const std::string& branchName = {}) {
        const std::string uid = signIn();
        cloud::Map profile{{"companyId", std::string(kCompany)}, {"role", role}};
        // An empty argument leaves the field out of the profile instead of storing an empty
        // string.
        if (!branchId.empty())
            profile.set("branchId", branchId);
        if (!branchName.empty())
            profile.set("branchName", branchName);
        setProfile(std::move(profile));
        return uid;
    }

    // The limit is fixed at 5, so a stock of 5 shows as low and 6 does not. The buying price is
    // half the selling price, and an empty name becomes, for id "p1", "Product p1".
    static ostrel::Product product(const std::string& id, int64_t stock,
                                   const std::string& branchId = "b1", double price = 10.0,
                                   const std::string& name = {}) {
        return ostrel::Product(ostrel::Product::Fields{
            .id = id,
            .name = name.empty() ? "Product " + id : name,
            .description = "",
            .buyingPrice = price / 2,
            .sellingPrice = price,
            .stockQuantity = stock,
            .lowStockLimit = 5,
            .createdAt = ostrel::DateTime::parse("2025-03-05T10:00:00.000"),
            .branchId = branchId,
        });
    }
    std::string productPath(const std::string& id) const {
        return std::string("companies/") + kCompany + "/products/" + id;
    }
    // Goes to the store without passing through a screen, which also lets a test play another
    // till.
    void seed(const ostrel::Product& p) { put(productPath(p.id()), p.toMap()); }
    ostrel::Product stored(const std::string& id) {
        return ostrel::Product::fromMap(read(productPath(id)));
    }

    // A screen created as the dashboard creates it; returns once its load has finished.
    std::unique_ptr<ostrel::ProductsScreen> open() {
        auto screen = std::make_unique<ostrel::ProductsScreen>();
        // This needs loading() to be true as soon as the constructor returns, or the wait would
        // end before the load. A timeout fails the test but still hands back the screen.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->loading(); }))
            << "the products load did not finish";
        return screen;
    }
    // Waits until the actions started from the dialogs have finished.
    static void settle(const ostrel::ProductsScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningActions() == 0; }))
            << "a products action did not finish";
        // The message after an add is delayed, so the drain lasts 100 ms longer than that delay.
        // Without it, a test that expects no message could pass too early.
        testsupport::drainEvents(
            std::chrono::milliseconds(ostrel::ProductsScreen::kAddMessageDelayMs + 100));
    }

    std::vector<cloud::Map> queued() {
        return testsupport::await(ostrel::OfflineQueueService::instance().getPendingOperations());
    }
    std::vector<std::string> idsOf(const std::vector<ostrel::Product>& list) {
        std::vector<std::string> ids;
        for (const auto& p : list)
            ids.push_back(p.id());
        return ids;
    }
    // nullopt means that no page is kept for the user; an empty list means a kept page without
    // products.
    std::optional<std::vector<std::string>> cachedIds(const std::string& uid) {
        auto page =
            testsupport::await(ostrel::ProductOfflineCacheService::instance().loadPage(uid));
        if (!page)
            return std::nullopt;
        return idsOf(page->products);
    }

    testsupport::PreferencesFixture preferences;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    QStringList shown;
    // The recorder holds on to `shown`, and members are destroyed in reverse order, so it goes
    // before the list it writes to.
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace productstest
