// Documents over the Firestore v1 REST protocol.
//
// Transactions are optimistic, as in Firebase's own mobile and web clients: reads are plain
// batchGet calls that note each document's update time, and the commit carries those times
// as preconditions (a "verify" write for documents only read), so a change by anyone in
// between fails the commit and the caller runs the handler again. Server transactions would
// lock what they read and make every other write to those documents wait (and, on the
// emulator, fail after its lock timeout), which plain writers of this system do not expect.
//
// Watching re-runs the query on an interval and after this program's own writes, and
// delivers only when the result differs from the last one delivered.

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <map>
#include <random>

#include <async/async.h>

#include "firestore_requests.h"
#include "services.h"

namespace cloud::rest {

namespace {

// Order counts, and so does a document's existence. Update times are not compared, so a rewrite
// with identical data is no change for a watcher.
bool sameResult(const std::vector<DocumentData>& a, const std::vector<DocumentData>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].path == b[i].path) || a[i].exists != b[i].exists || !(a[i].data == b[i].data))
            return false;
    return true;
}

// Failures that may pass by themselves; poll keeps a watch alive through them once it has
// delivered a result.
bool transient(const Exception& e) {
    return e.code() == codes::kUnavailable || e.code() == codes::kDeadlineExceeded;
}

const char* kWhat = "The document database refused the request";

class FirestoreRest;

// State of one watch, shared by its handle and a running poll, which keep it alive. The timer
// callback and m_watches refer to it weakly, so it goes away once the handle is gone and no poll
// is under way.
struct WatchState {
    std::weak_ptr<FirestoreRest> owner;
    QuerySpec query;
    std::optional<ResourcePath> document;  // set: a document watch
    std::function<void(std::vector<DocumentData>)> onQuery;
    std::function<void(DocumentData)> onDocument;
    std::function<void(const Exception&)> onError;
    // The result of the latest delivery; it means nothing until `delivered` is set.
    std::vector<DocumentData> last;
    // Tells "nothing delivered yet" from "delivered an empty result", so a first query result
    // without documents still reaches the callback.
    bool delivered = false;
    // Never reset: a cancelled watch stays ended.
    bool cancelled = false;
    // Set while a poll is under way, so that one watch never has two overlapping polls.
    bool running = false;
    // Asks the running poll for one more round; several requests during a round collapse into one.
    bool dirty = false;
    std::unique_ptr<QTimer> timer;

    // Decides by path alone and ignores the query's filters. A write that does not touch the
    // result costs a request, but sameResult then suppresses the delivery.
    bool affectedBy(const std::vector<ResourcePath>& written) const {
        for (const auto& p : written) {
            // For a query on "rooms", a write to "rooms/a" counts, while one to
            // "rooms/a/messages/b" does not, because only the direct parent is compared.
            if (document ? p == *document : p.parent() == query.collection)
                return true;
        }
        return false;
    }
    // Does not interrupt a request in flight; poll looks at the flag when the answer arrives and
    // drops it.
    void cancel() {
        cancelled = true;
        if (timer)
            timer->stop();
    }
};

// Owning this handle is what keeps a watch going: destroying it cancels the watch.
class RestWatchHandle : public WatchHandle {
public:
    explicit RestWatchHandle(std::shared_ptr<WatchState> state) : m_state(std::move(state)) {}
    ~RestWatchHandle() override { m_state->cancel(); }

private:
    std::shared_ptr<WatchState> m_state;
};

// Must be owned by a shared_ptr, because its coroutines call shared_from_this to keep the object
// alive while they are suspended. One instance serves plain reads and writes, watches and
// transactions, which share the random generator, the watch list and the contention level.
class FirestoreRest : public DocumentBackend, public std::enable_shared_from_this<FirestoreRest> {
public:
    explicit FirestoreRest(std::shared_ptr<ServiceContext> context)
        : m_context(std::move(context)), m_names(projectOf(m_context->settings)),
          m_random(std::random_device{}()) {
        const auto& host = m_context->settings.firestoreEmulatorHost;
        // An emulator is reached over plain HTTP at the configured host, the public service over
        // HTTPS. The trailing slash matters, as the resource path is appended directly.
        m_base = host.empty() ? QByteArray("https://firestore.googleapis.com/v1/")
                              : QByteArray("http://") + QByteArray::fromStdString(host) + "/v1/";
    }

