/*
 * Keeps documents in SQLite, answers queries on them and tells watchers about changes. A commit
 * checks versions, folds its writes into one final state per document and stores those with their
 * index rows in a single database transaction. It then marks the affected watchers, which rerun
 * their read or query later on the event loop and call back only when the result differs from the
 * last one delivered. Watchers live in a registry shared with their handles and queued callbacks,
 * so these can outlast the store. The backend classes at the end await a hook before they touch
 * the store.
 */
#include "document_store.h"

#include <async/async.h>

#include <algorithm>
#include <cmath>

#include "apply.h"
#include "codec.h"
#include "core.h"

namespace cloud::embedded {

namespace {

// Index kinds: an equality query looks up (field, kind, key) and then checks each
// candidate exactly, so a coarse key (numbers as reals) is enough.
enum IndexKind : int64_t { kBool = 1, kNumber = 2, kTimestamp = 3, kString = 4 };
// Longer strings get no index row, and a query for one scans the collection instead.
constexpr size_t kMaxIndexedString = 1024;

// Used both when index rows are written and when a query picks its route, and the two must agree.
// If a query accepted a value that storing had skipped, the lookup would miss matching documents.
// NaN is left out because it equals nothing.
bool indexable(const Value& v) {
    switch (v.type()) {
        case Value::Type::Boolean:
        case Value::Type::Integer:
        case Value::Type::Timestamp:
            return true;
        case Value::Type::Double:
            return !std::isnan(v.asDouble());
        case Value::Type::String:
            return v.asString().size() <= kMaxIndexedString;
        default:
            return false;
    }
}

// Integers and doubles share one kind and a real key, so a query for 5 also finds 5.0. Separate
// kinds keep true, stored as 1, apart from the number 1. Other types bind nothing, so callers test
// indexable() first.
void bindIndexKey(Statement& st, int kindIndex, int keyIndex, const Value& v) {
    switch (v.type()) {
        case Value::Type::Boolean:
            st.bind(kindIndex, int64_t{kBool}).bind(keyIndex, int64_t{v.asBool() ? 1 : 0});
            break;
        case Value::Type::Integer:
        case Value::Type::Double:
            st.bind(kindIndex, int64_t{kNumber}).bind(keyIndex, v.asNumber());
            break;
        case Value::Type::Timestamp:
            st.bind(kindIndex, int64_t{kTimestamp}).bind(keyIndex, v.asTimestamp().micros);
            break;
        case Value::Type::String:
            st.bind(kindIndex, int64_t{kString}).bind(keyIndex, std::string_view(v.asString()));
            break;
        default:
            break;
    }
}

// Whether the index key of `v` matches exactly the values equal to it (reals hold integers
// exactly only below 2^53).
bool exactKey(const Value& v) {
    // 9007199254740993 rounds to 9007199254740992.0 as a real, so a lookup for it also returns
    // documents holding the smaller integer. With a limit of 1 in SQL, that wrong candidate could
    // take the only place.
    if (v.isNumber())
        return std::fabs(v.asNumber()) < 9007199254740992.0;
    return indexable(v);
}

// Documents are keyed by their parent path and last path segment, so a subcollection is a
// collection of its own under its full path.
std::string collectionKey(const ResourcePath& docPath) {
    return docPath.parent().toString();
}

// Compares position by position, so the same documents in another order count as a change.
bool sameResult(const std::vector<DocumentData>& a, const std::vector<DocumentData>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].path == b[i].path) || a[i].exists != b[i].exists || !(a[i].data == b[i].data))
            return false;
    }
    return true;
}

// All filters must hold, and a missing field fails its filter. Every candidate passes through here
// whichever SQL statement found it, which covers both coarse index keys and filters that SQL was
// not given.
bool matchesFilters(const DocumentData& doc, const std::vector<FieldFilter>& filters) {
    for (const auto& f : filters) {
        if (f.field.isDocumentId()) {
            if (doc.path.last() != f.value.asString())
                return false;
            continue;
        }
        const Value* v = lookupField(doc.data, f.field);
        if (!v || !filterEquals(*v, f.value))
            return false;
    }
    return true;
}

}  // namespace

