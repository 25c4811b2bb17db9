#pragma once

// A sales history over a fresh embedded backend: an owner of one company, a preferences file
// of its own for the page caches, a scripted connectivity monitor, and the transient messages
// the screen shows.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "message_recorder.h"
#include "models/json_value.h"
#include "sales/sales_history_screen.h"
#include "services/connectivity_service.h"
#include "support/await.h"
#include "transactions_fixture.h"
#include "ui/transient_messages.h"

namespace historytest {

class HistoryFixture : public testsupport::TransactionsFixture {
protected:
    HistoryFixture()
        : store(prefs::Preferences::openForTesting(dir.filePath("preferences.json"))),
          service_(std::make_shared<ostrel::DatabaseService>(db, auth)) {
        prefs::Preferences::setInstanceForTesting(store);
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
        signInOwner();
    }
    ~HistoryFixture() override {
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
    }

    void goOffline() {
        monitor->setKinds({connectivity::Kind::none});
        testsupport::await(ostrel::ConnectivityService::instance().initialize());
        ASSERT_FALSE(ostrel::ConnectivityService::instance().isOnline());
    }

    // A screen whose load has finished.
    std::unique_ptr<ostrel::SalesHistoryScreen> open() {
        auto screen = std::make_unique<ostrel::SalesHistoryScreen>(service_);
        testsupport::await(screen->_loadData());
        EXPECT_FALSE(screen->isLoading());
        return screen;
    }

    // Records `s` in the company (and the account's copy) as a saved sale would, with the
    // product's stock already lowered.
    void putSale(const ostrel::BusinessTransaction& s) {
        put(companyPath("transactions/" + s.id()), s.toMap());
        put(userPath("transactions/" + s.id()), s.toMap());
    }

    void putCustomer(const std::string& id, const std::string& name, const std::string& phone,
                     const std::string& email) {
        put(companyPath("customers/" + id),
            ostrel::Customer(ostrel::Customer::Fields{.id = id,
                                                      .name = name,
                                                      .phone = phone,
                                                      .email = email,
                                                      .createdAt = clockNow()})
                .toMap());
    }
    static ostrel::DateTime clockNow() { return ostrel::DateTime::parse("2025-01-02T08:00:00"); }

    void putRaw(const std::string& key, const std::string& text) {
        testsupport::await(store->setString(key, text));
    }

    QStringList shown;

    testsupport::MessageRecorder recorder{shown};  // after `shown`
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    std::shared_ptr<ostrel::DatabaseService> service_;
};

}  // namespace historytest
