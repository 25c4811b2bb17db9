// The harnesses of the conformance suite. Only this file knows a concrete backend.

#include "conformance_fixture.h"

#include <atomic>

#include "cloud/embedded/embedded_backend.h"
#include "cloud/rest/firestore_json.h"
#include "cloud/rest/rest_backend.h"
#include "rest/emulator_support.h"

namespace conformance {

namespace {

using cloud::embedded::EmbeddedBackend;
using cloud::embedded::Hooks;

const char* hookName(Operation op) {
    switch (op) {
        case Operation::Get:
            return "get";
        case Operation::Query:
            return "query";
        case Operation::Commit:
            return "commit";
        case Operation::TransactionBegin:
            return "transaction.begin";
        case Operation::TransactionGet:
            return "transaction.get";
        case Operation::TransactionCommit:
            return "transaction.commit";
        case Operation::Watch:
            return "watch";
        case Operation::Aggregation:
            return "aggregation";
    }
    return "";
}

class EmbeddedDeferredCall : public DeferredCall {
public:
    explicit EmbeddedDeferredCall(Hooks::Deferred d) : m_deferred(std::move(d)) {}
    bool reached() const override { return m_deferred.reached(); }
    void release() override { m_deferred.release(); }
    void fail(cloud::Exception error) override { m_deferred.fail(std::move(error)); }

private:
    Hooks::Deferred m_deferred;
};

// In-memory SQLite; a clock that moves on by one microsecond at every reading, so that two
// commits never share a server time by chance and "one time per commit" is really tested.
class EmbeddedHarness : public BackendHarness {
public:
    EmbeddedHarness() {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = ":memory:";
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        auto clock = m_clock;
        options.clock = [clock] { return clock->fetch_add(1) + 1; };
        m_backend = EmbeddedBackend::open(std::move(options));
    }

    std::shared_ptr<cloud::DocumentBackend> documents() override {
        return m_backend->services().documents;
    }
    bool supportsHooks() const override { return true; }
    void setOffline(bool offline) override { m_backend->hooks().setOffline(offline); }
    void failNext(Operation operation, cloud::Exception error, std::string pathPrefix) override {
        m_backend->hooks().failNext(hookName(operation), std::move(error), 1,
                                    std::move(pathPrefix));
    }
    std::unique_ptr<DeferredCall> deferNext(Operation operation, std::string pathPrefix) override {
        return std::make_unique<EmbeddedDeferredCall>(
            m_backend->hooks().deferNext(hookName(operation), std::move(pathPrefix)));
    }
    std::optional<cloud::Timestamp> serverNow() override {
        return cloud::Timestamp::fromMicrosecondsSinceEpoch(m_clock->fetch_add(1) + 1);
    }

    std::optional<int> callCount(Operation operation) const override {
        return m_backend->hooks().callCount(hookName(operation));
    }

private:
    // 2023-11-14T22:13:20Z: an ordinary present-day time.
    std::shared_ptr<std::atomic<int64_t>> m_clock =
        std::make_shared<std::atomic<int64_t>>(int64_t{1'700'000'000'000'000});
    std::shared_ptr<EmbeddedBackend> m_backend;
};

// The REST backend against the Firestore emulator, in a project of its own for every test. It has no
// fault-injection hooks (an emulator cannot be told to fail one call); what it counts are the
// requests that reached the wire.
class RestEmulatorHarness : public BackendHarness {
public:
    RestEmulatorHarness() : m_host(emulators::host("FIRESTORE")) {
        if (!m_host)
            return;
        emulators::clearFirestore(*m_host, m_project);
        cloud::rest::RestSettings settings;
        // These tests describe the store, not the application's access rules.
        settings.firestoreEmulatorAdminToken = "owner";
        settings.options.projectId = m_project;
        settings.firestoreEmulatorHost = *m_host;
        m_backend = cloud::rest::RestBackend::create(std::move(settings));
        m_backend->requests().keepBodies(true);
    }

    std::optional<std::string> skipReason(const std::string& testName) const override {
        if (!m_host)
            return emulators::notRunning("FIRESTORE");
        // Measured differences of the emulator from the store these tests describe.
        static const std::pair<const char*, const char*> kDivergences[] = {
            {"ValueTest.NegativeRealZeroKeepsItsSign",
             "the Firestore emulator stores -0.0 as 0.0 (the sign of a real zero is lost)"},
            {"WriteTest.WriteKindsLeaveExactlyTheDocumentExpected",
             "the Firestore emulator moves the fields a merge or an update names to the end of "
             "their map, so key order differs (the values are the expected ones)"},
            {"WriteTest.FieldDeletion",
             "the Firestore emulator moves the fields an update names to the end of their map, "
             "so key order differs (the values are the expected ones)"},
            {"AggregationTest.NewestDocumentsOfACollectionComeByIdDescending",
             "the Firestore emulator refuses a descending order by document id without a filter "
             "(\"Firestore does not support descending key scans\"); the data service reads the "
             "whole list instead where a backend refuses it"},
            {"InputTest.UnusualButValidIdsWorkEverywhere",
             "the Firestore emulator trims blanks around ids in a request URL, so a query of a "
             "subcollection below the id \" spaced out \" finds nothing"},
        };
        for (const auto& [name, why] : kDivergences)
            if (testName == name)
                return std::string(why);
        return std::nullopt;
    }

    std::shared_ptr<cloud::DocumentBackend> documents() override {
        return m_backend->services().documents;
    }
    bool supportsHooks() const override { return false; }
    void setOffline(bool) override {}
    void failNext(Operation, cloud::Exception, std::string) override {}
    std::unique_ptr<DeferredCall> deferNext(Operation, std::string) override { return nullptr; }

    // The emulator's clock: the update time of a write to a document of its own.
    std::optional<cloud::Timestamp> serverNow() override {
        // A write that changes nothing keeps its old update time: every reading writes anew.
        const QByteArray write = R"({"fields":{"n":{"integerValue":")" +
                                QByteArray::number(++m_clockReadings) + R"("}}})";
        auto r = emulators::request(
            "PATCH", emulators::firestoreRoot(*m_host, m_project) + "/conformance-clock/now", write);
        auto body = cloud::rest::Json::parse(r.body.toStdString(), nullptr, false);
        if (r.status != 200 || !body.is_object() || !body.contains("updateTime"))
            throw std::runtime_error("the emulator's clock cannot be read: " + r.body.toStdString());
        return cloud::rest::parseTimestamp(body["updateTime"].get<std::string>());
    }

    std::optional<int> callCount(Operation operation) const override {
        return m_backend->requests().count(hookName(operation));
    }
    std::optional<std::string> lastRequestBody(Operation operation) const override {
        auto body = m_backend->requests().lastBody(hookName(operation));
        if (!body)
            return std::nullopt;
        return body->toStdString();
    }

private:
    std::optional<std::string> m_host;
    std::string m_project = emulators::freshProject();
    std::shared_ptr<cloud::rest::RestBackend> m_backend;
    long long m_clockReadings = 0;
};

}  // namespace

const std::vector<HarnessFactory>& harnesses() {
    static const std::vector<HarnessFactory> all = {
        {"Embedded", [] { return std::unique_ptr<BackendHarness>(new EmbeddedHarness()); }},
        {"RestEmulator", [] { return std::unique_ptr<BackendHarness>(new RestEmulatorHarness()); }},
    };
    return all;
}

}  // namespace conformance
