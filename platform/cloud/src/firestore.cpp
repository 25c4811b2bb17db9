/*
 * Turns references, queries, batches and transactions into requests to a shared DocumentBackend
 * and wraps the answers in snapshots. Awaitable calls validate before they contact the backend and
 * surface errors when awaited, whereas listeners pass the same errors to their callback. Batches
 * and transactions only queue writes, remembering the first malformed one until commit. A
 * transaction handler is run again with a new session when its commit is aborted, up to a given
 * number of attempts.
 */
#include "cloud/firestore.h"

#include <async/async.h>

#include "cloud/app.h"
#include "aggregation.h"
#include "validation.h"

namespace cloud {

namespace {

// Returns a second owning pointer. Callers keep it in their coroutine frame, so the backend
// survives the await even if the reference or query it came from does not.
std::shared_ptr<DocumentBackend> require(const std::shared_ptr<DocumentBackend>& backend) {
    if (!backend)
        throw Exception(codes::kNoApp, "The document database is not initialised.");
    return backend;
}

// Does no checking; callers validate the write before it is sent, or through queueWrite.
Write makeWrite(Write::Kind kind, const DocumentReference& ref, Map data) {
    Write w;
    w.kind = kind;
    w.path = ref.resourcePath();
    w.data = std::move(data);
    return w;
}

Write::Kind setKind(SetOptions options) {
    return options.merge ? Write::Kind::MergeSet : Write::Kind::Set;
}

// Batches and transactions collect their writes; the first malformed one is reported at commit.
void queueWrite(std::vector<Write>& writes, std::optional<Exception>& firstError, Write::Kind kind,
                const DocumentReference& ref, Map data) {
    auto w = makeWrite(kind, ref, std::move(data));
    // Only the first error is kept, and the malformed write is queued all the same. That does no
    // harm because a stored error stops the commit before the queue is sent.
    if (auto err = validation::checkWrite(w); err && !firstError)
        firstError = err;
    writes.push_back(std::move(w));
}

// Reports a request that cannot start to the error listener on the next event-loop turn.
void postError(const ErrorListener& onError, const Exception& e) {
    // Without a listener the error is logged, so it does not vanish.
    if (!onError) {
        qWarning().noquote() << "Listener failed:" << QString::fromStdString(e.message());
        return;
    }
    // Posting lets the caller receive its registration before the callback runs. Listener and
    // exception are captured by copy because the originals are gone by then.
    async::post([onError, e] { onError(e); });
}

}  // namespace

// For "a.b" in {a: {b: 1}} the first step descends into a and the second returns the value 1; in
// {a: 5} the value at a is no map, so the result is null. A field holding a null value gives a
// non-null pointer, which sets it apart from an absent field. The pointer refers into the map and
// is valid only while that map is unchanged.
const Value* lookupField(const Map& map, const FieldPath& field) {
    if (field.isDocumentId())
        return nullptr;
    const Map* current = &map;
    const auto& parts = field.parts();
    for (size_t i = 0; i < parts.size(); ++i) {
        const Value* v = current->find(parts[i]);
        if (!v)
            return nullptr;
        if (i + 1 == parts.size())
            return v;
        if (!v->isMap())
            return nullptr;
        current = &v->asMap();
    }
    return nullptr;
}

// An absent field yields a shared static value, so the returned reference is valid either way.
// Otherwise it points into this snapshot and must not outlive it.
const Value& DocumentSnapshot::get(const FieldPath& field) const {
    static const Value kNull;
    const Value* v = lookupField(m_data.data, field);
    return v ? *v : kNull;
}

DocumentReference DocumentSnapshot::reference() const {
    return DocumentReference(m_backend, m_data.path);
}

CollectionReference DocumentReference::parent() const {
    return CollectionReference(m_backend, m_path.parent());
}

CollectionReference DocumentReference::collection(std::string id) const {
    return CollectionReference(m_backend, m_path.child(std::move(id)));
}

// Backend and path are copied into the coroutine frame because this reference may be a temporary
// that is gone when the await resumes.
QCoro::Task<DocumentSnapshot> DocumentReference::get() const {
    auto backend = m_backend;
    auto path = m_path;
    require(backend);
    validation::requireDocumentPath(path);
    auto data = co_await backend->getDocument(path);
    co_return DocumentSnapshot(backend, std::move(data));
}

// The members are read only before the co_await; afterwards the reference may no longer exist. The
// write is validated first, so a malformed one does not reach the backend. update() and remove()
// follow the same steps.
QCoro::Task<void> DocumentReference::set(Map data, SetOptions options) const {
    auto backend = require(m_backend);
    auto w = makeWrite(setKind(options), *this, std::move(data));
    validation::requireValidWrite(w);
    std::vector<Write> writes;
    writes.push_back(std::move(w));
    co_await backend->commit(std::move(writes));
}

QCoro::Task<void> DocumentReference::update(Map data) const {
    auto backend = require(m_backend);
    auto w = makeWrite(Write::Kind::Update, *this, std::move(data));
    validation::requireValidWrite(w);
    std::vector<Write> writes;
    writes.push_back(std::move(w));
    co_await backend->commit(std::move(writes));
}

QCoro::Task<void> DocumentReference::remove() const {
    auto backend = require(m_backend);
    auto w = makeWrite(Write::Kind::Delete, *this, {});
    validation::requireValidWrite(w);
    std::vector<Write> writes;
    writes.push_back(std::move(w));
    co_await backend->commit(std::move(writes));
}

// Does not throw a cloud::Exception: a request that cannot start returns an empty registration,
// and the error follows through onError on a later event-loop turn.
ListenerRegistration DocumentReference::addSnapshotListener(DocumentListener onNext,
                                                            ErrorListener onError) const {
    try {
        auto backend = require(m_backend);
        validation::requireDocumentPath(m_path);
        // The callback is handed to the backend, so a strong pointer in it could keep the backend
        // alive through itself. If the backend is gone when an event arrives, the event is
        // dropped.
        std::weak_ptr<DocumentBackend> weak = backend;
        auto handle = backend->watchDocument(
            m_path,
            [weak, onNext](DocumentData data) {
                if (auto b = weak.lock())
                    onNext(DocumentSnapshot(b, std::move(data)));
            },
            onError);
        return ListenerRegistration(std::move(handle));
    } catch (const Exception& e) {
        postError(onError, e);
        return {};
    }
}

// The builder methods change a copy, so one base query can be refined in several directions.
// Filters and orders accumulate in call order, while a later limit() replaces an earlier one.
Query Query::where(FieldPath field, Value value) const {
    Query q = *this;
    q.m_spec.filters.push_back(FieldFilter{std::move(field), std::move(value)});
    return q;
}

Query Query::orderBy(FieldPath field, bool descending) const {
    Query q = *this;
    q.m_spec.orders.push_back(OrderBy{std::move(field), descending});
    return q;
}

Query Query::limit(long count) const {
    Query q = *this;
    q.m_spec.limit = count;
    return q;
}

// Works on a copy of the spec, which is validated and then moved into the backend; the query
// itself stays reusable.
QCoro::Task<QuerySnapshot> Query::get() const {
    auto backend = require(m_backend);
    auto spec = m_spec;
    validation::requireValidQuery(spec);
    auto docs = co_await backend->runQuery(std::move(spec));
    std::vector<DocumentSnapshot> out;
    out.reserve(docs.size());
    for (auto& d : docs)
        out.emplace_back(backend, std::move(d));
    co_return QuerySnapshot(std::move(out));
}

// Hands the visitor to the backend instead of building snapshots, so it sees plain ids and data.
QCoro::Task<void> Query::forEach(DocumentVisitor visit) const {
    auto backend = require(m_backend);
    auto spec = m_spec;
    validation::requireValidQuery(spec);
    co_await backend->visitQuery(std::move(spec), std::move(visit));
}

// Nothing is requested until get() is called on the result.
AggregateQuery Query::count() const {
    return AggregateQuery(m_backend, m_spec,
                          std::vector<Aggregation>(1, AggregateField::count().aggregation()));
}

// An empty or overlong list is accepted here and refused only in AggregateQuery::get().
AggregateQuery Query::aggregate(std::vector<AggregateField> fields) const {
    std::vector<Aggregation> aggregations;
    aggregations.reserve(fields.size());
    for (auto& f : fields)
        aggregations.push_back(f.aggregation());
    return AggregateQuery(m_backend, m_spec, std::move(aggregations));
}

// Both the query and the aggregations are checked before a request goes out. They are copied
// first, since this object may be gone after the await.
QCoro::Task<AggregateQuerySnapshot> AggregateQuery::get() const {
    auto backend = require(m_backend);
    auto spec = m_spec;
    auto aggregations = m_aggregations;
    validation::requireValidQuery(spec);
    validation::requireValidAggregations(aggregations);
    auto values = co_await backend->runAggregation(std::move(spec), std::move(aggregations));
    co_return AggregateQuerySnapshot(std::move(values));
}

ListenerRegistration Query::addSnapshotListener(QueryListener onNext, ErrorListener onError) const {
    try {
        auto backend = require(m_backend);
        validation::requireValidQuery(m_spec);
        std::weak_ptr<DocumentBackend> weak = backend;
        auto handle = backend->watchQuery(
            m_spec,
            [weak, onNext](std::vector<DocumentData> docs) {
                // Locked once for the whole delivery, so the backend stays alive while the
                // snapshots are built and all of them share it.
                auto b = weak.lock();
                if (!b)
                    return;
                std::vector<DocumentSnapshot> out;
                out.reserve(docs.size());
                for (auto& d : docs)
                    out.emplace_back(b, std::move(d));
                onNext(QuerySnapshot(std::move(out)));
            },
            onError);
        return ListenerRegistration(std::move(handle));
    } catch (const Exception& e) {
        postError(onError, e);
        return {};
    }
}

// A collection is a query without filters, orders or limit, so it can be read, counted or listened
// to directly.
CollectionReference::CollectionReference(std::shared_ptr<DocumentBackend> backend,
                                         ResourcePath path)
    : Query(std::move(backend), QuerySpec{std::move(path), {}, {}, std::nullopt}) {}

// Only picks an id; no document is written. It needs a backend to generate the id and throws
// without one, whereas doc(id) accepts a null backend and leaves the failure to the first use.
DocumentReference CollectionReference::doc() const {
    auto backend = require(m_backend);
    return DocumentReference(backend, m_spec.collection.child(backend->generateId()));
}

DocumentReference CollectionReference::doc(std::string id) const {
    return DocumentReference(m_backend, m_spec.collection.child(std::move(id)));
}

// The path is checked before an id is generated for it. The new reference is returned only after
// the write succeeded; a failed write throws out of the await.
QCoro::Task<DocumentReference> CollectionReference::add(Map data) const {
    validation::requireCollectionPath(m_spec.collection);
    auto ref = doc();
    co_await ref.set(std::move(data));
    co_return ref;
}

WriteBatch& WriteBatch::set(const DocumentReference& ref, Map data, SetOptions options) {
    queueWrite(m_writes, m_error, setKind(options), ref, std::move(data));
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, Map data) {
    queueWrite(m_writes, m_error, Write::Kind::Update, ref, std::move(data));
    return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
    queueWrite(m_writes, m_error, Write::Kind::Delete, ref, {});
    return *this;
}

// The backend is checked before the flag is set, so a call without one does not use up the batch.
QCoro::Task<void> WriteBatch::commit() {
    auto backend = require(m_backend);
    if (m_committed)
        throw Exception(codes::kFailedPrecondition, "A write batch can only be committed once.");
    // Set before the stored error is thrown and before the await, so a failed commit uses up the
    // batch too, and a second call during the await is refused.
    m_committed = true;
    if (m_error)
        throw *m_error;
    // Moved into the coroutine frame, since nothing here touches the batch after the await. An
    // empty batch succeeds without contacting the backend.
    auto writes = std::move(m_writes);
    m_writes.clear();
    if (writes.empty())
        co_return;
    co_await backend->commit(std::move(writes));
}

Transaction::Transaction(std::shared_ptr<DocumentBackend> backend,
                         std::unique_ptr<TransactionSession> session)
    : m_backend(std::move(backend)), m_session(std::move(session)) {}

Transaction::~Transaction() = default;

// The Transaction must outlive this task, as its members are used after the await.
QCoro::Task<DocumentSnapshot> Transaction::get(DocumentReference ref) {
    auto* self = this;
    auto path = ref.resourcePath();
    validation::requireDocumentPath(path);
    // Queued writes reach the session only at commit, so a read after a write would not see it.
    // Even a malformed queued write blocks further reads.
    if (!self->m_writes.empty())
        throw Exception(codes::kInvalidArgument,
                        "A transaction must do all of its reads before its first write.");
    auto data = co_await self->m_session->get(path);
    co_return DocumentSnapshot(self->m_backend, std::move(data));
}

QCoro::Task<std::vector<DocumentSnapshot>> Transaction::getAll(std::vector<DocumentReference> refs) {
    auto* self = this;
    std::vector<ResourcePath> paths;
    // All paths are validated before the session is asked for anything, so one bad reference means
    // no read at all.
    for (const auto& r : refs) {
        validation::requireDocumentPath(r.resourcePath());
        paths.push_back(r.resourcePath());
    }
    if (!self->m_writes.empty())
        throw Exception(codes::kInvalidArgument,
                        "A transaction must do all of its reads before its first write.");
    auto docs = co_await self->m_session->getAll(std::move(paths));
    std::vector<DocumentSnapshot> out;
    for (auto& d : docs)
        out.emplace_back(self->m_backend, std::move(d));
    co_return out;
}

// Loads the complete result before the first visit, so memory grows with the result. An exception
// from the visitor ends the visit.
QCoro::Task<void> DocumentBackend::visitQuery(QuerySpec query, DocumentVisitor visit) {
    auto documents = co_await runQuery(std::move(query));
    for (const auto& d : documents)
        visit(d.path.last(), d.data);
}

// Reads one document after another, so result i belongs to path i, and the first failing read ends
// the whole call.
QCoro::Task<std::vector<DocumentData>> TransactionSession::getAll(std::vector<ResourcePath> paths) {
    auto* self = this;
    std::vector<DocumentData> out;
    for (auto& p : paths)
        out.push_back(co_await self->get(std::move(p)));
    co_return out;
}

Transaction& Transaction::set(const DocumentReference& ref, Map data, SetOptions options) {
    queueWrite(m_writes, m_error, setKind(options), ref, std::move(data));
    return *this;
}

Transaction& Transaction::update(const DocumentReference& ref, Map data) {
    queueWrite(m_writes, m_error, Write::Kind::Update, ref, std::move(data));
    return *this;
}

Transaction& Transaction::remove(const DocumentReference& ref) {
    queueWrite(m_writes, m_error, Write::Kind::Delete, ref, {});
    return *this;
}

// The returned object belongs to the default app, so the reference must not be used after that app
// is gone.
Firestore& Firestore::instance() {
    App* app = App::defaultApp();
    if (!app)
        throw Exception(codes::kNoApp, "No backend app has been initialised.");
    return app->firestore();
}

CollectionReference Firestore::collection(std::string_view path) const {
    return CollectionReference(m_backend, ResourcePath::fromString(path));
}

DocumentReference Firestore::doc(std::string_view path) const {
    return DocumentReference(m_backend, ResourcePath::fromString(path));
}

// The handler is passed by pointer and may be called several times, so the caller must keep it
// alive until this task ends, and the handler must tolerate being repeated.
QCoro::Task<void> Firestore::runTransactionImpl(
    const std::function<QCoro::Task<void>(Transaction&)>* body, int maxAttempts) {
    auto backend = require(m_backend);
    // Zero or a negative count still gives one attempt; otherwise the loop would be skipped and
    // the call would fail without running the handler.
    if (maxAttempts < 1)
        maxAttempts = 1;
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        // Each attempt starts with a new session and an empty write queue, so nothing read or
        // queued in an aborted attempt carries over.
        auto session = co_await backend->beginTransaction();
        Transaction txn(backend, std::move(session));
        // co_await is not allowed inside a catch block, so the exception is stored and the
        // rollback is awaited after it.
        std::exception_ptr handlerError;
        try {
            co_await (*body)(txn);
        } catch (...) {
            handlerError = std::current_exception();
        }
        // A malformed write cancels the transaction even if the handler returned normally. If both
        // errors exist, the handler's own is thrown.
        if (handlerError || txn.m_error) {
            try {
                co_await txn.m_session->rollback();
            } catch (...) {
                // The handler's own error is what the caller needs to see.
            }
            if (handlerError)
                std::rethrow_exception(handlerError);
            throw *txn.m_error;
        }
        bool contended = false;
        try {
            // Called even when nothing was written. The queue can be moved away because a retry
            // has the handler fill a new one.
            co_await txn.m_session->commit(std::move(txn.m_writes));
        } catch (const Exception& e) {
            // Only an aborted commit is retried; other errors go straight to the caller. With
            // maxAttempts of 3, three aborted commits mean three handler runs and then the
            // exception below.
            if (e.code() != codes::kAborted)
                throw;
            contended = true;
        }
        if (!contended)
            co_return;
        // Gives other event-loop work a turn before the next attempt. It stands outside the catch
        // block because it has to be awaited.
        co_await async::nextTick();
    }
    throw Exception(codes::kAborted, "The transaction was aborted after " +
                                         std::to_string(maxAttempts) +
                                         " attempts because the documents it read kept changing.");
}

}  // namespace cloud