// Either query and onQuery or path and onDocument are in use, depending on isDocument. An empty
// last means nothing has been delivered yet, which differs from having delivered an empty list.
// scheduled is true while a run is queued.
struct DocumentStore::Watcher {
    bool isDocument = false;
    QuerySpec query;
    ResourcePath path;
    std::function<void(std::vector<DocumentData>)> onQuery;
    std::function<void(DocumentData)> onDocument;
    std::function<void(const Exception&)> onError;
    std::optional<std::vector<DocumentData>> last;
    bool scheduled = false;
};

struct DocumentStore::Registry {
    DocumentStore* store = nullptr;  // cleared when the store goes away
    // Ids are not reused, so a queued run or a late handle cannot hit a newer watcher.
    uint64_t nextId = 1;
    std::map<uint64_t, std::shared_ptr<Watcher>> watchers;
};

void createDocumentSchema(Database& db) {
    // Can run on each open: existing tables stay, and OR IGNORE keeps the commit counter from
    // going back to 0. The key column has no declared type, so SQLite keeps integers, reals and
    // text as they were bound. The first index serves equality lookups in id order, the second the
    // removal of one document's rows.
    db.exec(R"sql(
        CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
        INSERT OR IGNORE INTO meta(key, value) VALUES ('commit_seq', 0);
        CREATE TABLE IF NOT EXISTS documents(
            collection TEXT NOT NULL,
            id TEXT NOT NULL,
            data BLOB NOT NULL,
            version INTEGER NOT NULL,
            create_time INTEGER NOT NULL,
            update_time INTEGER NOT NULL,
            PRIMARY KEY (collection, id)) WITHOUT ROWID;
        CREATE TABLE IF NOT EXISTS field_index(
            collection TEXT NOT NULL,
            field TEXT NOT NULL,
            kind INTEGER NOT NULL,
            key,
            id TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS field_index_lookup ON field_index(collection, field, kind, key, id);
        CREATE INDEX IF NOT EXISTS field_index_document ON field_index(collection, id);
    )sql");
}

DocumentStore::DocumentStore(Core& core) : m_core(core), m_registry(std::make_shared<Registry>()) {
    m_registry->store = this;
}

// Queued runs hold the registry and stop when they see the null store. Clearing the watchers also
// releases their callbacks; handles destroyed later just erase an id that is already gone.
DocumentStore::~DocumentStore() {
    m_registry->store = nullptr;
    m_registry->watchers.clear();
}

// A missing document comes back with version 0, which no stored document has because the commit
// counter hands out 1 first.
DocumentStore::Stored DocumentStore::read(const ResourcePath& path) {
    auto& st = m_core.db().prepare(
        "SELECT data, version FROM documents WHERE collection = ?1 AND id = ?2");
    st.bind(1, std::string_view(collectionKey(path))).bind(2, std::string_view(path.last()));
    Stored out;
    if (st.step()) {
        out.exists = true;
        out.data = decodeMap(st.columnBlob(0));
        out.version = st.columnInt(1);
    }
    st.reset();
    return out;
}

// Draws candidates from one of three sources: a single id, the field index or the whole
// collection. Filters are then checked in memory, followed by sorting and the limit.
std::vector<DocumentData> DocumentStore::query(const QuerySpec& q) {
    const std::string collection = q.collection.toString();
    std::vector<DocumentData> docs;

    auto collect = [&](Statement& st) {
        while (st.step()) {
            DocumentData d;
            d.path = q.collection.child(st.columnText(0));
            d.exists = true;
            d.data = decodeMap(st.columnBlob(1));
            if (matchesFilters(d, q.filters))
                docs.push_back(std::move(d));
        }
        st.reset();
    };

    // Nothing equals null or NaN.
    for (const auto& f : q.filters) {
        if (f.value.isNull() || (f.value.isDouble() && std::isnan(f.value.asDouble())))
            return {};
    }

    // An id filter wins because it narrows the search to one row. Otherwise the first usable field
    // filter drives the index lookup, and the remaining filters are left to matchesFilters(). Only
    // single-part fields qualify, since storeDocument() indexes top-level fields alone; a filter
    // on a nested field needs the scan.
    const FieldFilter* byId = nullptr;
    const FieldFilter* byIndex = nullptr;
    for (const auto& f : q.filters) {
        if (f.field.isDocumentId()) {
            if (!byId)
                byId = &f;
        } else if (!byIndex && f.field.parts().size() == 1 && indexable(f.value)) {
            byIndex = &f;
        }
    }
    // A limit can go to SQL only when SQL alone decides which documents qualify and in what order.
    const bool sqlDecides =
        !q.orderBy &&
        (q.filters.empty() || (q.filters.size() == 1 && byIndex && exactKey(byIndex->value)));
    // SQLite takes -1 as no limit. With two filters and a limit of 10, SQL could return ten rows
    // that match the first filter but fail the second, and later matches would never be seen, so
    // the limit waits until the end.
    const int64_t sqlLimit = (sqlDecides && q.limit) ? *q.limit : -1;

    if (byId) {
        auto& st =
            m_core.db().prepare("SELECT id, data FROM documents WHERE collection = ?1 AND id = ?2");
        st.bind(1, std::string_view(collection)).bind(2, std::string_view(byId->value.asString()));
        collect(st);
    } else if (byIndex) {
        // The index row holds only the id, so the join fetches the data. Ordering by id gives the
        // same order as the collection scan, so results do not depend on the route chosen.
        auto& st = m_core.db().prepare(
            "SELECT d.id, d.data FROM field_index f JOIN documents d ON d.collection = "
            "f.collection AND d.id = f.id "
            "WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND f.key = ?4 ORDER BY f.id "
            "LIMIT ?5");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, byIndex->value);
        st.bind(5, sqlLimit);
        collect(st);
    } else {
        auto& st = m_core.db().prepare(
            "SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id LIMIT ?2");
        st.bind(1, std::string_view(collection)).bind(2, sqlLimit);
        collect(st);
    }

    if (q.orderBy) {
        const auto& ob = *q.orderBy;
        if (ob.field.isDocumentId()) {
            // Rows already arrive in ascending id order from SQL, so descending order only needs a
            // reversal. This relies on the ORDER BY in the statements above.
            if (ob.descending)
                std::reverse(docs.begin(), docs.end());
        } else {
            // Sorts pointers to the field values with their positions, leaving the documents in
            // place so the pointers stay valid. Documents without the field get no entry and drop
            // out of the result.
            std::vector<std::pair<const Value*, size_t>> keyed;
            keyed.reserve(docs.size());
            for (size_t i = 0; i < docs.size(); ++i) {
                if (const Value* v = lookupField(docs[i].data, ob.field))
                    keyed.emplace_back(v, i);
            }
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
                int c = compareValues(*a.first, *b.first);
                // Equal values are ordered by id, and a descending sort flips that too: with the
                // same value in "a" and "b", "b" comes first.
                if (c == 0)
                    c = docs[a.second].path.last().compare(docs[b.second].path.last());
                return ob.descending ? c > 0 : c < 0;
            });
            std::vector<DocumentData> ordered;
            ordered.reserve(keyed.size());
            // Documents move only after sorting, because the comparison reads their values and
            // paths.
            for (const auto& [v, i] : keyed)
                ordered.push_back(std::move(docs[i]));
            docs = std::move(ordered);
        }
    }
    // Applies the limit that SQL could not. Coming after the sort, a limit of 2 on the values 3,
    // 1, 2 in ascending order keeps 1 and 2.
    if (q.limit && static_cast<long>(docs.size()) > *q.limit)
        docs.resize(static_cast<size_t>(*q.limit));
    return docs;
}

