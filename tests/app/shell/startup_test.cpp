// Start-up: the order of its steps and when the offline replay runs.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <connectivity/scripted_monitor.h>

#include "platform/engine/fixture/message_capture.h"
#include "services/connectivity_service.h"
#include "shell/startup.h"
#include "support/await.h"

using connectivity::Kind;
using connectivity::Kinds;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

cloud::embedded::EmbeddedOptions inMemory() {
    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    return options;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { cloud::App::resetDefault(); }
    void TearDown() override {
        triggers.reset();
        cloud::App::resetDefault();
    }

    void startWith(Kinds kinds) {
        monitor->setKinds(std::move(kinds));
        triggers = await(ostrel::startUp(environment()));
    }

    ostrel::StartupEnvironment environment() {
        ostrel::StartupEnvironment env;
        env.initializeBinding = [this] { steps.push_back("binding"); };
        env.backendProvider = [this] {
            steps.push_back("backend");
            return provider;
        };
        env.backendOptions = options;
        env.connectivity = [this]() -> ostrel::ConnectivityService& {
            steps.push_back("connectivity");
            return connectivity;
        };
        env.sync = [this] { return countingSync(); };
        env.runRoot = [this] { steps.push_back("root"); };
        return env;
    }

    // Stands in for the replay: counts the runs and notes whether the status listener was there.
    QCoro::Task<void> countingSync() {
        ++syncs;
        listenerAttachedAtSync.push_back(connectivity.statusStream().listenerCount() > 0);
        steps.push_back("sync");
        co_return;
    }

    cloud::Auth& auth() { return cloud::App::defaultApp()->auth(); }

    // The replay count once everything queued has been delivered.
    int settledSyncs() {
        drainEvents();
        return syncs;
    }

    std::shared_ptr<cloud::embedded::EmbeddedProvider> provider =
        std::make_shared<cloud::embedded::EmbeddedProvider>(inMemory());
    cloud::AppOptions options;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    ostrel::ConnectivityService connectivity{monitor};
    std::unique_ptr<ostrel::ReplayTriggers> triggers;
    std::vector<std::string> steps;
    std::vector<bool> listenerAttachedAtSync;
    int syncs = 0;
};

