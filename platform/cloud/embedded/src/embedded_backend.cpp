#include "cloud/embedded/embedded_backend.h"

#include <QDir>
#include <QString>

#include <sodium.h>

#include <prefs/app_data.h>

#include <chrono>

#include "access_guard.h"
#include "core.h"
#include "document_store.h"

namespace cloud::embedded {

// m_db takes its path from m_options because the parameter has been moved from, so m_options must
// be initialised first.
Core::Core(EmbeddedOptions options) : m_options(std::move(options)), m_db(m_options.databasePath) {
    if (sodium_init() < 0)
        throw Exception(codes::kInternal, "The cryptography library could not start.");
    if (m_options.databasePath != ":memory:") {
        m_db.exec("PRAGMA journal_mode=WAL");
        m_db.exec("PRAGMA synchronous=NORMAL");
        // Up to 32 MiB of pages in memory: a long history's upper index pages and the last
        // pages read stay cached instead of being read from the file again.
        m_db.exec("PRAGMA cache_size=-32768");
    }
    createDocumentSchema(m_db);
    createAuthSchema(m_db);
    createObjectSchema(m_db);
    m_documents = std::make_unique<DocumentStore>(*this);
}

Core::~Core() = default;

void Core::setAccess(std::unique_ptr<AccessGuard> access) {
    m_access = std::move(access);
}

// Wall-clock microseconds, which can step backwards when the system time changes; a configured
// clock replaces them.
int64_t Core::nowMicros() const {
    if (m_options.clock)
        return m_options.clock();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Core::randomId() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each character is one of 62: sizeof counts the closing NUL, so 63 - 1 = 62 and the index
    // runs from 0 to 61 without modulo bias. Twenty of them give about 119 bits; no lookup for an
    // existing id is made.
    std::string id(20, ' ');
    for (auto& c : id)
        c = kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)];
    return id;
}

EmbeddedBackend::EmbeddedBackend(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

EmbeddedBackend::~EmbeddedBackend() = default;

std::shared_ptr<EmbeddedBackend> EmbeddedBackend::open(EmbeddedOptions options) {
    auto core = std::make_shared<Core>(std::move(options));
    std::shared_ptr<EmbeddedBackend> backend(new EmbeddedBackend(core));
    backend->m_services.documents = makeDocumentBackend(core);
    backend->m_services.auth = makeAuthBackend(core);
    backend->m_services.storage = makeStorageBackend(core);
    backend->m_services.functions = makeFunctionsBackend(core);
    if (core->options().accessRules) {
        // The core will own the guard, and the auth service was made from a shared pointer to the
        // core, so a strong capture could close an ownership ring that never frees. Once the auth
        // service is gone, the guard is told that nobody is signed in.
        std::weak_ptr<AuthBackend> auth = backend->m_services.auth;
        core->setAccess(std::make_unique<AccessGuard>(*core, [auth]() -> std::optional<UserRecord> {
            auto signedIn = auth.lock();
            return signedIn ? signedIn->currentUser() : std::nullopt;
        }));
    }
    return backend;
}

BackendServices EmbeddedBackend::services() {
    return m_services;
}

Hooks& EmbeddedBackend::hooks() {
    return m_core->hooks();
}

Core& EmbeddedBackend::core() {
    return *m_core;
}

void EmbeddedBackend::markPlatformOwner(const std::string& uid) {
    if (auto problem = segmentProblem(uid))
        throw Exception(codes::kInvalidArgument, "Invalid uid: " + *problem);
    Write w;
    w.kind = Write::Kind::MergeSet;
    w.path = ResourcePath({"platformOwners", uid});
    w.data.set("role", Value("platform_owner"));
    // Null means no version check, so this commits whatever the document's current version is.
    m_core->documents().commitNow({w}, nullptr);
}

void EmbeddedBackend::writeAsService(const std::vector<Write>& writes) {
    m_core->documents().commitNow(writes, nullptr);
}

std::string EmbeddedBackend::uidForEmail(const std::string& email) {
    // Accounts keep their address trimmed and lower-cased.
    std::string lower = QString::fromStdString(email).trimmed().toLower().toStdString();
    auto& st = m_core->db().prepare("SELECT uid FROM accounts WHERE email = ?1");
    st.bind(1, std::string_view(lower));
    std::string uid = st.step() ? st.columnText(0) : std::string();
    // After a found row the statement is still active and would hold its read transaction open;
    // the uid has already been copied out.
    st.reset();
    return uid;
}

std::vector<EmbeddedBackend::ResetRequest> EmbeddedBackend::passwordResetOutbox() {
    std::vector<ResetRequest> out;
    auto& st =
        m_core->db().prepare("SELECT id, email, uid, requested_ms FROM reset_outbox ORDER BY id");
    while (st.step())
        out.push_back({st.columnInt(0), st.columnText(1), st.columnText(2), st.columnInt(3)});
    st.reset();
    return out;
}

void EmbeddedBackend::registerFunction(std::string name,
                                       std::function<QCoro::Task<Value>(Map)> handler) {
    // The cast is unchecked and relies on open() having filled this slot from
    // makeFunctionsBackend.
    std::static_pointer_cast<FunctionsService>(m_services.functions)
        ->registerFunction(std::move(name), std::move(handler));
}

BackendServices EmbeddedProvider::createServices(const AppOptions&) {
    // Opened on the first call and shared by later ones; if opening throws, m_backend stays empty
    // and the next call tries again.
    if (!m_backend)
        m_backend = EmbeddedBackend::open(m_options);
    return m_backend->services();
}

std::string defaultDatabasePath() {
    try {
        return QDir(prefs::ensureApplicationDataFolder())
            .filePath("embedded-backend.sqlite3")
            .toStdString();
    } catch (const std::exception& e) {
        throw Exception(codes::kInternal, e.what());
    }
}

}  // namespace cloud::embedded