int64_t DocumentStore::nextSequence() {
    // Increments and reads the counter in one statement. It starts at 0, so the first commit gets
    // 1 and 0 stays free to mean a missing document.
    auto& st = m_core.db().prepare(
        "UPDATE meta SET value = value + 1 WHERE key = 'commit_seq' RETURNING value");
    if (!st.step())
        throw Exception(codes::kInternal, "The local database has no commit counter.");
    int64_t seq = st.columnInt(0);
    st.reset();
    return seq;
}

void DocumentStore::storeDocument(const std::string& collection, const std::string& id,
                                  const Map& data, int64_t version) {
    const int64_t now = m_core.nowMicros();
    // A new row gets ?5 as both times. On conflict only update_time is replaced, so the creation
    // time survives later writes.
    auto& up = m_core.db().prepare(
        "INSERT INTO documents(collection, id, data, version, create_time, update_time) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?5) "
        "ON CONFLICT(collection, id) DO UPDATE SET data = excluded.data, version = "
        "excluded.version, "
        "update_time = excluded.update_time");
    std::string bytes = encodeMap(data);
    up.bind(1, std::string_view(collection))
        .bind(2, std::string_view(id))
        .bindBlob(3, bytes.data(), bytes.size());
    up.bind(4, version).bind(5, now);
    up.run();

    // Old index rows all go first. Otherwise a field that was removed, changed or became too long
    // to index would leave a row behind that still points at this document.
    auto& del = m_core.db().prepare("DELETE FROM field_index WHERE collection = ?1 AND id = ?2");
    del.bind(1, std::string_view(collection)).bind(2, std::string_view(id));
    del.run();
    // Walks the top level only; nested maps, arrays and nulls get no row.
    for (const auto& [field, value] : data) {
        if (!indexable(value))
            continue;
        auto& ins = m_core.db().prepare(
            "INSERT INTO field_index(collection, field, kind, key, id) VALUES (?1, ?2, ?3, ?4, "
            "?5)");
        ins.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
        bindIndexKey(ins, 3, 4, value);
        ins.bind(5, std::string_view(id));
        ins.run();
    }
}