    static std::string projectOf(const RestSettings& s) {
        return s.options.projectId.empty() ? std::string("demo-ostrel") : s.options.projectId;
    }

    std::string generateId() override {
        static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // Both bounds are inclusive, and sizeof also counts the terminating zero. With 62 letters
        // and digits sizeof is 63, so the highest index is 61.
        std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) - 2);
        std::string id(20, ' ');
        for (auto& c : id)
            c = kAlphabet[pick(m_random)];
        return id;
    }

    QCoro::Task<DocumentData> getDocument(ResourcePath path) override {
        // This local reference lives in the coroutine frame, so the backend outlasts the await
        // even if the caller lets go of it meanwhile.
        auto self = shared_from_this();
        auto doc = co_await self->fetchDocument(path, "get");
        co_return std::move(doc.data);
    }

    QCoro::Task<std::vector<DocumentData>> runQuery(QuerySpec query) override {
        auto self = shared_from_this();
        co_return co_await self->fetchQuery(query, "query");
    }

    QCoro::Task<std::vector<Value>> runAggregation(
        QuerySpec query, std::vector<Aggregation> aggregations) override {
        auto self = shared_from_this();
        Json request = encodeAggregationQuery(m_names, query, aggregations);
        // The body names only the last segment of the collection, so the parent has to travel in
        // the URL.
        auto parent = query.collection.parent();
        auto response = co_await self->post("aggregation", ":runAggregationQuery",
                                            std::move(request), std::move(parent));
        if (!response.ok())
            throw errorFromResponse(response, kWhat);
        Json body = parseBody(response, kWhat);
        std::optional<Json> fields;
        for (const auto& item : body) {
            // The answer is a list, and an item in it can report an error although the HTTP status
            // was a success.
            if (item.contains("error"))
                throw errorFromResponse(response, kWhat);
            // Items without a result are passed over; if several carry one, the last counts.
            if (item.contains("result"))
                fields = item["result"].value("aggregateFields", Json::object());
        }
        if (!fields)
            throw Exception(codes::kInternal, "The service sent no aggregation result.");
        std::vector<Value> out;
        out.reserve(aggregations.size());
        // Results are picked by alias in the order of the request, so out[i] belongs to
        // aggregations[i] whatever the order of the keys in the answer.
        for (size_t i = 0; i < aggregations.size(); ++i) {
            const std::string alias = aggregationAlias(i);
            if (!fields->contains(alias))
                throw Exception(codes::kInternal, "The service left out an aggregation result.");
            out.push_back(decodeValue((*fields)[alias]));
        }
        co_return out;
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto self = shared_from_this();
        // Runs before anything is encoded or sent, so a refused list has no effect on the
        // database.
        requireNoUpdateAfterDelete(writes);
        Json list = Json::array();
        for (const auto& w : writes)
            list.push_back(encodeWrite(m_names, w));
        Json body{{"writes", std::move(list)}};
        auto response = co_await self->post("commit", ":commit", std::move(body));
        if (!response.ok())
            throw self->commitError(response, writes);
        // Reached only after a successful commit; watches touched by these writes then poll at
        // once instead of waiting for their timer.
        self->writesCommitted(writes);
    }

    QCoro::Task<std::unique_ptr<TransactionSession>> beginTransaction() override;

    std::unique_ptr<WatchHandle> watchQuery(QuerySpec query,
                                            std::function<void(std::vector<DocumentData>)> onResult,
                                            std::function<void(const Exception&)> onError) override {
        // `document` stays unset, which is how poll and affectedBy recognise a query watch.
        auto state = std::make_shared<WatchState>();
        state->query = std::move(query);
        state->onQuery = std::move(onResult);
        state->onError = std::move(onError);
        return startWatch(std::move(state));
    }

    std::unique_ptr<WatchHandle> watchDocument(ResourcePath path,
                                               std::function<void(DocumentData)> onResult,
                                               std::function<void(const Exception&)> onError) override {
        auto state = std::make_shared<WatchState>();
        state->document = std::move(path);
        state->onDocument = std::move(onResult);
        state->onError = std::move(onError);
        return startWatch(std::move(state));
    }

    // --- used by the transaction session -------------------------------------------------

    // Reads go through batchGet, with the names in the body: the emulator trims blanks around
    // the ids of a URL path, so a document path is never put into a URL where it can be avoided.
    QCoro::Task<StoredDocument> fetchDocument(ResourcePath path, const char* operation) {
        auto self = shared_from_this();
        std::vector<ResourcePath> paths{std::move(path)};
        auto docs = co_await self->fetchDocuments(std::move(paths), operation);
        // front() is valid because fetchDocuments returns one entry for each path, found or not.
        co_return std::move(docs.front());
    }

    // Reads documents in one round trip; the answer follows the order of `paths`.
    QCoro::Task<std::vector<StoredDocument>> fetchDocuments(std::vector<ResourcePath> paths,
                                                            const char* operation) {
        auto self = shared_from_this();
        Json names = Json::array();
        for (const auto& p : paths)
            names.push_back(m_names.name(p));
        Json body{{"documents", std::move(names)}};
        auto response = co_await self->post(operation, ":batchGet", std::move(body));
        if (!response.ok())
            throw errorFromResponse(response, kWhat);
        // batchGet does not promise to answer in the order asked, so the documents are first
        // indexed by full name.
        std::map<std::string, StoredDocument> byName;
        for (const auto& item : parseBody(response, kWhat)) {
            if (item.contains("found")) {
                auto doc = decodeDocument(m_names, item["found"]);
                byName[m_names.name(doc.data.path)] = std::move(doc);
            }
        }
        std::vector<StoredDocument> out;
        for (const auto& p : paths) {
            auto it = byName.find(m_names.name(p));
            if (it != byName.end()) {
                // Copied rather than moved, since the same path may occur twice in `paths`.
                out.push_back(it->second);
            } else {
                // A missing document is not an error: it is returned with its path and an empty
                // update time, which transactions read as "did not exist".
                StoredDocument missing;
                missing.data.path = p;
                out.push_back(std::move(missing));
            }
        }
        co_return out;
    }

    // Returns the response whatever its status; each caller checks ok() itself. An empty parent
    // addresses the database root.
    QCoro::Task<HttpResponse> post(const char* operation, const char* method, Json body,
                                   ResourcePath parent = {}) {
        auto self = shared_from_this();
        HttpRequest request;
        request.operation = operation;
        request.method = "POST";
        // `method` begins with a colon and follows the path without a slash, as in
        // ".../documents:commit".
        request.url = encodedUrl(m_base + m_names.urlPath(parent) + method);
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body.dump());
        // authorize changes the request through a reference. That holds across its suspension
        // because the request lives in this frame, and it must finish before the request is moved
        // into send.
        co_await self->authorize(request);
        co_return co_await self->m_context->http->send(std::move(request));
    }

    Exception commitError(const HttpResponse& response, const std::vector<Write>& writes) const {
        Exception e = errorFromResponse(response, kWhat);
        if (e.code() == codes::kNotFound) {
            // The emulator's text names internal keys; name the document instead where we can.
            std::vector<const Write*> updates;
            for (const auto& w : writes)
                if (w.kind == Write::Kind::Update)
                    updates.push_back(&w);
            // The response is not matched to a particular write, so a document can be named only
            // when there is a single update; with two or more the message stays general.
            if (updates.size() == 1)
                return Exception(codes::kNotFound,
                                 "No document to update: " + updates[0]->path.toString());
            return Exception(codes::kNotFound, "A document to update does not exist.");
        }
        return e;
    }

    const DatabaseNames& names() const { return m_names; }

    // An update of a document that an earlier write of the same commit deleted can only fail;
    // the emulator refuses the whole request as malformed, so it is answered here as the
    // service answers any update of a missing document.
    static void requireNoUpdateAfterDelete(const std::vector<Write>& writes) {
        // Follows the writes in order, keeping the latest state of each path. Delete, set, update
        // of one document passes because the set clears the mark; delete, update throws.
        std::map<ResourcePath, bool> deleted;
        for (const auto& w : writes) {
            if (w.kind == Write::Kind::Delete)
                deleted[w.path] = true;
            else if (w.kind == Write::Kind::Update && deleted[w.path])
                throw Exception(codes::kNotFound, "No document to update: " + w.path.toString());
            else
                deleted[w.path] = false;
        }
    }

    // After contention the next attempt waits a random, growing while: transactions that keep
    // colliding in lockstep would otherwise collide again on every attempt. One transaction's
    // success only halves the level, so several contending transactions keep spreading out
    // rather than all starting again from the shortest wait.
    QCoro::Task<void> backOff() {
        auto self = shared_from_this();
        // The old level sets the range and the counter then grows. Level 0 waits 5 to 45 ms, level
        // 3 waits 5 to 325 ms, and from level 6 on it is 5 to 2565 ms. The cap applies to the
        // shift only, so the counter itself can climb past 6.
        const int step = std::min(self->m_contention++, 6);
        std::uniform_int_distribution<int> pick(5, 5 + (40 << step));
        co_await QCoro::sleepFor(std::chrono::milliseconds(pick(self->m_random)));
    }
    // Integer halving brings the level back to zero in steps, for example 5, 2, 1, 0.
    void contentionEnded() { m_contention /= 2; }

    void writesCommitted(const std::vector<Write>& writes) {
        std::vector<ResourcePath> paths;
        for (const auto& w : writes)
            paths.push_back(w.path);
        // The watches are gathered first and refreshed after the walk, so nothing a refresh sets
        // off can add to m_watches while the iterator is in use.
        std::vector<std::shared_ptr<WatchState>> due;
        for (auto it = m_watches.begin(); it != m_watches.end();) {
            auto s = it->lock();
            // Ended watches are removed here, during the walk, and not at the moment they are
            // cancelled.
            if (!s || s->cancelled) {
                it = m_watches.erase(it);
                continue;
            }
            if (s->affectedBy(paths))
                due.push_back(s);
            ++it;
        }
        for (auto& s : due)
            refresh(s);
    }

