#pragma once

// The document-database conformance suite runs against the client API only. A harness hides
// the backend behind it (today the embedded one; later a REST backend against an emulator),
// and every suite is instantiated once per harness. Tests that need fault injection skip on a
// harness without hooks.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "cloud/exception.h"
#include "cloud/firestore.h"
#include "cloud/value.h"
#include "support/await.h"

namespace cloud {
// Readable failure messages for values and maps.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.debugString();
}
inline void PrintTo(const Map& m, std::ostream* os) {
    *os << Value(m).debugString();
}
inline void PrintTo(const Timestamp& t, std::ostream* os) {
    *os << t.micros << "us";
}
}  // namespace cloud

namespace conformance {

// The backend operations a hook can target.
enum class Operation {
    Get,
    Query,
    Commit,
    TransactionBegin,
    TransactionGet,
    TransactionCommit,
    Watch,
    Aggregation
};

// A call held before it touches the store, until released or failed.
class DeferredCall {
public:
    virtual ~DeferredCall() = default;
    virtual bool reached() const = 0;
    virtual void release() = 0;
    virtual void fail(cloud::Exception error) = 0;
};

class BackendHarness {
public:
    virtual ~BackendHarness() = default;
    virtual std::shared_ptr<cloud::DocumentBackend> documents() = 0;

    // Why `testName` ("Suite.Test") cannot run on this harness (its backend is not running, or
    // it is known to behave otherwise there), or nothing when it can.
    virtual std::optional<std::string> skipReason(const std::string& testName) const {
        (void)testName;
        return std::nullopt;
    }

    // Whether the hooks below work; without them, tests that need them skip.
    virtual bool supportsHooks() const = 0;
    // While offline every call fails with "unavailable".
    virtual void setOffline(bool offline) = 0;
    // The next matching call fails with `error` and changes nothing. An empty prefix matches
    // every path; otherwise the call must touch a document path starting with it.
    virtual void failNext(Operation operation, cloud::Exception error,
                          std::string pathPrefix = {}) = 0;
    void failNextCommit(std::string pathPrefix, cloud::Exception error) {
        failNext(Operation::Commit, std::move(error), std::move(pathPrefix));
    }
    virtual std::unique_ptr<DeferredCall> deferNext(Operation operation,
                                                    std::string pathPrefix = {}) = 0;

    // The backend's own clock, read now, when the harness can see it: server timestamps are
    // checked against it. The embedded harness's clock moves on at every reading, so two
    // readings never give the same time.
    virtual std::optional<cloud::Timestamp> serverNow() = 0;

    // How many calls of `operation` have reached the backend so far, when the harness can
    // count them: the client refuses bad input before calling in.
    virtual std::optional<int> callCount(Operation operation) const = 0;
    // Calls that reach the backend outside a transaction, and commits of transactions
    // (beginning one and its reads are the handler's business).
    // The body of the last request of `operation` that reached the wire, where the backend has
    // a wire (the REST backend); the tests check there that it is what the client libraries send.
    virtual std::optional<std::string> lastRequestBody(Operation operation) const {
        (void)operation;
        return std::nullopt;
    }

    std::optional<int> backendCalls() const {
        return sum({Operation::Get, Operation::Query, Operation::Commit});
    }
    std::optional<int> transactionCommits() const {
        return callCount(Operation::TransactionCommit);
    }

private:
    std::optional<int> sum(std::initializer_list<Operation> ops) const {
        int total = 0;
        for (auto op : ops) {
            auto n = callCount(op);
            if (!n)
                return std::nullopt;
            total += *n;
        }
        return total;
    }
};

struct HarnessFactory {
    std::string name;
    std::function<std::unique_ptr<BackendHarness>()> make;
};

// Every harness the suites run against.
const std::vector<HarnessFactory>& harnesses();

inline void PrintTo(const HarnessFactory& h, std::ostream* os) {
    *os << h.name;
}

inline std::string harnessName(const ::testing::TestParamInfo<HarnessFactory>& info) {
    return info.param.name;
}

// A fresh, empty backend for every test.
class ConformanceTest : public ::testing::TestWithParam<HarnessFactory> {
protected:
    void SetUp() override {
        m_harness = GetParam().make();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // "Backends/ValueTest.Case/RestEmulator" -> "ValueTest.Case"
        if (auto slash = name.find('/'); slash != std::string::npos)
            name = name.substr(slash + 1);
        if (auto slash = name.rfind('/'); slash != std::string::npos)
            name = name.substr(0, slash);
        if (auto reason = m_harness->skipReason(name))
            GTEST_SKIP() << GetParam().name << ": " << *reason;
        m_db.emplace(m_harness->documents());
    }
    void TearDown() override {
        m_db.reset();
        m_harness.reset();
    }