// Deleting a document that does not exist matches no rows in either table and is not an error.
void DocumentStore::deleteDocument(const std::string& collection, const std::string& id) {
    auto& del = m_core.db().prepare("DELETE FROM documents WHERE collection = ?1 AND id = ?2");
    del.bind(1, std::string_view(collection)).bind(2, std::string_view(id));
    del.run();
    auto& idx = m_core.db().prepare("DELETE FROM field_index WHERE collection = ?1 AND id = ?2");
    idx.bind(1, std::string_view(collection)).bind(2, std::string_view(id));
    idx.run();
}

// Plain commits pass null for expected and skip the version check. For transactions, the check,
// the reads and the writes share one database transaction, so no other writer can change a
// document between its check and its update.
void DocumentStore::commitNow(const std::vector<Write>& writes, const Versions* expected) {
    struct Pending {
        ResourcePath path;
        std::optional<Map> data;
    };
    std::vector<Pending> pending;
    std::set<std::string> touchedCollections, touchedDocuments;
    {
        Database::WriteTransaction tx(m_core.db());
        if (expected) {
            for (const auto& [path, version] : *expected) {
                // If the transaction read version 7 and another commit has since stored version 9,
                // this throws before anything is written. A document that was missing when read
                // has 0 here, so its creation by someone else is caught as well.
                if (read(ResourcePath::fromString(path)).version != version)
                    throw Exception(
                        codes::kAborted,
                        "The documents read by the transaction changed before it committed.");
            }
        }
        // Taken once, so every write in the commit is applied with the same server time.
        const Timestamp serverTime{m_core.nowMicros()};
        for (const auto& w : writes) {
            // Several writes to one document share one entry. Each builds on the result of the one
            // before, not on the stored row, and the document is stored once in its final state.
            auto it = std::find_if(pending.begin(), pending.end(),
                                   [&](const Pending& p) { return p.path == w.path; });
            if (it == pending.end()) {
                Stored s = read(w.path);
                pending.push_back(Pending{
                    w.path, s.exists ? std::optional<Map>(std::move(s.data)) : std::nullopt});
                it = pending.end() - 1;
            }
            it->data = applyWrite(it->data, w, serverTime);
        }
        // An empty write list still goes through the version check above, but uses no sequence
        // number and notifies nobody.
        if (pending.empty())
            return;
        const int64_t seq = nextSequence();
        for (const auto& p : pending) {
            const std::string collection = collectionKey(p.path);
            // No data after the last write means the document should be gone, whether or not it
            // existed before.
            if (p.data) {
                storeDocument(collection, p.path.last(), *p.data, seq);
            } else {
                deleteDocument(collection, p.path.last());
            }
            touchedCollections.insert(collection);
            touchedDocuments.insert(p.path.toString());
        }
        tx.commit();
    }
    // Runs after the commit, so a failed one notifies nobody and watchers are told only about data
    // that is in place.
    notify(touchedCollections, touchedDocuments);
}

uint64_t DocumentStore::addQueryWatcher(QuerySpec query,
                                        std::function<void(std::vector<DocumentData>)> onResult,
                                        std::function<void(const Exception&)> onError) {
    auto w = std::make_shared<Watcher>();
    w->query = std::move(query);
    w->onQuery = std::move(onResult);
    w->onError = std::move(onError);
    uint64_t id = m_registry->nextId++;
    m_registry->watchers.emplace(id, std::move(w));
    // Queues the first delivery. Since last is still empty, even a query without matches reports
    // its empty result, and the caller has the id before any callback runs.
    schedule(id);
    return id;
}

