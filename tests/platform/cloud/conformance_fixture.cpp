// The harnesses of the conformance suite. Only this file knows a concrete backend.

#include "conformance_fixture.h"

#include <atomic>

#include "cloud/embedded/embedded_backend.h"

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

}  // namespace

const std::vector<HarnessFactory>& harnesses() {
    static const std::vector<HarnessFactory> all = {
        {"Embedded", [] { return std::unique_ptr<BackendHarness>(new EmbeddedHarness()); }},
    };
    return all;
}

}  // namespace conformance
