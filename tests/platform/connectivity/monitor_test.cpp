/*
 * Checks how a network reading becomes a set of connection kinds, and how the monitors hand such
 * sets out. The mapping is tested as a plain function, without a monitor. The monitors are used in
 * two ways, by awaiting a single check and by listening to a stream of changes. The scripted one
 * answers both from the event loop, so its tests start something, see that nothing came inline,
 * then let the loop run and look again. Messages are captured through a handler that holds for the
 * whole process, so just one log may exist at a time.
 */
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "connectivity/scripted_monitor.h"
#include "connectivity/system_monitor.h"
#include "support/await.h"

using connectivity::Kind;
using connectivity::Kinds;
using testsupport::await;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

struct Reading {
    Reachability reachability;
    Medium medium;
    Kinds expected;
};

class KindsForReading : public ::testing::TestWithParam<Reading> {};

TEST_P(KindsForReading, MapsTheBackendsReadingToKinds) {
    const Reading& r = GetParam();
    // Both sides are turned into text, so a failure names the kinds.
    EXPECT_EQ(connectivity::toString(connectivity::kindsFor(r.reachability, r.medium)),
              connectivity::toString(r.expected));
}

// Reachability is looked at first and the medium counts only when it is not Disconnected. Online,
// Site and Local all let the medium choose; Bluetooth and an unknown medium both end as other.
INSTANTIATE_TEST_SUITE_P(
    Readings, KindsForReading,
    ::testing::Values(
        // Disconnected wins over whatever medium the backend still reports.
        Reading{Reachability::Disconnected, Medium::WiFi, {Kind::none}},
        Reading{Reachability::Disconnected, Medium::Unknown, {Kind::none}},
        Reading{Reachability::Online, Medium::WiFi, {Kind::wifi}},
        Reading{Reachability::Online, Medium::Ethernet, {Kind::ethernet}},
        Reading{Reachability::Site, Medium::Cellular, {Kind::mobile}},
        Reading{Reachability::Local, Medium::Bluetooth, {Kind::other}},
        // A backend without the transport feature (glib) reports the medium as unknown.
        Reading{Reachability::Online, Medium::Unknown, {Kind::other}},
        // An unknown state is not reported as offline.
        Reading{Reachability::Unknown, Medium::Unknown, {Kind::other}}));

// Records the Qt messages written while it lives.
class MessageLog {
public:
    // The handler is in place before s_active is set, so a message arriving in between finds a
    // null pointer and is dropped.
    MessageLog() : m_previous(qInstallMessageHandler(&MessageLog::handle)) { s_active = this; }
    ~MessageLog() {
        // The old handler returns before s_active is cleared and messages is destroyed, so later
        // messages go there and not to this object.
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    QStringList messages;

private:
    // Qt takes a plain function without an object, so the live log is reached through the static
    // pointer. Messages are not passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (s_active)
            s_active->messages << message;
    }
    static inline MessageLog* s_active = nullptr;
    QtMessageHandler m_previous;
};

TEST(ScriptedMonitor, AnswersChecksOnTheEventLoopWithTheScriptedKinds) {
    connectivity::ScriptedMonitor monitor({Kind::ethernet});
    auto check = monitor.checkConnectivity();
    EXPECT_FALSE(check.isReady()) << "a check must not complete inline";
    EXPECT_EQ(await(std::move(check)), (Kinds{Kind::ethernet}));

    // The set comes back as it was given, even this mix of wifi and none, so tests can script
    // combinations at will.
    monitor.setKinds({Kind::wifi, Kind::none});
    EXPECT_EQ(await(monitor.checkConnectivity()), (Kinds{Kind::wifi, Kind::none}));
    EXPECT_EQ(monitor.checkCount(), 2);
}

TEST(ScriptedMonitor, FailsOnlyTheNextCheck) {
    connectivity::ScriptedMonitor monitor;
    monitor.failNextCheck("no network service");
    try {
        await(monitor.checkConnectivity());
        ADD_FAILURE() << "the check should have failed";
    } catch (const connectivity::MonitorError& e) {
        EXPECT_STREQ(e.what(), "no network service");
    }
    // The failure is used up by the first check; this one answers with wifi, the kind a scripted
    // monitor starts with.
    EXPECT_EQ(await(monitor.checkConnectivity()), (Kinds{Kind::wifi}));
}

TEST(ScriptedMonitor, DeliversChangesLaterAndOnlyToCurrentListeners) {
    connectivity::ScriptedMonitor monitor;
    std::vector<Kinds> first, second;
    auto a = monitor.changes().listen([&](const Kinds& k) { first.push_back(k); });
    {
        // b lives only in this block. The change is queued while b still listens, and b is gone
        // before the loop delivers it.
        auto b = monitor.changes().listen([&](const Kinds& k) { second.push_back(k); });
        EXPECT_EQ(monitor.listenerCount(), 2u);
        monitor.change({Kind::none});
        EXPECT_TRUE(first.empty()) << "delivered inline";
    }
    EXPECT_EQ(monitor.listenerCount(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !first.empty(); }));
    // Waiting for the first listener is not enough: this gives a wrong delivery to the second one,
    // or a repeated one, time to show up.
    drainEvents();
    EXPECT_EQ(first, (std::vector<Kinds>{{Kind::none}}));
    EXPECT_TRUE(second.empty()) << "a cancelled listener got an event queued before it left";
    EXPECT_EQ(monitor.kinds(), (Kinds{Kind::none}));
}

TEST(UnmonitoredMonitor, ReportsOnlineOnEveryCheckAndSaysSoOnce) {
    // Installed before the monitor is made, so the message is caught whether it is written at
    // creation or at a check.
    MessageLog log;
    auto monitor = connectivity::createUnmonitoredMonitor("test reason");
    EXPECT_EQ(await(monitor->checkConnectivity()), (Kinds{Kind::other}));
    EXPECT_EQ(await(monitor->checkConnectivity()), (Kinds{Kind::other}));
    // Two checks but one message. The assertion also guards the access to messages[0] below.
    ASSERT_EQ(log.messages.size(), 1) << log.messages.join('\n').toStdString();
    EXPECT_TRUE(log.messages[0].contains("Connectivity is not monitored (test reason)"));
}

TEST(SystemMonitor, AnswersACheckWhicheverBackendLoads) {
    auto monitor = connectivity::createSystemMonitor();
    ASSERT_NE(monitor, nullptr);
    const Kinds kinds = await(monitor->checkConnectivity());
    // Which kind it is depends on the machine, so only the count is fixed.
    ASSERT_EQ(kinds.size(), 1u);
    auto sub = monitor->changes().listen([](const Kinds&) {});
    EXPECT_TRUE(sub.active());
}

}  // namespace