uint64_t DocumentStore::addDocumentWatcher(ResourcePath path,
                                           std::function<void(DocumentData)> onResult,
                                           std::function<void(const Exception&)> onError) {
    auto w = std::make_shared<Watcher>();
    w->isDocument = true;
    w->path = std::move(path);
    w->onDocument = std::move(onResult);
    w->onError = std::move(onError);
    uint64_t id = m_registry->nextId++;
    m_registry->watchers.emplace(id, std::move(w));
    // As with queries, the first delivery always happens, even for a document that does not exist.
    schedule(id);
    return id;
}

// Queues at most one run per watcher. Five commits before the event loop gets to it cause a single
// rerun, which sees the state after all five.
void DocumentStore::schedule(uint64_t watcherId) {
    auto it = m_registry->watchers.find(watcherId);
    if (it == m_registry->watchers.end() || it->second->scheduled)
        return;
    it->second->scheduled = true;
    // Deliveries are queued on the event loop, never made inside the caller's write.
    async::post([registry = m_registry, watcherId] {
        // Looked up again because the handle may have been destroyed, or the store closed, while
        // this run was queued. That is why it captures the registry and the id instead of the
        // store.
        auto found = registry->watchers.find(watcherId);
        if (found == registry->watchers.end() || !registry->store)
            return;
        // Keeps the watcher alive during its callback, which may destroy the handle and so erase
        // the map entry.
        std::shared_ptr<Watcher> w = found->second;
        // Cleared before the read and the callback, so a commit made inside the callback can queue
        // another run.
        w->scheduled = false;
        std::vector<DocumentData> result;
        try {
            if (w->isDocument) {
                Stored s = registry->store->read(w->path);
                result.push_back(DocumentData{w->path, s.exists, std::move(s.data)});
            } else {
                result = registry->store->query(w->query);
            }
        } catch (const Exception& e) {
            // The first error ends the watch. Erasing it before onError means no later commit can
            // schedule it again.
            registry->watchers.erase(watcherId);
            if (w->onError)
                w->onError(e);
            return;
        }
        // A commit may touch the collection without changing this result, for example by writing a
        // document the filters reject. Such runs end here.
        if (w->last && sameResult(*w->last, result))
            return;
        // Copied, because the result itself is moved into the callback next.
        w->last = result;
        if (w->isDocument) {
            w->onDocument(std::move(result.front()));
        } else {
            w->onQuery(std::move(result));
        }
    });
}

// A query watcher counts as affected by any change in its collection, matching or not, and the
// rerun decides whether there is news. schedule() only sets a flag and queues work, so the map
// does not change during this loop.
void DocumentStore::notify(const std::set<std::string>& collections,
                           const std::set<std::string>& documents) {
    for (const auto& [id, w] : m_registry->watchers) {
        bool affected = w->isDocument ? documents.count(w->path.toString()) > 0
                                      : collections.count(w->query.collection.toString()) > 0;
        if (affected)
            schedule(id);
    }
}

