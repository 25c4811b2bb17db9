#pragma once

// The seam between the client API and a concrete backend (embedded SQLite, or a REST client
// for a real cloud project). The client API validates paths and values before calling in,
// so a backend receives only well-formed requests. Every call completes on the UI thread.

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cloud/exception.h"
#include "cloud/path.h"
#include "cloud/value.h"

namespace cloud {

// The value at a (dotted) field path inside `map`, or nullptr when absent.
const Value* lookupField(const Map& map, const FieldPath& field);

struct DocumentData {
    ResourcePath path;
    bool exists = false;
    Map data;
};

struct FieldFilter {
    FieldPath field;  // may be the document id
    Value value;      // equality; null and NaN match the fields that are null / NaN
};

struct OrderBy {
    FieldPath field;
    bool descending = false;
};

struct QuerySpec {
    ResourcePath collection;  // a collection path
    std::vector<FieldFilter> filters;
    // In the order given; ties after the last are broken by document id in its direction.
    std::vector<OrderBy> orders;
    std::optional<long> limit;
};

// One document of a query's result as it is read: its id and fields, valid only during the call.
using DocumentVisitor = std::function<void(const std::string& id, const Map& data)>;

// One figure of an aggregation query: the number of matching documents, or the sum of a
// field over them (as the document database sums: only numbers count; integers stay an
// integer until the sum overflows, then it is a real; any real makes it a real; none gives 0).
// As the service does, a request with sums takes in only the documents that hold every summed
// field (of any type), for its counts as well.
struct Aggregation {
    enum class Kind { Count, Sum };
    Kind kind = Kind::Count;
    FieldPath field;  // for Sum
};

// Adds up one aggregation over documents as they are read.
class AggregationAccumulator {
public:
    AggregationAccumulator(Aggregation aggregation) : m_aggregation(std::move(aggregation)) {}
    void add(const Map& document);
    // A value of a Sum's field (or anything, for a Count).
    void addValue(const Value* value);
    Value result() const;

private:
    Aggregation m_aggregation;
    int64_t m_count = 0;
    int64_t m_integerSum = 0;
    double m_realSum = 0;
    bool m_real = false;
};

// Whether `document` takes part in a request of `aggregations` (it holds every summed field).
bool takesPart(const Map& document, const std::vector<Aggregation>& aggregations);
// The figures of `aggregations` of `query`, given every document the query returns without its
// limit, in the query's order. With sums, the limit keeps the first documents ordered by the
// query's order, then the summed fields (as the service orders them), then the id.
std::vector<Value> aggregateQuery(const QuerySpec& query, std::vector<DocumentData> documents,
                                  const std::vector<Aggregation>& aggregations);
// The figures of `aggregations` over `documents`, in their order.
std::vector<Value> aggregateDocuments(const std::vector<DocumentData>& documents,
                                      const std::vector<Aggregation>& aggregations);

struct Write {
    enum class Kind { Set, MergeSet, Update, Delete };
    Kind kind = Kind::Set;
    ResourcePath path;
    Map data;  // for Update: keys are dotted field paths
};

// A live subscription; destroying it cancels delivery.
class WatchHandle {
public:
    virtual ~WatchHandle() = default;
};

class TransactionSession {
public:
    virtual ~TransactionSession() = default;
    virtual QCoro::Task<DocumentData> get(ResourcePath path) = 0;
    // Several reads at once, in the order of `paths`; by default one get() after another.
    virtual QCoro::Task<std::vector<DocumentData>> getAll(std::vector<ResourcePath> paths);
    // Applies the writes if nothing read has changed since; throws Exception("aborted") when
    // it has, so that the caller can run the handler again.
    virtual QCoro::Task<void> commit(std::vector<Write> writes) = 0;
    virtual QCoro::Task<void> rollback() = 0;
};

class DocumentBackend {
public:
    virtual ~DocumentBackend() = default;
    virtual std::string generateId() = 0;
    virtual QCoro::Task<DocumentData> getDocument(ResourcePath path) = 0;
    virtual QCoro::Task<std::vector<DocumentData>> runQuery(QuerySpec query) = 0;
    // The query's documents handed to `visit` one at a time, in the query's order, for a reader
    // that converts each and keeps none of the maps. The default runs the query and visits its
    // result; a backend may decode each document into one reused map instead. A failure (a
    // refusal included) ends the read with the error, possibly after some visits.
    virtual QCoro::Task<void> visitQuery(QuerySpec query, DocumentVisitor visit);
    // The figures of `aggregations` over the query's result, in their order. The default reads
    // the documents and adds them up; backends answer it without sending the documents.
    virtual QCoro::Task<std::vector<Value>> runAggregation(QuerySpec query,
                                                           std::vector<Aggregation> aggregations);
    // All writes take effect together or none does.
    virtual QCoro::Task<void> commit(std::vector<Write> writes) = 0;
    virtual QCoro::Task<std::unique_ptr<TransactionSession>> beginTransaction() = 0;
    // Delivers the full result at once and after every change to it, until the handle dies.
    virtual std::unique_ptr<WatchHandle> watchQuery(
        QuerySpec query, std::function<void(std::vector<DocumentData>)> onResult,
        std::function<void(const Exception&)> onError) = 0;
    virtual std::unique_ptr<WatchHandle> watchDocument(
        ResourcePath path, std::function<void(DocumentData)> onResult,
        std::function<void(const Exception&)> onError) = 0;
};

struct UserRecord {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    bool emailVerified = false;
    int64_t creationTimeMs = 0;
    int64_t lastSignInTimeMs = 0;
};

class AuthBackend {
public:
    virtual ~AuthBackend() = default;
    virtual std::optional<UserRecord> currentUser() const = 0;
    virtual QCoro::Task<UserRecord> signInWithEmailAndPassword(std::string email,
                                                               std::string password) = 0;
    virtual QCoro::Task<UserRecord> createUserWithEmailAndPassword(std::string email,
                                                                   std::string password) = 0;
    virtual QCoro::Task<void> sendPasswordResetEmail(std::string email) = 0;
    virtual QCoro::Task<void> reauthenticate(std::string email, std::string password) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Delivers the current state once (on the next event-loop turn) and every change after.
    virtual std::unique_ptr<WatchHandle> watchAuthState(
        std::function<void(std::optional<UserRecord>)> onChange) = 0;
};

class StorageBackend {
public:
    virtual ~StorageBackend() = default;
    virtual QCoro::Task<void> putData(std::string path, QByteArray bytes,
                                      std::string contentType) = 0;
    virtual QCoro::Task<std::string> downloadUrl(std::string path) = 0;
    virtual QCoro::Task<QByteArray> getData(std::string path, qint64 maxSize) = 0;
};

class FunctionsBackend {
public:
    virtual ~FunctionsBackend() = default;
    virtual QCoro::Task<Value> call(std::string name, Map data) = 0;
};

// The services of one backend app.
struct BackendServices {
    std::shared_ptr<DocumentBackend> documents;
    std::shared_ptr<AuthBackend> auth;
    std::shared_ptr<StorageBackend> storage;
    std::shared_ptr<FunctionsBackend> functions;
};

}  // namespace cloud