TEST_F(StartupTest, RunsItsStepsInOrderAndReplaysOnceWhenStartingOnline) {
    startWith({Kind::wifi});
    // The replay of work left from an earlier run starts once the root is up.
    const std::vector<std::string> expected = {"binding", "backend", "connectivity", "root",
                                               "sync"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(monitor->checkCount(), 1);
    EXPECT_TRUE(connectivity.isOnline());
    ASSERT_NE(cloud::App::defaultApp(), nullptr);

    // It starts with the listener already attached; the sign-in state reported at once is no
    // sign-in.
    EXPECT_EQ(settledSyncs(), 1);
    EXPECT_EQ(listenerAttachedAtSync, std::vector<bool>{true});

    // A connection that never drops replays nothing more; one that comes back replays once.
    monitor->change({Kind::ethernet});
    EXPECT_EQ(settledSyncs(), 1);
    monitor->change({Kind::none});
    EXPECT_EQ(settledSyncs(), 1);
    monitor->change({Kind::wifi});
    EXPECT_TRUE(waitUntil([&] { return syncs == 2; }));
    EXPECT_EQ(settledSyncs(), 2);
}

TEST_F(StartupTest, StartingOfflineReplaysExactlyOncePerChangeToOnline) {
    startWith({Kind::none});
    EXPECT_FALSE(connectivity.isOnline());
    EXPECT_EQ(settledSyncs(), 0);

    const struct {
        Kinds kinds;
        int replays;
    } script[] = {
        {{Kind::wifi}, 1},
        {{Kind::wifi, Kind::none}, 1},  // still online
        {{Kind::none}, 1},
        {{}, 1},  // nothing at all is offline too
        {{Kind::mobile, Kind::none}, 2},
        {{Kind::ethernet}, 2},
        {{Kind::none}, 2},
        {{Kind::other}, 3},
    };
    for (const auto& step : script) {
        monitor->change(step.kinds);
        EXPECT_EQ(settledSyncs(), step.replays) << connectivity::toString(step.kinds);
    }
    for (bool attached : listenerAttachedAtSync)
        EXPECT_TRUE(attached);
}

TEST_F(StartupTest, TwoQuickReturnsToOnlineStartTwoReplays) {
    startWith({Kind::wifi});
    ASSERT_EQ(settledSyncs(), 1);
    // Four changes in one turn: the listener does not wait for one replay before the next.
    monitor->change({Kind::none});
    monitor->change({Kind::wifi});
    monitor->change({Kind::none});
    monitor->change({Kind::wifi});
    EXPECT_EQ(settledSyncs(), 3);
}

TEST_F(StartupTest, FailedFirstCheckIsLoggedAndTheRootStillStartsOnline) {
    MessageCapture messages;
    monitor->failNextCheck("no network information backend");
    startWith({Kind::none});

    EXPECT_EQ(std::count(steps.begin(), steps.end(), "root"), 1);
    EXPECT_TRUE(connectivity.isOnline());
    EXPECT_TRUE(messages.contains("CONNECTIVITY CHECK FAILED: no network information backend"))
        << messages.all().toStdString();
    EXPECT_EQ(settledSyncs(), 1);
}

TEST_F(StartupTest, EachSignInReplaysOnceWhileOnline) {
    startWith({Kind::wifi});
    ASSERT_EQ(settledSyncs(), 1);

    await(auth().createUserWithEmailAndPassword("owner@example.com", "secret123"));
    EXPECT_TRUE(waitUntil([&] { return syncs == 2; }));
    EXPECT_EQ(settledSyncs(), 2);

    await(auth().signOut());
    EXPECT_EQ(settledSyncs(), 2);
    await(auth().signInWithEmailAndPassword("owner@example.com", "secret123"));
    EXPECT_EQ(settledSyncs(), 3);

    // Offline a sign-in waits for the connection: its return replays once.
    await(auth().signOut());
    monitor->change({Kind::none});
    await(auth().signInWithEmailAndPassword("owner@example.com", "secret123"));
    EXPECT_EQ(settledSyncs(), 3);
    monitor->change({Kind::wifi});
    EXPECT_EQ(settledSyncs(), 4);
}

TEST_F(StartupTest, AccountSignedInFromAnEarlierRunReplaysOnlyOnceAtStart) {
    // The default app exists already, with the same options, and remembers its account.
    cloud::App::initializeDefault(options, provider->createServices(options));
    await(auth().createUserWithEmailAndPassword("owner@example.com", "secret123"));

    startWith({Kind::wifi});
    EXPECT_EQ(settledSyncs(), 1);
}

TEST_F(StartupTest, BackendFailureEndsStartUpBeforeConnectivityAndRoot) {
    provider.reset();
    try {
        triggers = await(ostrel::startUp(environment()));
        ADD_FAILURE() << "start-up went on without a backend";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The host offers no cloud backend.");
    }
    const std::vector<std::string> expected = {"binding", "backend"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(monitor->checkCount(), 0);
    EXPECT_EQ(connectivity.statusStream().listenerCount(), 0u);
    EXPECT_EQ(settledSyncs(), 0);
}

TEST_F(StartupTest, AnExistingDefaultAppIsReusedOnlyWithTheSameKeyAndBucket) {
    const cloud::AppOptions wanted{"key-1", "app-1", "sender-1", "project-1", "auth-1", "bucket-1"};
    const struct {
        const char* what;
        cloud::AppOptions existing;
        bool reused;
    } cases[] = {
        {"same options", wanted, true},
        {"other project, app id, sender and domain",
         {"key-1", "app-2", "sender-2", "project-2", "auth-2", "bucket-1"},
         true},
        {"other bucket", {"key-1", "app-1", "sender-1", "project-1", "auth-1", "bucket-2"}, false},
        {"no bucket", {"key-1", "app-1", "sender-1", "project-1", "auth-1", ""}, false},
        {"other key", {"key-2", "app-1", "sender-1", "project-1", "auth-1", "bucket-1"}, false},
    };
    for (const auto& c : cases) {
        cloud::App::resetDefault();
        steps.clear();
        cloud::App& existing =
            cloud::App::initializeDefault(c.existing, provider->createServices(c.existing));
        options = wanted;
        try {
            triggers = await(ostrel::startUp(environment()));
            EXPECT_TRUE(c.reused) << c.what;
            EXPECT_EQ(cloud::App::defaultApp(), &existing) << c.what;
            EXPECT_EQ(std::count(steps.begin(), steps.end(), "root"), 1) << c.what;
        } catch (const cloud::Exception& e) {
            EXPECT_FALSE(c.reused) << c.what;
            EXPECT_EQ(e.code(), cloud::codes::kDuplicateApp) << c.what;
            EXPECT_EQ(std::count(steps.begin(), steps.end(), "root"), 0) << c.what;
        }
        triggers.reset();
    }
}

TEST_F(StartupTest, DiagnosticsNameProjectAppAndDomainButNeverTheKeyOrBucket) {
    options = {"AIzaSyTHISISNOTAREALKEY0000000000000000",
               "1:1234567890:web:abcdef",
               "1234567890",
               "ostrel-test",
               "ostrel-test.firebaseapp.com",
               "ostrel-test.appspot.com"};
    MessageCapture messages;
    startWith({Kind::wifi});

    const QString rule(38, QLatin1Char('='));
    const QString expected = rule +
                             "\nFIREBASE PROJECT: ostrel-test\nFIREBASE APP ID: "
                             "1:1234567890:web:abcdef\nFIREBASE AUTH DOMAIN: "
                             "ostrel-test.firebaseapp.com\n" +
                             rule;
    EXPECT_TRUE(messages.all().contains(expected)) << messages.all().toStdString();
    EXPECT_FALSE(messages.contains("AIzaSy"));
    EXPECT_FALSE(messages.contains("appspot"));
}

}  // namespace
