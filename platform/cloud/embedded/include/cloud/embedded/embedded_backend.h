#pragma once

// The embedded default backend: documents, accounts, objects and callables kept in one
// SQLite database on this machine. It serves one machine; a shared cloud project needs
// the REST backend.

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cloud/app.h"
#include "cloud/backend.h"

namespace cloud::embedded {

enum class PasswordHashCost {
    Interactive,  // libsodium's interactive limits: the production setting
    Minimal,      // the lowest limits argon2id allows: for tests that create many accounts
};

struct EmbeddedOptions {
    // SQLite file; ":memory:" keeps everything in memory (tests).
    std::string databasePath = ":memory:";
    PasswordHashCost passwordHashCost = PasswordHashCost::Interactive;
    // Source of "now" in microseconds since the epoch (server timestamps, sign-in times).
    std::function<int64_t()> clock;
    // Failed sign-ins for one e-mail within `throttleWindowMs` before "too-many-requests".
    int maxFailedSignIns = 5;
    int64_t throttleWindowMs = 5 * 60 * 1000;
    std::string storageBucket = "embedded";
    // Client requests obey the access rules (rules/ACCESS.md) for the signed-in account and
    // fail with "permission-denied" outside them. Off for tests that arrange documents freely.
    bool accessRules = false;
};

class Hooks;
class Core;

class EmbeddedBackend : public std::enable_shared_from_this<EmbeddedBackend> {
public:
    // Opens (and creates or migrates) the database. Throws cloud::Exception on failure.
    static std::shared_ptr<EmbeddedBackend> open(EmbeddedOptions options);
    ~EmbeddedBackend();

    BackendServices services();
    Hooks& hooks();

    // Service side, for the admin command and tests.
    // Writes platformOwners/{uid} with role "platform_owner".
    void markPlatformOwner(const std::string& uid);
    // Applies `writes` with service rights (no access rules), all or none.
    void writeAsService(const std::vector<Write>& writes);
    // The uid of the account with this e-mail (case-insensitive), or empty.
    std::string uidForEmail(const std::string& email);
    struct ResetRequest {
        int64_t id;
        std::string email;
        std::string uid;
        int64_t requestedAtMs;
    };
    std::vector<ResetRequest> passwordResetOutbox();
    // Serves calls of `name` from now on.
    void registerFunction(std::string name, std::function<QCoro::Task<Value>(Map)> handler);

    Core& core();

private:
    explicit EmbeddedBackend(std::shared_ptr<Core> core);
    std::shared_ptr<Core> m_core;
    BackendServices m_services;
};

// Test hooks. Operation names: "get", "query", "commit", "transaction.begin",
// "transaction.get", "transaction.commit", "watch", "auth.signIn", "auth.createUser",
// "auth.sendPasswordReset", "auth.reauthenticate", "auth.signOut", "storage.put",
// "storage.url", "storage.get", "functions.call". A path prefix, where given, limits a
// hook to calls that touch a path starting with it (document path or object path).
class Hooks {
public:
    // Every call fails with "unavailable" while offline.
    void setOffline(bool offline) { m_offline = offline; }
    bool offline() const { return m_offline; }

    // The next `times` matching calls fail with `error` and change nothing.
    void failNext(std::string operation, Exception error, int times = 1, std::string pathPrefix = {});

    // The next matching call waits, before it touches the store, until the handle is released.
    class Deferred {
    public:
        void release();
        void fail(Exception error);
        // Whether a call has reached the hook and is waiting.
        bool reached() const;
        struct State;
        explicit Deferred(std::shared_ptr<State> s) : m_state(std::move(s)) {}

    private:
        std::shared_ptr<State> m_state;
    };
    Deferred deferNext(std::string operation, std::string pathPrefix = {});

    // Counts calls that reached the backend, per operation (for tests that check "no call").
    int callCount(const std::string& operation) const;
    void resetCounts();

    // Called by the backend at the start of every operation: yields to the event loop once,
    // then applies the offline switch, injected failures and deferrals.
    [[nodiscard]] QCoro::Task<void> enter(std::string operation, std::vector<std::string> paths = {});

private:
    struct Failure {
        std::string operation;
        std::string prefix;
        Exception error;
        int remaining;
    };
    struct Deferral {
        std::string operation;
        std::string prefix;
        std::shared_ptr<Deferred::State> state;
    };
    bool m_offline = false;
    std::vector<Failure> m_failures;
    std::vector<Deferral> m_deferrals;
    std::vector<std::pair<std::string, int>> m_counts;
};

// Creates the default app's services on the embedded backend, once per process.
class EmbeddedProvider : public BackendProvider {
public:
    explicit EmbeddedProvider(EmbeddedOptions options) : m_options(std::move(options)) {}
    BackendServices createServices(const AppOptions& options) override;
    std::shared_ptr<EmbeddedBackend> backend() const { return m_backend; }

private:
    EmbeddedOptions m_options;
    std::shared_ptr<EmbeddedBackend> m_backend;
};

// The database file in the per-user application-data folder.
std::string defaultDatabasePath();

}  // namespace cloud::embedded
