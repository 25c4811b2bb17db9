#pragma once

// The document database client: copyable references, queries, batches, transactions
// and snapshot listeners, over any DocumentBackend.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cloud/backend.h"

namespace cloud {

class CollectionReference;
class Firestore;

class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(std::shared_ptr<DocumentBackend> backend, DocumentData data)
        : m_backend(std::move(backend)), m_data(std::move(data)) {}

    const std::string& id() const { return m_data.path.last(); }
    bool exists() const { return m_data.exists; }
    // The field map; empty when the document does not exist.
    const Map& data() const { return m_data.data; }
    // Value at a dotted field path, or null when absent.
    const Value& get(const FieldPath& field) const;
    class DocumentReference reference() const;

private:
    std::shared_ptr<DocumentBackend> m_backend;
    DocumentData m_data;
};

class QuerySnapshot {
public:
    QuerySnapshot() = default;
    explicit QuerySnapshot(std::vector<DocumentSnapshot> docs) : m_docs(std::move(docs)) {}
    const std::vector<DocumentSnapshot>& docs() const { return m_docs; }
    size_t size() const { return m_docs.size(); }
    bool empty() const { return m_docs.empty(); }

private:
    std::vector<DocumentSnapshot> m_docs;
};

// What an aggregation query adds up (Cloud Firestore's count() and sum(field)).
class AggregateField {
public:
    static AggregateField count() { return AggregateField(Aggregation{Aggregation::Kind::Count, {}}); }
    static AggregateField sum(FieldPath field) {
        return AggregateField(Aggregation{Aggregation::Kind::Sum, std::move(field)});
    }
    const Aggregation& aggregation() const { return m_aggregation; }

private:
    explicit AggregateField(Aggregation a) : m_aggregation(std::move(a)) {}
    Aggregation m_aggregation;
};

class AggregateQuerySnapshot {
public:
    AggregateQuerySnapshot() = default;
    explicit AggregateQuerySnapshot(std::vector<Value> values) : m_values(std::move(values)) {}
    // The figure of the aggregation at `index`, in the order they were asked for: an integer
    // for a count, an integer or a real for a sum.
    const Value& get(size_t index) const { return m_values.at(index); }
    // The first figure as a count.
    int64_t count() const { return m_values.empty() ? 0 : m_values.front().asInteger(); }
    const std::vector<Value>& values() const { return m_values; }

private:
    std::vector<Value> m_values;
};

// The figures of a query's result, computed by the store without reading the documents.
class AggregateQuery {
public:
    AggregateQuery(std::shared_ptr<DocumentBackend> backend, QuerySpec spec,
                   std::vector<Aggregation> aggregations)
        : m_backend(std::move(backend)),
          m_spec(std::move(spec)),
          m_aggregations(std::move(aggregations)) {}
    [[nodiscard]] QCoro::Task<AggregateQuerySnapshot> get() const;

private:
    std::shared_ptr<DocumentBackend> m_backend;
    QuerySpec m_spec;
    std::vector<Aggregation> m_aggregations;
};

// Cancels its listener when destroyed or when remove() is called. Move-only.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::unique_ptr<WatchHandle> handle)
        : m_handle(std::move(handle)) {}
    void remove() { m_handle.reset(); }
    bool active() const { return m_handle != nullptr; }

private:
    std::unique_ptr<WatchHandle> m_handle;
};

struct SetOptions {
    bool merge = false;
    static SetOptions Merge() { return SetOptions{true}; }
};

using QueryListener = std::function<void(const QuerySnapshot&)>;
using DocumentListener = std::function<void(const DocumentSnapshot&)>;
using ErrorListener = std::function<void(const Exception&)>;

class DocumentReference {
public:
    DocumentReference() = default;
    DocumentReference(std::shared_ptr<DocumentBackend> backend, ResourcePath path)
        : m_backend(std::move(backend)), m_path(std::move(path)) {}

    std::string id() const { return m_path.empty() ? std::string() : m_path.last(); }
    std::string path() const { return m_path.toString(); }
    const ResourcePath& resourcePath() const { return m_path; }
    CollectionReference parent() const;
    // A subcollection; `id` is one segment ("/" inside it is an error at use).
    CollectionReference collection(std::string id) const;

    [[nodiscard]] QCoro::Task<DocumentSnapshot> get() const;
    [[nodiscard]] QCoro::Task<void> set(Map data, SetOptions options = {}) const;
    // Fails with "not-found" when the document does not exist. Keys may be dotted paths.
    [[nodiscard]] QCoro::Task<void> update(Map data) const;
    // Succeeds for a missing document; subcollections stay.
    [[nodiscard]] QCoro::Task<void> remove() const;

    ListenerRegistration addSnapshotListener(DocumentListener onNext,
                                             ErrorListener onError = {}) const;

    bool operator==(const DocumentReference& o) const { return m_path == o.m_path; }
    std::shared_ptr<DocumentBackend> backend() const { return m_backend; }

private:
    std::shared_ptr<DocumentBackend> m_backend;
    ResourcePath m_path;
};

class Query {
public:
    Query() = default;
    Query(std::shared_ptr<DocumentBackend> backend, QuerySpec spec)
        : m_backend(std::move(backend)), m_spec(std::move(spec)) {}

    // Equality filters; at most two of them (the forms the system uses). Null and NaN match
    // the documents whose field is null / NaN.
    Query where(FieldPath field, Value value) const;
    Query whereDocumentId(std::string id) const {
        return where(FieldPath::documentId(), Value(std::move(id)));
    }
    // Orders chain: each further one breaks the ties of those before it.
    Query orderBy(FieldPath field, bool descending = false) const;
    Query limit(long count) const;

