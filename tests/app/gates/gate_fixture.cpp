/*
 * Sets up and tears down what a gate test runs against: an open backend, the default app built on
 * its services, and two captures that hold the debug lines and transient messages the gates
 * produce. The captures work through process-wide state, a Qt message handler and the message
 * queue, so they attach in their constructors and detach in their destructors. Tests seed and read
 * documents through helpers that block until the backend has answered.
 */
#include "gate_fixture.h"

#include <QCoreApplication>

namespace gatetest {

namespace {
// Qt takes a plain function as handler, so the static handler finds its object through this
// pointer. It holds one capture at a time.
DiagnosticCapture* g_capture = nullptr;
}

DiagnosticCapture::DiagnosticCapture() {
    g_capture = this;
    m_previous = qInstallMessageHandler(&DiagnosticCapture::handler);
}

DiagnosticCapture::~DiagnosticCapture() {
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void DiagnosticCapture::handler(QtMsgType type, const QMessageLogContext& context,
                                const QString& text) {
    if (g_capture && type == QtDebugMsg) {
        g_capture->m_lines << text;
        return;
    }
    if (g_capture && g_capture->m_previous)
        g_capture->m_previous(type, context, text);
}

MessageCapture::MessageCapture() {
    auto& queue = ostrel::TransientMessages::instance();
    // The queue is shared by the whole process, so messages left by an earlier test are dropped
    // before the connection is made.
    while (queue.showing())
        queue.dismiss();
    m_connection = QObject::connect(&queue, &ostrel::TransientMessages::currentChanged, [this] {
        auto& q = ostrel::TransientMessages::instance();
        if (!q.showing())
            return;
        // The text is copied before dismiss(), which takes the message off display.
        m_messages << q.current();
        q.dismiss();
    });
}

MessageCapture::~MessageCapture() {
    QObject::disconnect(m_connection);
}

namespace {
cloud::embedded::EmbeddedOptions options() {
    cloud::embedded::EmbeddedOptions o;
    o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    return o;
}
}  // namespace

// Members initialize in declaration order, so the backend is open before db and auth take its
// services.
GateFixture::GateFixture()
    : backend(cloud::embedded::EmbeddedBackend::open(options())),
      db(backend->services().documents),
      auth(backend->services().auth) {
    cloud::App::resetDefault();
    cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
}

GateFixture::~GateFixture() {
    // Let detached work of closed gates finish against this backend before it goes.
    testsupport::drainEvents();
    EXPECT_FALSE(ostrel::AccountCreationTracker::instance().busy())
        << "a test left an account creation open";
    cloud::App::resetDefault();
}

std::string GateFixture::signUp(const std::string& email) {
    return testsupport::await(auth.createUserWithEmailAndPassword(email, "secret123")).uid();
}

void GateFixture::put(const std::string& path, cloud::Map data) {
    testsupport::await(db.doc(path).set(std::move(data)));
}

bool GateFixture::exists(const std::string& path) {
    return testsupport::await(db.doc(path).get()).exists();
}

cloud::Map GateFixture::read(const std::string& path) {
    return testsupport::await(db.doc(path).get()).data();
}

size_t GateFixture::count(const std::string& collection) {
    return testsupport::await(db.collection(collection).get()).size();
}

}  // namespace gatetest