namespace {

// The handle's lifetime is the watch's lifetime. Sharing the registry lets it be destroyed after
// the store.
class WatchRegistration : public WatchHandle {
public:
    WatchRegistration(std::shared_ptr<DocumentStore::Registry> registry, uint64_t id)
        : m_registry(std::move(registry)), m_id(id) {}
    ~WatchRegistration() override;

private:
    std::shared_ptr<DocumentStore::Registry> m_registry;
    uint64_t m_id;
};

// Returned for a watch that never starts. Its flag tells the queued error callback whether the
// caller still holds the handle.
class InertHandle : public WatchHandle {
public:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~InertHandle() override { *alive = false; }
};

// An optimistic transaction: it holds no database lock between calls, only the versions it has
// read. Conflicts surface in commit(), not in get().
class EmbeddedTransaction : public TransactionSession {
public:
    explicit EmbeddedTransaction(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    // The local copy of the core keeps it alive across the await. Reading a document twice keeps
    // the first version: 3 followed by 5 leaves 3, so the commit aborts instead of mixing two
    // states.
    QCoro::Task<DocumentData> get(ResourcePath path) override {
        auto core = m_core;
        auto* self = this;
        co_await core->hooks().enter("transaction.get",
                                     std::vector<std::string>(1, path.toString()));
        auto s = core->documents().read(path);
        // The first read of a document is what the commit checks against.
        self->m_versions.emplace(path.toString(), s.exists ? s.version : 0);
        co_return DocumentData{path, s.exists, std::move(s.data)};
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto core = m_core;
        auto versions = m_versions;
        std::vector<std::string> paths;
        for (const auto& w : writes)
            paths.push_back(w.path.toString());
        co_await core->hooks().enter("transaction.commit", paths);
        // Passes the map even when nothing was read; with no entries there is nothing to check.
        core->documents().commitNow(writes, &versions);
    }

    // Nothing reaches the database before commit(), so there is nothing to undo.
    QCoro::Task<void> rollback() override { co_return; }

private:
    std::shared_ptr<Core> m_core;
    DocumentStore::Versions m_versions;
};

// Each asynchronous operation first awaits the hook with its name and, where it has them, the
// paths involved. An exception from the hook ends the operation before the store is reached.
// Watches do not go through enter() and only check whether the hooks are offline.
class EmbeddedDocuments : public DocumentBackend {
public:
    explicit EmbeddedDocuments(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    std::string generateId() override { return m_core->randomId(); }

    QCoro::Task<DocumentData> getDocument(ResourcePath path) override {
        auto core = m_core;
        co_await core->hooks().enter("get", std::vector<std::string>(1, path.toString()));
        auto s = core->documents().read(path);
        co_return DocumentData{path, s.exists, std::move(s.data)};
    }

    QCoro::Task<std::vector<DocumentData>> runQuery(QuerySpec query) override {
        auto core = m_core;
        co_await core->hooks().enter("query",
                                     std::vector<std::string>(1, query.collection.toString()));
        co_return core->documents().query(query);
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto core = m_core;
        std::vector<std::string> paths;
        for (const auto& w : writes)
            paths.push_back(w.path.toString());
        co_await core->hooks().enter("commit", paths);
        // Without expected versions the writes apply to whatever is stored at that moment.
        core->documents().commitNow(writes, nullptr);
    }

    QCoro::Task<std::unique_ptr<TransactionSession>> beginTransaction() override {
        auto core = m_core;
        co_await core->hooks().enter("transaction.begin");
        // Opens no database transaction; the session only starts collecting versions.
        co_return std::make_unique<EmbeddedTransaction>(core);
    }

    std::unique_ptr<WatchHandle> watchQuery(
        QuerySpec query, std::function<void(std::vector<DocumentData>)> onResult,
        std::function<void(const Exception&)> onError) override {
        if (auto refused = refuseWatch(onError))
            return refused;
        auto& store = m_core->documents();
        uint64_t id =
            store.addQueryWatcher(std::move(query), std::move(onResult), std::move(onError));
        // The caller must keep this handle, since destroying it ends the watch.
        return std::make_unique<WatchRegistration>(store.registry(), id);
    }

    std::unique_ptr<WatchHandle> watchDocument(
        ResourcePath path, std::function<void(DocumentData)> onResult,
        std::function<void(const Exception&)> onError) override {
        if (auto refused = refuseWatch(onError))
            return refused;
        auto& store = m_core->documents();
        uint64_t id =
            store.addDocumentWatcher(std::move(path), std::move(onResult), std::move(onError));
        return std::make_unique<WatchRegistration>(store.registry(), id);
    }

private:
    // A listener started while offline ends at once with "unavailable", as a watch stream would.
    std::unique_ptr<WatchHandle> refuseWatch(const std::function<void(const Exception&)>& onError) {
        // Null tells the caller to go ahead and register the watch.
        if (!m_core->hooks().offline())
            return nullptr;
        auto handle = std::make_unique<InertHandle>();
        Exception e(codes::kUnavailable,
                    "The service is currently unavailable: the device is offline.");
        // Posted so that the error arrives after the caller has its handle. The weak pointer does
        // not prolong the flag's life, so dropping the handle first suppresses the error.
        async::post([onError, e, alive = std::weak_ptr<bool>(handle->alive)] {
            auto a = alive.lock();
            if (a && *a && onError)
                onError(e);
        });
        return handle;
    }

    std::shared_ptr<Core> m_core;
};

WatchRegistration::~WatchRegistration() {
    // A run already queued for this id finds no watcher and does nothing. Erasing an id that ended
    // through an error has no effect.
    m_registry->watchers.erase(m_id);
}

}  // namespace

std::shared_ptr<DocumentBackend> makeDocumentBackend(std::shared_ptr<Core> core) {
    return std::make_shared<EmbeddedDocuments>(std::move(core));
}

}  // namespace cloud::embedded