private:
    QCoro::Task<void> authorize(HttpRequest& request) {
        auto self = shared_from_this();
        const RestSettings& settings = self->m_context->settings;
        std::optional<std::string> token;
        // The admin token is used only together with an emulator host; without one it is ignored
        // and never goes to the public service.
        if (!settings.firestoreEmulatorHost.empty() && !settings.firestoreEmulatorAdminToken.empty())
            token = settings.firestoreEmulatorAdminToken;
        else
            token = co_await self->m_context->idToken();
        // Without a token the request goes out with no Authorization header, as an unauthenticated
        // call.
        if (token)
            request.headers.emplace_back("Authorization", QByteArray("Bearer ") +
                                                              QByteArray::fromStdString(*token));
    }

    QCoro::Task<std::vector<DocumentData>> fetchQuery(QuerySpec query, const char* operation) {
        auto self = shared_from_this();
        Json request = encodeQuery(m_names, query);
        auto parent = query.collection.parent();
        auto response = co_await self->post(operation, ":runQuery", std::move(request), std::move(parent));
        if (!response.ok())
            throw errorFromResponse(response, kWhat);
        Json body = parseBody(response, kWhat);
        std::vector<DocumentData> out;
        for (const auto& item : body) {
            // An error item discards the documents gathered so far, so a caller never takes a
            // partial list for the full result.
            if (item.contains("error"))
                throw errorFromResponse(response, kWhat);
            // Firestore may also send items that carry no document, such as a bare read time;
            // these are skipped.
            if (item.contains("document"))
                out.push_back(decodeDocument(m_names, item["document"]).data);
        }
        co_return out;
    }

    std::unique_ptr<WatchHandle> startWatch(std::shared_ptr<WatchState> state) {
        state->owner = weak_from_this();
        state->timer = std::make_unique<QTimer>();
        // The state owns the timer and the timer owns this callback, so a strong reference here
        // would form a cycle and the state would never be freed.
        std::weak_ptr<WatchState> weak = state;
        std::weak_ptr<FirestoreRest> weakSelf = weak_from_this();
        QObject::connect(state->timer.get(), &QTimer::timeout, state->timer.get(), [weak, weakSelf] {
            auto s = weak.lock();
            auto self = weakSelf.lock();
            if (s && self)
                self->refresh(s);
        });
        state->timer->start(m_context->settings.watchInterval);
        m_watches.push_back(state);
        // Starts the first poll right away; otherwise the first result would come only after a
        // full interval.
        refresh(state);
        return std::make_unique<RestWatchHandle>(std::move(state));
    }

    // Starts a poll unless one is running, in which case that poll is asked for another round.
    // Timer ticks, commits and startWatch all come through here.
    void refresh(const std::shared_ptr<WatchState>& state) {
        if (state->cancelled)
            return;
        if (state->running) {
            state->dirty = true;
            return;
        }
        async::startDetached(poll(shared_from_this(), state));
    }

    // Static, with both pointers taken by value, so the coroutine frame owns the backend and the
    // state until the poll ends, even if the handle is destroyed in between.
    static QCoro::Task<void> poll(std::shared_ptr<FirestoreRest> self,
                                  std::shared_ptr<WatchState> state) {
        state->running = true;
        do {
            // Cleared before the fetch, not after: a write committed while the request is under
            // way sets it again, and the possibly stale answer is followed by a fresh one.
            state->dirty = false;
            std::vector<DocumentData> result;
            std::optional<Exception> error;
            try {
                if (state->document) {
                    auto doc = co_await self->fetchDocument(*state->document, "watch");
                    result.push_back(std::move(doc.data));
                } else {
                    result = co_await self->fetchQuery(state->query, "watch");
                }
            } catch (const Exception& e) {
                error = e;
            }
            // Checked before both outcomes, so a watch cancelled during the request gets neither a
            // result nor an error.
            if (state->cancelled)
                break;
            // `continue` in a do-while jumps to the condition at the bottom. A tolerated failure
            // is therefore retried at once only when `dirty` is set; otherwise the next timer tick
            // tries again.
            if (error) {
                // A watcher that has delivered once rides out a lost connection and catches up
                // when it returns; anything else ends it.
                if (state->delivered && transient(*error))
                    continue;
                // Cancelled before the callback runs, so the watch has already ended when onError
                // is told.
                state->cancel();
                if (state->onError)
                    state->onError(*error);
                break;
            }
            if (state->delivered && sameResult(result, state->last))
                continue;
            // Stored as a copy before the callback, because the query branch moves `result` away.
            state->last = result;
            state->delivered = true;
            // The callback may end the watch (and destroy the handle); `state` stays alive here.
            if (state->document)
                state->onDocument(result.front());
            else
                state->onQuery(std::move(result));
        } while (state->dirty && !state->cancelled);
        state->running = false;
    }

    std::shared_ptr<ServiceContext> m_context;
    DatabaseNames m_names;
    QByteArray m_base;
    std::mt19937_64 m_random;
    // Weak, so that this list does not prolong a watch.
    std::vector<std::weak_ptr<WatchState>> m_watches;
    // Shared by the transactions of this backend: backOff raises it, contentionEnded halves it.
    int m_contention = 0;
};

