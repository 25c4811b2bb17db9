#pragma once

// The backend for a real cloud project (or its local emulators): the public REST protocols of
// Cloud Firestore (v1), the Identity Toolkit and Secure Token APIs, Firebase Storage (v0) and
// callable functions, over Qt Network.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cloud/app.h"
#include "cloud/backend.h"
#include "cloud/embedded/embedded_backend.h"

namespace cloud::rest {

// Where each service lives and how the client talks to it. Emulator hosts ("127.0.0.1:8080")
// replace the production endpoints and switch to plain HTTP.
struct RestSettings {
    AppOptions options;
    std::string firestoreEmulatorHost;
    // Sent to the Firestore emulator (and only to an emulator) instead of the user's token:
    // its administrator token "owner" passes no access rules. For tests of the store itself.
    std::string firestoreEmulatorAdminToken;
    std::string authEmulatorHost;
    std::string storageEmulatorHost;
    std::string functionsEmulatorHost;
    std::string functionsRegion = "us-central1";
    // Every request fails with "deadline-exceeded" after this long.
    std::chrono::milliseconds requestTimeout{15000};
    // Watched queries are re-run this often (and after every write of this program).
    std::chrono::milliseconds watchInterval{2000};
    // The signed-in user's session (refresh token included); empty: no file, memory only.
    QString sessionFile;
    // Emulators are spoken to over plain HTTP, tokens included: only loopback hosts
    // ("127.0.0.1", "localhost", "[::1]") are accepted unless this is set (the settings file's
    // "allowRemoteEmulatorHosts": true, or OSTREL_ALLOW_REMOTE_EMULATOR_HOSTS=1).
    bool allowRemoteEmulatorHosts = false;

    // Throws Exception("invalid-argument") naming the first emulator host that is not on
    // loopback, unless allowRemoteEmulatorHosts.
    void checkEmulatorHosts() const;

    // Whether any service has somewhere to go: a project id or an emulator host.
    bool configured() const;
    // Emulator hosts from FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST,
    // FIREBASE_STORAGE_EMULATOR_HOST and FUNCTIONS_EMULATOR_HOST, where set.
    void readEmulatorHostsFromEnvironment();
    // Options and emulator hosts from a JSON settings file (keys as in the README); a missing
    // file changes nothing. Throws Exception("invalid-argument") for a malformed file.
    void readSettingsFile(const QString& path);
    // The session file for `projectId` in the per-user application-data folder.
    static QString defaultSessionFile(const std::string& projectId);
    // OSTREL_BACKEND_SETTINGS when set, else "cloud-backend.json" in the application-data folder.
    static QString defaultSettingsFile();
};

// Requests that reached the wire, per operation ("get", "query", "commit",
// "transaction.begin", "transaction.get", "transaction.commit", "transaction.rollback",
// "watch", "auth.*", "storage.*", "functions.call").
class RequestCounter {
public:
    void add(const std::string& operation) { ++m_counts[operation]; }
    int count(const std::string& operation) const {
        auto it = m_counts.find(operation);
        return it == m_counts.end() ? 0 : it->second;
    }
    int total() const {
        int n = 0;
        for (const auto& [op, c] : m_counts)
            n += c;
        return n;
    }
    void reset() {
        m_counts.clear();
        m_bodies.clear();
        m_sequential = 0;
    }
    // A request on the wire and its end. A request waits, one after another, for every request
    // that ended before it started; `sequential` is the longest such chain since the last reset,
    // the number of round trips whose latencies add up (overlapping requests share one).
    int started() const { return m_sequential + 1; }
    void finished(int depth) { m_sequential = std::max(m_sequential, depth); }
    int sequential() const { return m_sequential; }
    const std::map<std::string, int>& counts() const { return m_counts; }

    // For tests: keep the body of the last document request of each operation (never those of
    // sign-in and tokens, which carry secrets).
    void keepBodies(bool keep) { m_keepBodies = keep; }
    void noteBody(const std::string& operation, const QByteArray& body) {
        if (m_keepBodies && operation.rfind("auth.", 0) != 0)
            m_bodies[operation] = body;
    }
    std::optional<QByteArray> lastBody(const std::string& operation) const {
        auto it = m_bodies.find(operation);
        if (it == m_bodies.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, int> m_counts;
    std::map<std::string, QByteArray> m_bodies;
    bool m_keepBodies = false;
    int m_sequential = 0;
};

class RestBackend {
public:
    // Throws Exception("invalid-argument") when a service has neither a project nor an emulator.
    static std::shared_ptr<RestBackend> create(RestSettings settings);
    ~RestBackend();

    BackendServices services() const { return m_services; }
    const RestSettings& settings() const { return m_settings; }
    RequestCounter& requests() { return *m_counter; }

private:
    explicit RestBackend(RestSettings settings);
    RestSettings m_settings;
    std::shared_ptr<RequestCounter> m_counter;
    BackendServices m_services;
};

// The host's provider: the REST backend when the options name a project or an emulator host
// is set (environment or settings file), the embedded backend otherwise. It stays an
// EmbeddedProvider, so that a program without any configuration runs as before.
class ConfiguredProvider : public embedded::EmbeddedProvider {
public:
    ConfiguredProvider(embedded::EmbeddedOptions embedded, QString settingsFile);
    BackendServices createServices(const AppOptions& options) override;
    // The REST backend in use, or nullptr while the embedded one serves.
    std::shared_ptr<RestBackend> restBackend() const { return m_rest; }

    // The settings that `options` lead to, with the environment and the settings file.
    RestSettings settingsFor(const AppOptions& options) const;

private:
    QString m_settingsFile;
    std::shared_ptr<RestBackend> m_rest;
};

}  // namespace cloud::rest
