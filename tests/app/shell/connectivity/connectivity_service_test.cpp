/*
 * Checks how ConnectivityService turns the monitor's lists of connection kinds into one online
 * flag and a stream of status events. Most tests give a service of their own a scripted monitor,
 * record its events through follow() and compare them after the event loop has run. Delivery is
 * queued, so the position of each initialize(), follow() and drain decides what a test sees. The
 * last tests use the process-wide instance instead and must reset it afterwards.
 */
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connectivity/scripted_monitor.h"
#include "services/connectivity_service.h"
#include "support/await.h"

using connectivity::Kind;
using connectivity::Kinds;
using ostrel::ConnectivityService;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

// A service on a scripted monitor, and every status event it published.
class ConnectivityFixture : public ::testing::Test {
protected:
    // Records events only from this call on, so where a test calls it matters: before initialize()
    // it also catches the event of an offline start, afterwards only later changes.
    void follow() {
        m_recording = service->statusStream().listen([this](bool v) { events.push_back(v); });
    }

    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    std::unique_ptr<ConnectivityService> service = std::make_unique<ConnectivityService>(monitor);
    std::vector<bool> events;

private:
    // Declared last, so it is destroyed before the events vector its callback writes to and before
    // the service it listens to.
    async::Subscription m_recording;
};

// One row of the table: the kinds at the first check, the lists reported afterwards in order, and
// the events and flag expected at the end.
struct Scenario {
    const char* name;
    Kinds atStart;
    std::vector<Kinds> changes;
    std::vector<bool> expectedEvents;
    bool expectedOnline;
};

class StatusScenario : public ConnectivityFixture,
                       public ::testing::WithParamInterface<Scenario> {};

TEST_P(StatusScenario, FollowsTheMonitorAndPublishesOnlyChanges) {
    const Scenario& s = GetParam();
    monitor->setKinds(s.atStart);
    follow();
    await(service->initialize());
    // Draining after each change lets the service handle one report before the next is made, so
    // the expected events follow the list step by step.
    for (const Kinds& kinds : s.changes) {
        monitor->change(kinds);
        drainEvents();
    }
    drainEvents();
    EXPECT_EQ(events, s.expectedEvents);
    EXPECT_EQ(service->isOnline(), s.expectedOnline);
}

// The flag starts online, so only a move away from it publishes. In
// RepeatedOfflineReportsPublishOnce the first none publishes false, while the second none and the
// empty list also mean offline and add nothing. In EveryFlipIsPublished the last list holds none
// and wifi, which counts as online because of the wifi. The row names become test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, StatusScenario,
    ::testing::Values(
        Scenario{"WirelessWithNoneIsOnline", {Kind::wifi, Kind::none}, {}, {}, true},
        Scenario{"OnlineAtStartPublishesNothing", {Kind::ethernet}, {}, {}, true},
        Scenario{"OfflineAtStartPublishesFalseOnce", {Kind::none}, {}, {false}, false},
        Scenario{"EmptyListIsOffline", {}, {}, {false}, false},
        Scenario{"WiredToWirelessPublishesNothing", {Kind::ethernet}, {{Kind::wifi}}, {}, true},
        Scenario{"WirelessToNonePublishesFalse", {Kind::wifi}, {{Kind::none}}, {false}, false},
        Scenario{"NextConnectionPublishesTrue",
                 {Kind::wifi},
                 {{Kind::none}, {Kind::mobile}},
                 {false, true},
                 true},
        Scenario{"RepeatedOfflineReportsPublishOnce",
                 {Kind::wifi},
                 {{Kind::none}, {Kind::none}, {}},
                 {false},
                 false},
        Scenario{"EveryFlipIsPublished",
                 {Kind::none},
                 {{Kind::other}, {Kind::none}, {Kind::none, Kind::wifi}},
                 {false, true, false, true},
                 true}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST_F(ConnectivityFixture, StatusEventsArriveAfterTheStepThatCausedThem) {
    await(service->initialize());
    follow();
    // Queued behind the service's own delivery of the same change.
    bool flagWhenSecondDelivered = true;
    // The starting values, true and 99, are the opposite of what is expected, so the checks fail
    // if the second listener never runs.
    size_t eventsWhenSecondDelivered = 99;
    auto second = monitor->changes().listen([&](const Kinds&) {
        flagWhenSecondDelivered = service->isOnline();
        eventsWhenSecondDelivered = events.size();
    });

    // Three steps are told apart: change() returns with the flag untouched, the service then
    // applies the change, and the status event comes in a later step. The second listener runs
    // between the last two, so it sees the flag false and still no events.
    monitor->change({Kind::none});
    EXPECT_TRUE(service->isOnline()) << "the change was applied inline";
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_FALSE(flagWhenSecondDelivered);
    EXPECT_EQ(eventsWhenSecondDelivered, 0u) << "the status event was delivered inline";
    EXPECT_EQ(events, std::vector<bool>{false});
}

TEST_F(ConnectivityFixture, ListenerAddedWhileOfflineGetsNothingUntilTheNextChange) {
    monitor->setKinds({Kind::none});
    await(service->initialize());
    // Delivers the event of the offline start before follow() is called, so that it cannot be
    // mistaken for one sent to the new listener.
    drainEvents();
    ASSERT_FALSE(service->isOnline());

    follow();
    // Reports offline again while already offline. A listener is not told the current state on
    // joining, so it has to read isOnline() for that.
    monitor->change({Kind::none});
    drainEvents();
    EXPECT_TRUE(events.empty());

    monitor->change({Kind::wifi});
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<bool>{true});
}