// One attempt of a transaction. getAll notes the version of each document it reads, and commit
// turns those versions into preconditions. The coroutines hold only a plain pointer to the
// session, so it must stay alive until each awaited call has finished.
class OptimisticTransaction : public TransactionSession {
public:
    explicit OptimisticTransaction(std::shared_ptr<FirestoreRest> store) : m_store(std::move(store)) {}

    QCoro::Task<DocumentData> get(ResourcePath path) override {
        auto* self = this;
        std::vector<ResourcePath> paths{std::move(path)};
        auto docs = co_await self->getAll(std::move(paths));
        co_return std::move(docs.front());
    }

    // One batchGet for all of them.
    QCoro::Task<std::vector<DocumentData>> getAll(std::vector<ResourcePath> paths) override {
        auto* self = this;
        auto store = m_store;
        auto docs = co_await store->fetchDocuments(paths, "transaction.get");
        std::vector<DocumentData> out;
        for (auto& doc : docs) {
            // emplace keeps the version of the first read. A document read as missing and later
            // found with an update time differs as well, and so aborts.
            auto [it, fresh] = self->m_read.emplace(doc.data.path, doc.updateTime);
            if (!fresh && it->second != doc.updateTime)
                throw Exception(codes::kAborted, "A document read twice in one transaction changed.");
            out.push_back(std::move(doc.data));
        }
        co_return out;
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto* self = this;
        auto store = m_store;
        const auto& names = store->names();
        Json list = Json::array();
        // Only the first write to a document carries the version that was read. That write changes
        // the document, so a second one in the same commit could no longer match the old version.
        std::map<ResourcePath, bool> written;
        for (const auto& w : writes) {
            std::optional<Precondition> pre;
            auto read = self->m_read.find(w.path);
            if (read != self->m_read.end() && !written.count(w.path)) {
                // The transaction itself saw that the document was missing, so the update is
                // refused without a request.
                if (read->second.empty() && w.kind == Write::Kind::Update)
                    throw Exception(codes::kNotFound, "No document to update: " + w.path.toString());
                // A document read with an update time must still have it; one read as missing must
                // still be missing. Writes to documents never read leave `pre` unset and get
                // encodeWrite's default.
                pre = read->second.empty() ? Precondition::Missing : Precondition::UpdateTime;
            }
            written[w.path] = true;
            list.push_back(encodeWrite(names, w, pre, read != self->m_read.end() ? read->second : ""));
        }
        for (const auto& [path, version] : self->m_read) {
            if (!written.count(path))
                list.push_back(encodeVerify(names, path,
                                            version.empty() ? Precondition::Missing : Precondition::UpdateTime,
                                            version));
        }
        // With nothing read and nothing written there is nothing to check, so the commit succeeds
        // without a request.
        if (list.empty())
            co_return;
        FirestoreRest::requireNoUpdateAfterDelete(writes);
        Json body{{"writes", std::move(list)}};
        auto response = co_await store->post("transaction.commit", ":commit", std::move(body));
        if (response.ok()) {
            store->contentionEnded();
            store->writesCommitted(writes);
            co_return;
        }
        Exception e = store->commitError(response, writes);
        const std::string code = e.code();
        // These codes are what a broken version check can look like, so they count as contention
        // and not as a mistake in the writes.
        bool contended = code == codes::kFailedPrecondition || code == codes::kAlreadyExists ||
                         code == codes::kAborted;
        // "Not found" is ambiguous: a document read earlier may have been deleted since, or an
        // update may name one that never existed. Reading the documents again tells them apart, at
        // the cost of a round trip on this path only.
        if (!contended && code == codes::kNotFound)
            contended = co_await self->readsChanged();
        if (!contended)
            throw e;
        // The wait comes before the throw, so a caller that retries on kAborted starts its next
        // attempt already delayed.
        co_await store->backOff();
        throw Exception(codes::kAborted,
                        "A document read by the transaction changed before it committed.");
    }

