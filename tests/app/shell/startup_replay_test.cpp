// Start-up with the real replay: work queued in an earlier run is submitted once, even when
// several triggers fire while the replay runs.

#include <QTemporaryDir>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "models/customer.h"
#include "models/date_time.h"
#include "services/connectivity_service.h"
#include "services/database/database_service.h"
#include "services/local_preferences.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/offline_sync_service.h"
#include "shell/startup.h"
#include "support/await.h"

using connectivity::Kind;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

cloud::embedded::EmbeddedOptions inMemory() {
    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    return options;
}

class StartupReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloud::App::resetDefault();
        ASSERT_TRUE(dir.isValid());
        // The default app as an earlier run left it: an owner signed in, a customer queued.
        cloud::App& app = cloud::App::initializeDefault({}, provider->createServices({}));
        uid = await(app.auth().createUserWithEmailAndPassword("owner@example.com", "secret123"))
                  .uid();
        await(app.firestore().collection("users").doc(uid).set(
            cloud::Map{{"companyId", "c1"}, {"role", "owner"}}));
        const ostrel::Customer customer(ostrel::Customer::Fields{
            .id = "cust1",
            .name = "Ada Obi",
            .phone = "08030000000",
            .createdAt = ostrel::DateTime::parse("2025-03-05T08:00:00"),
        });
        await(queue.enqueue(customer.toMap(), ostrel::OfflineOperationType::CustomerCreate, uid));
        replay = std::make_shared<ostrel::OfflineSyncService>(
            ostrel::DatabaseService(app.firestore(), app.auth()), queue, sales);
    }
    void TearDown() override {
        triggers.reset();
        cloud::App::resetDefault();
    }

    ostrel::StartupEnvironment environment() {
        ostrel::StartupEnvironment env;
        env.backendProvider = [this] { return provider; };
        env.connectivity = [this]() -> ostrel::ConnectivityService& { return connectivity; };
        env.sync = [this] { return replay->sync(); };
        env.runRoot = [] {};
        return env;
    }

    bool customerRecorded() {
        auto doc = cloud::App::defaultApp()->firestore().doc("companies/c1/customers/cust1");
        return await(doc.get()).exists();
    }
    size_t queued() { return await(queue.getPendingOperations()).size(); }

    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store =
        prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
    ostrel::OfflineQueueService queue{ostrel::LocalPreferences::of(store)};
    ostrel::OfflineSaleService sales{ostrel::LocalPreferences::of(store)};
    std::shared_ptr<cloud::embedded::EmbeddedProvider> provider =
        std::make_shared<cloud::embedded::EmbeddedProvider>(inMemory());
    std::shared_ptr<ostrel::OfflineSyncService> replay;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    ostrel::ConnectivityService connectivity{monitor};
    std::unique_ptr<ostrel::ReplayTriggers> triggers;
    std::string uid;
};

TEST_F(StartupReplayTest, WorkFromAnEarlierRunIsSubmittedOnceAtStartEvenWithMoreTriggers) {
    // Hold the start-up run at its first read, so that the next triggers arrive while it runs.
    auto held = provider->backend()->hooks().deferNext("get", "users/");
    monitor->setKinds({Kind::wifi});
    triggers = await(ostrel::startUp(environment()));
    ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
    EXPECT_TRUE(replay->isRunning());

    monitor->change({Kind::none});
    monitor->change({Kind::wifi});
    await(cloud::App::defaultApp()->auth().signOut());
    await(cloud::App::defaultApp()->auth().signInWithEmailAndPassword("owner@example.com",
                                                                      "secret123"));
    drainEvents();
    EXPECT_EQ(replay->runsStarted(), 1) << "the replay's own guard turns the other triggers away";

    held.release();
    ASSERT_TRUE(waitUntil([&] { return !replay->isRunning(); }));
    EXPECT_TRUE(customerRecorded());
    EXPECT_EQ(queued(), 0u);

    // The next return of the connection replays again, with nothing left to send.
    monitor->change({Kind::none});
    monitor->change({Kind::wifi});
    ASSERT_TRUE(waitUntil([&] { return replay->runsStarted() == 2 && !replay->isRunning(); }));
    EXPECT_EQ(queued(), 0u);
}

}  // namespace