    [[nodiscard]] QCoro::Task<QuerySnapshot> get() const;
    // The documents of get() handed to `visit` one at a time (id and fields, valid during the
    // call only), for converting a long list without keeping a map per document.
    [[nodiscard]] QCoro::Task<void> forEach(DocumentVisitor visit) const;
    // The number of documents the query returns.
    AggregateQuery count() const;
    // Several figures in one request (at most five, as the service allows).
    AggregateQuery aggregate(std::vector<AggregateField> fields) const;
    ListenerRegistration addSnapshotListener(QueryListener onNext,
                                             ErrorListener onError = {}) const;

    const QuerySpec& spec() const { return m_spec; }

protected:
    std::shared_ptr<DocumentBackend> m_backend;
    QuerySpec m_spec;
};

class CollectionReference : public Query {
public:
    CollectionReference() = default;
    CollectionReference(std::shared_ptr<DocumentBackend> backend, ResourcePath path);

    std::string id() const {
        return m_spec.collection.empty() ? std::string() : m_spec.collection.last();
    }
    std::string path() const { return m_spec.collection.toString(); }
    // A new document with a generated id.
    DocumentReference doc() const;
    // The document `id` (one segment; "/" inside it is an error at use, never a deeper path).
    DocumentReference doc(std::string id) const;
    // Stores `data` under a generated id and returns its reference.
    [[nodiscard]] QCoro::Task<DocumentReference> add(Map data) const;
};

class WriteBatch {
public:
    explicit WriteBatch(std::shared_ptr<DocumentBackend> backend) : m_backend(std::move(backend)) {}
    WriteBatch& set(const DocumentReference& ref, Map data, SetOptions options = {});
    WriteBatch& update(const DocumentReference& ref, Map data);
    WriteBatch& remove(const DocumentReference& ref);
    size_t size() const { return m_writes.size(); }
    // All or nothing. A batch commits once.
    [[nodiscard]] QCoro::Task<void> commit();

private:
    std::shared_ptr<DocumentBackend> m_backend;
    std::vector<Write> m_writes;
    std::optional<Exception> m_error;  // first invalid write, reported at commit
    bool m_committed = false;
};

class Transaction {
public:
    Transaction(std::shared_ptr<DocumentBackend> backend,
                std::unique_ptr<TransactionSession> session);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Every read comes before the first write.
    [[nodiscard]] QCoro::Task<DocumentSnapshot> get(DocumentReference ref);
    // Several documents in one read (one round trip on the REST backend), in the given order.
    [[nodiscard]] QCoro::Task<std::vector<DocumentSnapshot>> getAll(
        std::vector<DocumentReference> refs);
    Transaction& set(const DocumentReference& ref, Map data, SetOptions options = {});
    Transaction& update(const DocumentReference& ref, Map data);
    Transaction& remove(const DocumentReference& ref);

private:
    friend class Firestore;
    std::shared_ptr<DocumentBackend> m_backend;
    std::unique_ptr<TransactionSession> m_session;
    std::vector<Write> m_writes;
    std::optional<Exception> m_error;
};

class Firestore {
public:
    explicit Firestore(std::shared_ptr<DocumentBackend> backend) : m_backend(std::move(backend)) {}

    // The database of the default app; throws Exception("no-app") before initialisation.
    static Firestore& instance();

    CollectionReference collection(std::string_view path) const;
    DocumentReference doc(std::string_view path) const;
    WriteBatch batch() const { return WriteBatch(m_backend); }

    // Runs `handler` (reads, then writes) until its writes commit against unchanged reads,
    // at most `maxAttempts` times, then fails with "aborted". An error raised by the
    // handler ends the transaction without writing and reaches the caller unchanged.
    template <typename Handler>
    auto runTransaction(Handler handler, int maxAttempts = 5)
        -> std::invoke_result_t<Handler, Transaction&>;

    const std::shared_ptr<DocumentBackend>& backend() const { return m_backend; }

private:
    // `body` lives in the awaiting caller's frame.
    [[nodiscard]] QCoro::Task<void> runTransactionImpl(
        const std::function<QCoro::Task<void>(Transaction&)>* body, int maxAttempts);
    std::shared_ptr<DocumentBackend> m_backend;
};

namespace detail {
template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
    using type = T;
};
}  // namespace detail

template <typename Handler>
auto Firestore::runTransaction(Handler handler, int maxAttempts)
    -> std::invoke_result_t<Handler, Transaction&> {
    using R = typename detail::TaskResult<std::invoke_result_t<Handler, Transaction&>>::type;
    // The body is a named local handed over by pointer: g++ 12 mishandles non-trivial
    // temporaries inside a co_await expression.
    if constexpr (std::is_void_v<R>) {
        std::function<QCoro::Task<void>(Transaction&)> body =
            [&handler](Transaction& t) -> QCoro::Task<void> { co_await handler(t); };
        co_await runTransactionImpl(&body, maxAttempts);
    } else {
        std::optional<R> out;
        std::function<QCoro::Task<void>(Transaction&)> body =
            [&handler, &out](Transaction& t) -> QCoro::Task<void> {
            out.emplace(co_await handler(t));
        };
        co_await runTransactionImpl(&body, maxAttempts);
        co_return std::move(*out);
    }
}

}  // namespace cloud