    cloud::Firestore& db() { return *m_db; }
    BackendHarness& harness() { return *m_harness; }

    // Plain set, awaited; fails the test when the write fails.
    void put(const std::string& path, cloud::Map data) {
        testsupport::await(db().doc(path).set(std::move(data)));
    }
    // The document's fields, or nothing when it does not exist.
    std::optional<cloud::Map> read(const std::string& path) {
        auto snap = testsupport::await(db().doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }
    // The value at a dotted field of a document, or null when either is missing.
    cloud::Value field(const std::string& path, const cloud::FieldPath& field) {
        return testsupport::await(db().doc(path).get()).get(field);
    }
    std::vector<std::string> ids(const cloud::Query& query) {
        std::vector<std::string> out;
        auto snap = testsupport::await(query.get());
        for (const auto& d : snap.docs())
            out.push_back(d.id());
        return out;
    }
    std::vector<std::pair<std::string, cloud::Map>> contents(const cloud::Query& query) {
        std::vector<std::pair<std::string, cloud::Map>> out;
        auto snap = testsupport::await(query.get());
        for (const auto& d : snap.docs())
            out.emplace_back(d.id(), d.data());
        return out;
    }

private:
    std::unique_ptr<BackendHarness> m_harness;
    std::optional<cloud::Firestore> m_db;
};

#define CONFORMANCE_REQUIRE_HOOKS()                                             \
    do {                                                                        \
        if (!harness().supportsHooks())                                         \
            GTEST_SKIP() << GetParam().name << " has no fault-injection hooks"; \
    } while (0)

#define CONFORMANCE_SUITE(suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::ValuesIn(conformance::harnesses()), \
                             conformance::harnessName)

// The cloud::Exception that `task` fails with, or nothing (and a test failure) when it
// succeeds or fails otherwise.
inline std::optional<cloud::Exception> cloudErrorOf(QCoro::Task<void> task) {
    try {
        testsupport::await(std::move(task));
    } catch (const cloud::Exception& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with a non-cloud error: " << e.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "succeeded, but an error was expected";
    return std::nullopt;
}

// One write of a document, as a value for tables of cases.
using DocWrite = std::function<QCoro::Task<void>(cloud::DocumentReference)>;
inline DocWrite setTo(cloud::Map data) {
    return [data](cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.set(data); };
}
inline DocWrite mergeWith(cloud::Map data) {
    return [data](cloud::DocumentReference r) -> QCoro::Task<void> {
        co_await r.set(data, cloud::SetOptions::Merge());
    };
}
inline DocWrite updateWith(cloud::Map data) {
    return [data](cloud::DocumentReference r) -> QCoro::Task<void> { co_await r.update(data); };
}

// Expects `task` to fail with `code`, with a message that is not empty.
inline void expectCloudError(QCoro::Task<void> task, const std::string& code) {
    if (auto e = cloudErrorOf(std::move(task))) {
        EXPECT_EQ(e->code(), code) << e->message();
        EXPECT_FALSE(e->message().empty()) << "the error " << e->code() << " has no message";
    }
}

// Whatever a listener delivered, in order.
struct QueryRecorder {
    std::vector<std::vector<std::pair<std::string, cloud::Map>>> results;
    std::vector<cloud::Exception> errors;

    cloud::QueryListener onNext() {
        return [this](const cloud::QuerySnapshot& snap) {
            std::vector<std::pair<std::string, cloud::Map>> r;
            for (const auto& d : snap.docs())
                r.emplace_back(d.id(), d.data());
            results.push_back(std::move(r));
        };
    }
    cloud::ErrorListener onError() {
        return [this](const cloud::Exception& e) { errors.push_back(e); };
    }
    std::vector<std::string> lastIds() const {
        std::vector<std::string> out;
        if (!results.empty())
            for (const auto& [id, data] : results.back())
                out.push_back(id);
        return out;
    }
    bool waitForResults(size_t n) {
        return testsupport::waitUntil([&] { return results.size() >= n; });
    }
};

struct DocumentRecorder {
    std::vector<std::optional<cloud::Map>> results;  // nothing = the document did not exist
    std::vector<cloud::Exception> errors;

    cloud::DocumentListener onNext() {
        return [this](const cloud::DocumentSnapshot& snap) {
            results.push_back(snap.exists() ? std::optional<cloud::Map>(snap.data())
                                            : std::nullopt);
        };
    }
    cloud::ErrorListener onError() {
        return [this](const cloud::Exception& e) { errors.push_back(e); };
    }
    bool waitForResults(size_t n) {
        return testsupport::waitUntil([&] { return results.size() >= n; });
    }
};

}  // namespace conformance
