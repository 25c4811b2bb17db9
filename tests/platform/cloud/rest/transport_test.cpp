// Transport failures of every REST service: a refused connection is "unavailable" and a
// service that never answers is "deadline-exceeded", the two codes on which the screens queue
// work for later. Local sockets only; no emulator needed.

#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/auth.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"
#include "cloud/rest/rest_backend.h"
#include "cloud/storage.h"
#include "support/await.h"

namespace {

using testsupport::await;

// Accepts connections and never answers.
class SilentServer {
public:
    // Port 0 lets the system pick a free port, which port() then reports. The slot captures this
    // and is connected without a context object, so the connection ends when m_server is
    // destroyed.
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Takes over every pending connection and keeps it open. A socket dropped here would
            // close, and the client would see a lost connection instead of silence.
            while (auto* s = m_server.nextPendingConnection())
                m_sockets.emplace_back(s);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // The order of these two members matters. QTcpServer is the parent of the sockets it hands
    // out, so m_sockets, declared last and destroyed first, must delete them before the server
    // would delete them itself.
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// A loopback port with nobody listening.
quint16 closedPort() {
    // Binding to port 0 finds a number that was free a moment ago; once the probe is closed, a
    // connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// All four services point at the same address, so one dead or silent port stands for every one of
// them.
std::shared_ptr<cloud::rest::RestBackend> backendAt(quint16 port) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    cloud::rest::RestSettings s;
    s.options.projectId = "demo-test";
    s.options.storageBucket = "demo-test.appspot.com";
    s.firestoreEmulatorHost = host;
    s.authEmulatorHost = host;
    s.storageEmulatorHost = host;
    s.functionsEmulatorHost = host;
    // Kept short because the calls run one after another, and against a silent server each has to
    // run out its own wait.
    s.requestTimeout = std::chrono::milliseconds(300);
    return cloud::rest::RestBackend::create(std::move(s));
}

using Call = std::function<QCoro::Task<void>(const cloud::BackendServices&)>;

// One entry for each kind of request, with the name that a failure is traced under. The coroutines
// take the services by reference, so the caller must keep them alive until the task ends.
const std::vector<std::pair<const char*, Call>>& calls() {
    static const std::vector<std::pair<const char*, Call>> all = {
        {"document get",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             // A named local lives in the coroutine frame, so the reference is still there while
             // the get is suspended.
             auto ref = cloud::Firestore(s.documents).doc("a/b");
             co_await ref.get();
         }},
        {"query",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             auto q = cloud::Firestore(s.documents).collection("a").where("k", 1);
             co_await q.get();
         }},
        {"commit",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             auto ref = cloud::Firestore(s.documents).doc("a/b");
             cloud::Map data{{"k", 1}};
             co_await ref.set(data);
         }},
        {"sign-in",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             cloud::Auth auth(s.auth);
             // No such account has to exist: no server ever answers, so the credentials are never
             // judged.
             co_await auth.signInWithEmailAndPassword("a@example.com", "secret-1");
         }},
        {"callable",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             auto callable = cloud::Functions(s.functions).httpsCallable("echo");
             co_await callable.call();
         }},
        {"storage upload",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             auto ref = cloud::Storage(s.storage).ref("a/logo.png");
             co_await ref.putData(QByteArray("x"), "image/png");
         }},
        {"storage download",
         [](const cloud::BackendServices& s) -> QCoro::Task<void> {
             auto ref = cloud::Storage(s.storage).ref("a/logo.png");
             co_await ref.getData(100);
         }},
    };
    return all;
}

// Runs every entry of calls() to its end, even after one fails, since the checks here are
// non-fatal. Only cloud::Exception is caught; another exception type leaves the loop and fails the
// whole test.
void expectEveryCallFailsWith(const cloud::BackendServices& services, const char* code) {
    for (const auto& [name, call] : calls()) {
        SCOPED_TRACE(name);
        try {
            await(call(services));
            ADD_FAILURE() << "succeeded";
        } catch (const cloud::Exception& e) {
            // The code is what callers branch on, so it must match exactly; the message need only
            // be present.
            EXPECT_EQ(e.code(), code) << e.message();
            EXPECT_FALSE(e.message().empty());
        }
    }
}

TEST(RestTransport, ARefusedConnectionIsUnavailable) {
    auto backend = backendAt(closedPort());
    expectEveryCallFailsWith(backend->services(), cloud::codes::kUnavailable);
}

// The connection itself succeeds here, so only the request timeout can end a call. The server is
// declared before the backend and therefore outlives it.
TEST(RestTransport, AServiceThatNeverAnswersIsDeadlineExceeded) {
    SilentServer server;
    auto backend = backendAt(server.port());
    expectEveryCallFailsWith(backend->services(), cloud::codes::kDeadlineExceeded);
}

// A listener has no task to throw from, so the failure must arrive through its error callback.
TEST(RestTransport, AWatcherRegisteredWithoutAConnectionGetsUnavailable) {
    auto backend = backendAt(closedPort());
    cloud::Firestore db(backend->services().documents);
    std::vector<cloud::Exception> errors;
    int results = 0;
    auto reg = db.collection("a").addSnapshotListener([&](const cloud::QuerySnapshot&) { ++results; },
                                                      [&](const cloud::Exception& e) { errors.push_back(e); });
    // Fatal on purpose: errors[0] below would read an empty vector if nothing had arrived in time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].code(), cloud::codes::kUnavailable);
    // The missing connection must not be passed off as an empty snapshot.
    EXPECT_EQ(results, 0);
}

// Either a project id or an emulator host is enough by itself, and create() refuses settings that
// have neither.
TEST(RestSettingsChoice, OnlyAProjectOrAnEmulatorSelectsTheRestBackend) {
    cloud::rest::RestSettings none;
    EXPECT_FALSE(none.configured());
    EXPECT_THROW(cloud::rest::RestBackend::create(none), cloud::Exception);
    cloud::rest::RestSettings project;
    project.options.projectId = "p";
    EXPECT_TRUE(project.configured());
    cloud::rest::RestSettings emulator;
    emulator.authEmulatorHost = "127.0.0.1:9099";
    EXPECT_TRUE(emulator.configured());
}

// A remote emulator host would receive the refresh token in clear.
TEST(RestSettingsChoice, EmulatorHostsMustBeOnLoopbackUnlessAllowed) {
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {{"127.0.0.1:8080", true},    {"localhost:9099", true}, {"[::1]:5001", true},
                 {"127.8.9.1:80", true},      {"10.0.0.5:8080", false}, {"example.com:8080", false},
                 {"[2001:db8::1]:80", false}, {"0.0.0.0:8080", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // Fresh settings for each host, so that the permission set for one refused case does not
        // carry over to the next.
        cloud::rest::RestSettings s;
        s.options.projectId = "demo-test";
        s.authEmulatorHost = c.host;
        if (c.accepted) {
            EXPECT_NO_THROW(cloud::rest::RestBackend::create(s));
        } else {
            EXPECT_THROW(cloud::rest::RestBackend::create(s), cloud::Exception);
            // Only this flag changes between the two calls, which shows that the host was the
            // reason for the refusal.
            s.allowRemoteEmulatorHosts = true;
            EXPECT_NO_THROW(cloud::rest::RestBackend::create(s)) << "an explicit setting allows it";
        }
    }
}

}  // namespace