TEST_F(ConnectivityFixture, InitializeAgainReplacesTheSubscription) {
    await(service->initialize());
    await(service->initialize());
    EXPECT_EQ(monitor->listenerCount(), 1u);

    // Overlapping calls too.
    auto a = service->initialize();
    // Started before the first call is awaited, so both may be under way at once. Whichever
    // finishes last, one subscription must remain.
    auto b = service->initialize();
    await(std::move(a));
    await(std::move(b));
    EXPECT_EQ(monitor->listenerCount(), 1u);
    // Two calls in turn and two overlapping ones make 4, so every call does its own check and none
    // is skipped or merged.
    EXPECT_EQ(monitor->checkCount(), 4);

    follow();
    monitor->change({Kind::none});
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    // The wait ends at the first event. Draining further gives a duplicate the chance to arrive
    // and fail the comparison.
    drainEvents();
    EXPECT_EQ(events, std::vector<bool>{false});
}

// The monitor is offline, yet the failed check must not let that reach the flag. The error passes
// out of initialize() to the caller, and no subscription is left, so the later change goes unheard
// as well.
TEST_F(ConnectivityFixture, FailedFirstCheckFailsInitializeAndLeavesTheFlagOnline) {
    monitor->setKinds({Kind::none});
    monitor->failNextCheck("network service unavailable");
    follow();
    try {
        await(service->initialize());
        ADD_FAILURE() << "initialize should have failed";
    } catch (const connectivity::MonitorError& e) {
        EXPECT_STREQ(e.what(), "network service unavailable");
    }
    EXPECT_TRUE(service->isOnline());
    EXPECT_EQ(monitor->listenerCount(), 0u);

    monitor->change({Kind::none});
    drainEvents();
    EXPECT_TRUE(service->isOnline());
    EXPECT_TRUE(events.empty());
}

TEST_F(ConnectivityFixture, ServiceDestroyedDuringTheFirstCheckSubscribesNothing) {
    monitor->setKinds({Kind::none});
    // The call is left pending while its service is destroyed, and it must still finish without an
    // error and without subscribing. The fixture keeps its own reference to the monitor, so the
    // listener count can be read afterwards.
    auto pending = service->initialize();
    service.reset();
    await(std::move(pending));
    EXPECT_EQ(monitor->listenerCount(), 0u);
}

// Records the Qt messages written while it lives.
class MessageLog {
public:
    // Only one log can be active at a time, because the handler reaches it through a single static
    // pointer.
    MessageLog() : m_previous(qInstallMessageHandler(&MessageLog::handle)) { s_active = this; }
    // Puts the earlier handler back before clearing the pointer, so later messages go where they
    // went before.
    ~MessageLog() {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    QStringList messages;

private:
    // Static because Qt takes a plain function pointer. Messages are stored and not passed on to
    // the earlier handler, so they do not appear in the test output.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (s_active)
            s_active->messages << message;
    }
    static inline MessageLog* s_active = nullptr;
    QtMessageHandler m_previous;
};

// The instance outlives a single test, so it is reset after each one. Otherwise a monitor set here
// would still serve the next test.
class SharedInstance : public ::testing::Test {
protected:
    void TearDown() override { ConnectivityService::resetForTesting(); }
};

TEST_F(SharedInstance, UsesTheMonitorSetForTestingUntilReset) {
    auto monitor = std::make_shared<connectivity::ScriptedMonitor>(Kinds{Kind::none});
    ConnectivityService::setMonitorForTesting(monitor);
    ConnectivityService& first = ConnectivityService::instance();
    EXPECT_EQ(&first, &ConnectivityService::instance());
    await(first.initialize());
    EXPECT_FALSE(ConnectivityService::instance().isOnline());
    EXPECT_EQ(monitor->listenerCount(), 1u);

    // Setting another monitor discards the current instance, so the reference first must not be
    // used from here on.
    ConnectivityService::setMonitorForTesting(std::make_shared<connectivity::ScriptedMonitor>());
    EXPECT_EQ(monitor->listenerCount(), 0u) << "the replaced instance still follows its monitor";
    // The new instance has not been initialized, so this is its starting value and not a reading
    // of the new monitor.
    EXPECT_TRUE(ConnectivityService::instance().isOnline());
}

TEST_F(SharedInstance, WithoutAnEngineAssumesOnlineAndSaysSo) {
    ConnectivityService::resetForTesting();
    // Created before the instance, so the message is caught whether it is written on creation or
    // during initialize(). Exactly one is expected, so any other Qt message in that time fails the
    // test too.
    MessageLog log;
    ConnectivityService& service = ConnectivityService::instance();
    await(service.initialize());
    EXPECT_TRUE(service.isOnline());
    ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
    EXPECT_TRUE(log.messages[0].startsWith("Connectivity is not monitored"));
}

}  // namespace
