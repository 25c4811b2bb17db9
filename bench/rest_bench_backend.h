#pragma once

// The backend a REST benchmark runs on: the embedded one on a database file (/0) or the REST
// backend against the emulators (/1), with its call counts.

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/rest/rest_backend.h"

namespace benchbackend {

// kEmbeddedRules: the embedded backend with its access rules on, as the program runs it.
enum Kind { kEmbedded = 0, kRest = 1, kEmbeddedRules = 2 };

inline std::string env(const char* name) {
    return qEnvironmentVariable(name).trimmed().toStdString();
}

struct Backend {
    QTemporaryDir dir;
    std::shared_ptr<cloud::embedded::EmbeddedBackend> embedded;
    std::shared_ptr<cloud::rest::RestBackend> rest;
    cloud::BackendServices services;
    std::string skip;  // why the REST backend cannot run

    // `project` names the emulator project the REST backend uses.
    Backend(Kind kind, const std::string& project) {
        if (kind == kEmbedded || kind == kEmbeddedRules) {
            cloud::embedded::EmbeddedOptions options;
            options.databasePath = dir.filePath("bench.sqlite3").toStdString();
            options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
            options.accessRules = kind == kEmbeddedRules;
            embedded = cloud::embedded::EmbeddedBackend::open(options);
            services = embedded->services();
            return;
        }
        cloud::rest::RestSettings s;
        s.firestoreEmulatorHost = env("OSTREL_TEST_FIRESTORE_EMULATOR_HOST");
        s.authEmulatorHost = env("OSTREL_TEST_AUTH_EMULATOR_HOST");
        if (s.firestoreEmulatorHost.empty() || s.authEmulatorHost.empty()) {
            skip = "the Firestore and auth emulators are not running";
            return;
        }
        s.options.projectId = project;
        rest = cloud::rest::RestBackend::create(std::move(s));
        services = rest->services();
    }

    // Backend calls: HTTP requests for REST, backend entries for the embedded one.
    int calls() const {
        if (rest)
            return rest->requests().total();
        int n = 0;
        for (const char* op : {"get", "query", "commit", "transaction.begin", "transaction.get",
                               "transaction.commit"})
            n += embedded->hooks().callCount(op);
        return n;
    }
    // REST requests that waited one after another (0 on the embedded backend).
    int sequential() const { return rest ? rest->requests().sequential() : 0; }
    void resetCounts() {
        if (rest)
            rest->requests().reset();
        else
            embedded->hooks().resetCounts();
    }
};

// A fresh e-mail address for a benchmark's account.
inline std::string freshEmail(const std::string& prefix) {
    return prefix + std::to_string(QRandomGenerator::global()->generate64()) + "@example.com";
}

}  // namespace benchbackend
