/*
 * Test base that puts a customers screen on top of process-wide services and takes those down
 * again afterwards. The constructor installs the services, so a test's own steps follow it:
 * member() signs in and writes the profile, seed() stores customers, goOffline() cuts the
 * connection where wanted, and open() builds and loads the screen. settle() then waits for work
 * started by later actions, while messages(), queued() and cachedPage() read what came of it.
 * cachedPage() looks under the uid that member() stores, so it needs that call first.
 */
#pragma once

// A customers screen over a fresh embedded backend (installed as the default app), with its own
// preferences file for the offline queue and the page cache, a scripted connectivity monitor,
// and the transient messages it shows recorded.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <cloud/exception.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "customers/customers_screen.h"
#include "message_recorder.h"
#include "models/customer.h"
#include "service_fixture.h"
#include "services/connectivity_service.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_queue_service.h"
#include "support/await.h"
#include "ui/transient_messages.h"

// Readable test output for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Both overloads stand in the global namespace beside the Qt types, where googletest finds them by
// argument-dependent lookup.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace customerstest {

inline constexpr const char* kCompany = "c1";

inline ostrel::Customer customer(const std::string& id, const std::string& name,
                                 const std::string& branch = "b1") {
    return ostrel::Customer(ostrel::Customer::Fields{
        .id = id,
        .name = name,
        .phone = "080" + id,
        .email = id + "@example.com",
        .address = "Lagos",
        .createdAt = ostrel::DateTime::parse("2026-03-05T10:00:00.000"),
        .branchId = branch,
    });
}

class CustomersFixture : public testsupport::ServiceFixture {
protected:
    CustomersFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
        prefs::Preferences::setInstanceForTesting(store);
        monitor = std::make_shared<connectivity::ScriptedMonitor>();
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
    }
    // Undoes the constructor's steps in reverse order. The body runs before the members are
    // destroyed, so `store` and `monitor` still exist while the singletons let go of them.
    ~CustomersFixture() override {
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }

    // Signs in and writes the profile.
    std::string member(const std::string& role, const std::string& branch = "b1",
                       const std::string& name = "Ada") {
        uid = signIn(role + "@example.com");
        cloud::Map profile{{"companyId", kCompany}, {"role", role}, {"name", name}};
        // An empty branch leaves both branch fields out of the profile instead of storing empty
        // texts.
        if (!branch.empty()) {
            profile.set("branchId", branch);
            profile.set("branchName", "Branch " + branch);
        }
        setProfile(std::move(profile));
        return uid;
    }
    void seed(const ostrel::Customer& c) { put(customerPath(c.id()), c.toMap()); }
    std::string customerPath(const std::string& id) const {
        return std::string("companies/") + kCompany + "/customers/" + id;
    }
    // The kinds are scripted before initialize(), so the service reads "none" when it starts. A
    // failed ASSERT ends just this helper, and the test that called it goes on.
    void goOffline() {
        monitor->setKinds({connectivity::Kind::none});
        testsupport::await(ostrel::ConnectivityService::instance().initialize());
        ASSERT_FALSE(ostrel::ConnectivityService::instance().isOnline());
    }

    // A screen whose first load has finished.
    std::unique_ptr<ostrel::CustomersScreen> open() {
        auto screen = std::make_unique<ostrel::CustomersScreen>(
            std::make_shared<ostrel::DatabaseService>(db, auth), false);
        testsupport::await(screen->_loadUserAndBranches());
        return screen;
    }
    // Waits for the steps that the view's actions started.
    static void settle(const ostrel::CustomersScreen& screen) {
        // This is an EXPECT, so after a timeout the test is marked failed but still runs its
        // remaining checks.
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
    }
    static QStringList names(const ostrel::CustomersScreen& screen) {
        QStringList out;
        for (const auto& c : screen.customers())
            out << QString::fromStdString(c.name());
        return out;
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    std::vector<cloud::Map> queued() {
        return testsupport::await(ostrel::OfflineQueueService::instance().getPendingOperations());
    }
    ostrel::CacheRead<ostrel::CustomerPage> cachedPage() {
        return testsupport::await(ostrel::CustomerOfflineCacheService::instance().loadPage(uid));
    }

    // Declared before `store`, so the directory holding the preferences file is removed after this
    // fixture's reference to the store is gone.
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor;
    std::string uid;
    // `recorder` is built on this list and messages() returns it, so it has to exist before the
    // recorder and outlive it.
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace customerstest