    QCoro::Task<void> rollback() override {
        // Nothing is held on the service side.
        co_return;
    }

private:
    // Whether a document read has changed since (a deletion shows as "not found" at commit).
    QCoro::Task<bool> readsChanged() {
        auto* self = this;
        auto store = m_store;
        std::vector<ResourcePath> paths;
        for (const auto& [p, v] : self->m_read)
            paths.push_back(p);
        // Without reads no version can have changed, and the request would have no documents to
        // name.
        if (paths.empty())
            co_return false;
        auto now = co_await store->fetchDocuments(paths, "transaction.get");
        // An empty update time stands for "missing", so this one comparison catches a change, a
        // deletion and a creation alike.
        for (const auto& d : now)
            if (self->m_read[d.data.path] != d.updateTime)
                co_return true;
        co_return false;
    }

    std::shared_ptr<FirestoreRest> m_store;
    std::map<ResourcePath, std::string> m_read;  // update time; empty: read as missing
};

// Defined here because it needs the complete OptimisticTransaction, which itself uses
// FirestoreRest. The session shares ownership of the backend.
QCoro::Task<std::unique_ptr<TransactionSession>> FirestoreRest::beginTransaction() {
    std::unique_ptr<TransactionSession> session =
        std::make_unique<OptimisticTransaction>(shared_from_this());
    co_return session;
}

}  // namespace

std::shared_ptr<DocumentBackend> makeFirestore(std::shared_ptr<ServiceContext> context) {
    // make_shared is required, not just convenient: shared_from_this works only on an object that
    // a shared_ptr owns.
    return std::make_shared<FirestoreRest>(std::move(context));
}

}  // namespace cloud::rest
