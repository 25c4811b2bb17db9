#include "document_store.h"

#include "access_guard.h"

#include <async/async.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "apply.h"
#include "codec.h"
#include "core.h"

namespace cloud::embedded {

namespace {

// Index kinds: an equality query looks up (field, kind, key) and then checks each
// candidate exactly, so a coarse key (numbers as reals) is enough.
enum IndexKind : int64_t { kBool = 1, kNumber = 2, kTimestamp = 3, kString = 4 };
constexpr size_t kMaxIndexedString = 1024;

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
    if (v.isNumber())
        return std::fabs(v.asNumber()) < 9007199254740992.0;
    return indexable(v);
}

std::string collectionKey(const ResourcePath& docPath) {
    return docPath.parent().toString();
}

bool sameResult(const std::vector<DocumentData>& a, const std::vector<DocumentData>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].path == b[i].path) || a[i].exists != b[i].exists || !(a[i].data == b[i].data))
            return false;
    }
    return true;
}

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

// The documents that hold every ordered field, sorted by the orders in turn; ties after the
// last are broken by document id in its direction.
std::vector<DocumentData> ordered(std::vector<DocumentData> docs, const std::vector<OrderBy>& orders) {
    struct Keyed {
        std::vector<const Value*> keys;  // nullptr for an order by document id
        size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        Keyed k{{}, i};
        bool complete = true;
        for (const auto& o : orders) {
            const Value* v = o.field.isDocumentId() ? nullptr : lookupField(docs[i].data, o.field);
            if (!o.field.isDocumentId() && !v) {
                complete = false;
                break;
            }
            k.keys.push_back(v);
        }
        if (complete)
            keyed.push_back(std::move(k));
    }
    auto idOrder = [&](const Keyed& a, const Keyed& b) {
        int c = docs[a.index].path.last().compare(docs[b.index].path.last());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        for (size_t k = 0; k < orders.size(); ++k) {
            int c = a.keys[k] ? compareValues(*a.keys[k], *b.keys[k]) : idOrder(a, b);
            if (c != 0)
                return orders[k].descending ? c > 0 : c < 0;
        }
        int c = idOrder(a, b);
        return orders.back().descending ? c > 0 : c < 0;
    });
    std::vector<DocumentData> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed)
        out.push_back(std::move(docs[k.index]));
    return out;
}

}  // namespace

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
    uint64_t nextId = 1;
    std::map<uint64_t, std::shared_ptr<Watcher>> watchers;
};

void createDocumentSchema(Database& db) {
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
    )sql");
    // Files written before held every top-level field of every document in the index (about
    // twelve times the data). That index is dropped; each field is indexed again when a query
    // first filters on it.
    bool everyFieldIndexed = false;
    {
        auto& st = db.prepare(
            "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'field_index_document'");
        everyFieldIndexed = st.step();
        st.reset();
    }
    {
        Database::WriteTransaction tx(db);
        if (everyFieldIndexed)
            db.exec("DROP TABLE IF EXISTS field_index");
        // The fields queries have filtered on, per collection, and their values.
        db.exec(R"sql(
            CREATE TABLE IF NOT EXISTS indexed_fields(
                collection TEXT NOT NULL,
                field TEXT NOT NULL,
                PRIMARY KEY (collection, field)) WITHOUT ROWID;
            CREATE TABLE IF NOT EXISTS field_index(
                collection TEXT NOT NULL,
                field TEXT NOT NULL,
                kind INTEGER NOT NULL,
                key,
                id TEXT NOT NULL,
                PRIMARY KEY (collection, field, kind, key, id)) WITHOUT ROWID;
        )sql");
        tx.commit();
    }
    if (everyFieldIndexed) {
        // Gives the old index's pages back; another program holding the file open only
        // postpones that.
        try {
            db.exec("VACUUM");
        } catch (const Exception&) {
        }
    }
}

DocumentStore::DocumentStore(Core& core) : m_core(core), m_registry(std::make_shared<Registry>()) {
    m_registry->store = this;
}

DocumentStore::~DocumentStore() {
    m_registry->store = nullptr;
    m_registry->watchers.clear();
}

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

std::vector<std::string> DocumentStore::indexedFields(const std::string& collection) {
    auto& st = m_core.db().prepare("SELECT field FROM indexed_fields WHERE collection = ?1");
    st.bind(1, std::string_view(collection));
    std::vector<std::string> fields;
    while (st.step())
        fields.push_back(st.columnText(0));
    st.reset();
    return fields;
}

void DocumentStore::ensureIndexed(const std::string& collection, const std::string& field) {
    auto isIndexed = [&] {
        auto& st = m_core.db().prepare(
            "SELECT 1 FROM indexed_fields WHERE collection = ?1 AND field = ?2");
        st.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
        const bool found = st.step();
        st.reset();
        return found;
    };
    if (isIndexed())
        return;
    // Built in one write transaction, so that every later write (of any process) sees the
    // field listed and keeps its index.
    std::optional<Database::WriteTransaction> tx;
    if (sqlite3_get_autocommit(m_core.db().handle()))
        tx.emplace(m_core.db());
    if (isIndexed())
        return;
    auto& reg =
        m_core.db().prepare("INSERT INTO indexed_fields(collection, field) VALUES (?1, ?2)");
    reg.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
    reg.run();
    auto& scan = m_core.db().prepare("SELECT id, data FROM documents WHERE collection = ?1");
    scan.bind(1, std::string_view(collection));
    while (scan.step()) {
        const std::string id = scan.columnText(0);
        if (auto v = decodeField(scan.columnBlob(1), field))
            indexValue(collection, field, id, *v);
    }
    scan.reset();
    if (tx)
        tx->commit();
}

void DocumentStore::indexValue(const std::string& collection, const std::string& field,
                               const std::string& id, const Value& value) {
    if (!indexable(value))
        return;
    auto& ins = m_core.db().prepare(
        "INSERT OR IGNORE INTO field_index(collection, field, kind, key, id) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    ins.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
    bindIndexKey(ins, 3, 4, value);
    ins.bind(5, std::string_view(id));
    ins.run();
}

void DocumentStore::unindexValue(const std::string& collection, const std::string& field,
                                 const std::string& id, const Value& value) {
    if (!indexable(value))
        return;
    auto& del = m_core.db().prepare(
        "DELETE FROM field_index WHERE collection = ?1 AND field = ?2 AND kind = ?3 AND key = ?4 "
        "AND id = ?5");
    del.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
    bindIndexKey(del, 3, 4, value);
    del.bind(5, std::string_view(id));
    del.run();
}

namespace {

// How SQL alone can pick a query's documents: all of the collection, one document, or the
// index entries of one equality filter. `exact` when SQL decides the result by itself, so
// that order and limit can go to SQL as well.
struct Plan {
    const FieldFilter* byId = nullptr;
    const FieldFilter* byIndex = nullptr;
    bool exact = false;
    bool descendingIds = false;
};

bool countsOnlyOf(const std::vector<Aggregation>& aggregations) {
    return std::all_of(aggregations.begin(), aggregations.end(),
                       [](const Aggregation& a) { return a.kind == Aggregation::Kind::Count; });
}

Plan planFor(const QuerySpec& q) {
    Plan plan;
    for (const auto& f : q.filters) {
        if (f.field.isDocumentId()) {
            if (!plan.byId)
                plan.byId = &f;
        } else if (!plan.byIndex && f.field.parts().size() == 1 && indexable(f.value)) {
            plan.byIndex = &f;
        }
    }
    // SQL gives document-id order itself: alone it is the whole order (ids are unique).
    const bool firstById = !q.orders.empty() && q.orders.front().field.isDocumentId();
    const bool idOrder = q.orders.empty() || (firstById && q.orders.size() == 1);
    plan.descendingIds = firstById && q.orders.front().descending;
    plan.exact = idOrder && (q.filters.empty() || (q.filters.size() == 1 && plan.byIndex &&
                                                   exactKey(plan.byIndex->value)));
    return plan;
}

}  // namespace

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

    const Plan plan = planFor(q);
    if (plan.byIndex && !plan.byId)
        ensureIndexed(collection, plan.byIndex->field.parts()[0]);
    // A limit can go to SQL only when SQL alone decides which documents qualify and in what order.
    const int64_t sqlLimit = (plan.exact && q.limit) ? *q.limit : -1;
    const bool desc = plan.descendingIds;

    if (plan.byId) {
        auto& st =
            m_core.db().prepare("SELECT id, data FROM documents WHERE collection = ?1 AND id = ?2");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(plan.byId->value.asString()));
        collect(st);
    } else if (plan.byIndex) {
        auto& st = m_core.db().prepare(
            std::string("SELECT d.id, d.data FROM field_index f JOIN documents d ON d.collection = "
                        "f.collection AND d.id = f.id "
                        "WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND f.key = ?4 "
                        "ORDER BY f.id ") +
            (desc ? "DESC" : "ASC") + " LIMIT ?5");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(plan.byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, plan.byIndex->value);
        st.bind(5, sqlLimit);
        collect(st);
    } else {
        auto& st = m_core.db().prepare(
            std::string("SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id ") +
            (desc ? "DESC" : "ASC") + " LIMIT ?2");
        st.bind(1, std::string_view(collection)).bind(2, sqlLimit);
        collect(st);
    }
    // SQL gave document-id order in the asked direction (one document needs none).

    const bool byField = std::any_of(q.orders.begin(), q.orders.end(),
                                     [](const OrderBy& o) { return !o.field.isDocumentId(); });
    if (byField)
        docs = ordered(std::move(docs), q.orders);
    if (q.limit && static_cast<long>(docs.size()) > *q.limit)
        docs.resize(static_cast<size_t>(*q.limit));
    return docs;
}

std::vector<Value> DocumentStore::aggregate(const QuerySpec& q,
                                            const std::vector<Aggregation>& aggregations) {
    const Plan plan = planFor(q);
    bool summable = true;
    for (const auto& a : aggregations)
        summable = summable && (a.kind == Aggregation::Kind::Count || a.field.parts().size() == 1);
    // SQL counts and sums alone when it alone decides the documents; otherwise the result is
    // read and added up.
    if (!plan.exact || q.limit || plan.byId || !summable) {
        if (countsOnlyOf(aggregations))
            return aggregateDocuments(query(q), aggregations);
        QuerySpec unlimited = q;
        unlimited.limit.reset();
        return aggregateQuery(q, query(unlimited), aggregations);
    }

    const std::string collection = q.collection.toString();
    if (plan.byIndex)
        ensureIndexed(collection, plan.byIndex->field.parts()[0]);
    const bool countsOnly = countsOnlyOf(aggregations);
    const std::string from =
        plan.byIndex ? " FROM field_index f JOIN documents d ON d.collection = f.collection AND "
                       "d.id = f.id WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND "
                       "f.key = ?4"
                     : " FROM documents d WHERE d.collection = ?1";
    auto& st = m_core.db().prepare(
        countsOnly ? (plan.byIndex ? std::string("SELECT COUNT(*) FROM field_index f WHERE "
                                                 "f.collection = ?1 AND f.field = ?2 AND "
                                                 "f.kind = ?3 AND f.key = ?4")
                                   : "SELECT COUNT(*)" + from)
                   : "SELECT d.data" + from);
    st.bind(1, std::string_view(collection));
    if (plan.byIndex) {
        st.bind(2, std::string_view(plan.byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, plan.byIndex->value);
    }
    std::vector<Value> out;
    if (countsOnly) {
        const int64_t n = st.step() ? st.columnInt(0) : 0;
        st.reset();
        out.assign(aggregations.size(), Value(n));
        return out;
    }
    std::vector<AggregationAccumulator> sums(aggregations.begin(), aggregations.end());
    std::vector<std::optional<Value>> values(aggregations.size());
    while (st.step()) {
        const std::string_view data = st.columnBlob(0);
        bool takesPart = true;
        for (size_t i = 0; i < aggregations.size() && takesPart; ++i) {
            if (aggregations[i].kind == Aggregation::Kind::Sum) {
                values[i] = decodeField(data, aggregations[i].field.parts()[0]);
                takesPart = values[i].has_value();
            }
        }
        if (!takesPart)
            continue;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i].addValue(values[i] ? &*values[i] : nullptr);
    }
    st.reset();
    for (const auto& sum : sums)
        out.push_back(sum.result());
    return out;
}

int64_t DocumentStore::nextSequence() {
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
}

void DocumentStore::deleteDocument(const std::string& collection, const std::string& id) {
    auto& del = m_core.db().prepare("DELETE FROM documents WHERE collection = ?1 AND id = ?2");
    del.bind(1, std::string_view(collection)).bind(2, std::string_view(id));
    del.run();
}

void DocumentStore::commitNow(const std::vector<Write>& writes, const Versions* expected) {
    struct Pending {
        ResourcePath path;
        std::string collection;
        std::optional<Map> data;
        // The stored values of the collection's indexed fields, whose entries a change replaces.
        std::vector<std::optional<Value>> indexedBefore;
    };
    std::vector<Pending> pending;
    std::unordered_map<std::string, size_t> pendingAt;  // path -> index in `pending`
    std::unordered_map<std::string, std::vector<std::string>> fieldsOf;
    std::set<std::string> touchedCollections, touchedDocuments;
    {
        Database::WriteTransaction tx(m_core.db());
        if (expected) {
            for (const auto& [path, version] : *expected) {
                if (read(ResourcePath::fromString(path)).version != version)
                    throw Exception(
                        codes::kAborted,
                        "The documents read by the transaction changed before it committed.");
            }
        }
        const Timestamp serverTime{m_core.nowMicros()};
        for (const auto& w : writes) {
            auto [it, added] = pendingAt.try_emplace(w.path.toString(), pending.size());
            if (added) {
                Pending p{w.path, collectionKey(w.path), std::nullopt, {}};
                auto fields = fieldsOf.find(p.collection);
                if (fields == fieldsOf.end())
                    fields = fieldsOf.emplace(p.collection, indexedFields(p.collection)).first;
                Stored s = read(w.path);
                if (s.exists) {
                    for (const auto& f : fields->second) {
                        const Value* v = s.data.find(f);
                        p.indexedBefore.push_back(v ? std::optional<Value>(*v) : std::nullopt);
                    }
                    p.data = std::move(s.data);
                } else {
                    p.indexedBefore.assign(fields->second.size(), std::nullopt);
                }
                pending.push_back(std::move(p));
            }
            Pending& p = pending[it->second];
            p.data = applyWrite(p.data, w, serverTime);
        }
        if (pending.empty())
            return;
        const int64_t seq = nextSequence();
        for (const auto& p : pending) {
            const std::string& id = p.path.last();
            if (p.data) {
                storeDocument(p.collection, id, *p.data, seq);
            } else {
                deleteDocument(p.collection, id);
            }
            const auto& fields = fieldsOf[p.collection];
            for (size_t i = 0; i < fields.size(); ++i) {
                const Value* after = p.data ? p.data->find(fields[i]) : nullptr;
                const auto& before = p.indexedBefore[i];
                if (before && after && *before == *after)
                    continue;
                if (before)
                    unindexValue(p.collection, fields[i], id, *before);
                if (after)
                    indexValue(p.collection, fields[i], id, *after);
            }
            touchedCollections.insert(p.collection);
            touchedDocuments.insert(p.path.toString());
        }
        tx.commit();
    }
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
    schedule(id);
    return id;
}

void DocumentStore::schedule(uint64_t watcherId) {
    auto it = m_registry->watchers.find(watcherId);
    if (it == m_registry->watchers.end() || it->second->scheduled)
        return;
    it->second->scheduled = true;
    // Deliveries are queued on the event loop, never made inside the caller's write.
    async::post([registry = m_registry, watcherId] {
        auto found = registry->watchers.find(watcherId);
        if (found == registry->watchers.end() || !registry->store)
            return;
        std::shared_ptr<Watcher> w = found->second;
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
            registry->watchers.erase(watcherId);
            if (w->onError)
                w->onError(e);
            return;
        }
        if (w->last && sameResult(*w->last, result))
            return;
        w->last = result;
        if (w->isDocument) {
            w->onDocument(std::move(result.front()));
        } else {
            w->onQuery(std::move(result));
        }
    });
}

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

class WatchRegistration : public WatchHandle {
public:
    WatchRegistration(std::shared_ptr<DocumentStore::Registry> registry, uint64_t id)
        : m_registry(std::move(registry)), m_id(id) {}
    ~WatchRegistration() override;

private:
    std::shared_ptr<DocumentStore::Registry> m_registry;
    uint64_t m_id;
};

class InertHandle : public WatchHandle {
public:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~InertHandle() override { *alive = false; }
};

class EmbeddedTransaction : public TransactionSession {
public:
    explicit EmbeddedTransaction(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    QCoro::Task<DocumentData> get(ResourcePath path) override {
        auto core = m_core;
        auto* self = this;
        co_await core->hooks().enter("transaction.get",
                                     std::vector<std::string>(1, path.toString()));
        auto s = core->documents().read(path);
        DocumentData read{path, s.exists, std::move(s.data)};
        if (auto* guard = accessGuard(*core))
            guard->checkGet(read);
        // The first read of a document is what the commit checks against.
        self->m_versions.emplace(path.toString(), s.exists ? s.version : 0);
        co_return read;
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto core = m_core;
        auto versions = m_versions;
        std::vector<std::string> paths;
        for (const auto& w : writes)
            paths.push_back(w.path.toString());
        co_await core->hooks().enter("transaction.commit", paths);
        if (auto* guard = accessGuard(*core))
            guard->checkWrites(writes);
        core->documents().commitNow(writes, &versions);
    }

    QCoro::Task<void> rollback() override { co_return; }

private:
    std::shared_ptr<Core> m_core;
    DocumentStore::Versions m_versions;
};

class EmbeddedDocuments : public DocumentBackend {
public:
    explicit EmbeddedDocuments(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    std::string generateId() override { return m_core->randomId(); }

    QCoro::Task<DocumentData> getDocument(ResourcePath path) override {
        auto core = m_core;
        co_await core->hooks().enter("get", std::vector<std::string>(1, path.toString()));
        auto s = core->documents().read(path);
        DocumentData read{path, s.exists, std::move(s.data)};
        if (auto* guard = accessGuard(*core))
            guard->checkGet(read);
        co_return read;
    }

    QCoro::Task<std::vector<DocumentData>> runQuery(QuerySpec query) override {
        auto core = m_core;
        co_await core->hooks().enter("query",
                                     std::vector<std::string>(1, query.collection.toString()));
        auto results = core->documents().query(query);
        if (auto* guard = accessGuard(*core))
            guard->checkQuery(query, results);
        co_return results;
    }

    QCoro::Task<std::vector<Value>> runAggregation(
        QuerySpec query, std::vector<Aggregation> aggregations) override {
        auto core = m_core;
        co_await core->hooks().enter("aggregation",
                                     std::vector<std::string>(1, query.collection.toString()));
        // Decided as the query as a whole, as a cloud project decides an aggregation.
        if (auto* guard = accessGuard(*core))
            guard->checkQuery(query, {});
        co_return core->documents().aggregate(query, aggregations);
    }

    QCoro::Task<void> commit(std::vector<Write> writes) override {
        auto core = m_core;
        std::vector<std::string> paths;
        for (const auto& w : writes)
            paths.push_back(w.path.toString());
        co_await core->hooks().enter("commit", paths);
        if (auto* guard = accessGuard(*core))
            guard->checkWrites(writes);
        core->documents().commitNow(writes, nullptr);
    }

    QCoro::Task<std::unique_ptr<TransactionSession>> beginTransaction() override {
        auto core = m_core;
        co_await core->hooks().enter("transaction.begin");
        co_return std::make_unique<EmbeddedTransaction>(core);
    }

    std::unique_ptr<WatchHandle> watchQuery(
        QuerySpec query, std::function<void(std::vector<DocumentData>)> onResult,
        std::function<void(const Exception&)> onError) override {
        if (auto refused = refuseWatch(onError))
            return refused;
        auto& store = m_core->documents();
        guardQueryWatch(*m_core, query, onResult, onError);
        uint64_t id =
            store.addQueryWatcher(std::move(query), std::move(onResult), std::move(onError));
        return std::make_unique<WatchRegistration>(store.registry(), id);
    }

    std::unique_ptr<WatchHandle> watchDocument(
        ResourcePath path, std::function<void(DocumentData)> onResult,
        std::function<void(const Exception&)> onError) override {
        if (auto refused = refuseWatch(onError))
            return refused;
        auto& store = m_core->documents();
        guardDocumentWatch(*m_core, onResult, onError);
        uint64_t id =
            store.addDocumentWatcher(std::move(path), std::move(onResult), std::move(onError));
        return std::make_unique<WatchRegistration>(store.registry(), id);
    }

private:
    // A listener started while offline ends at once with "unavailable", as a watch stream would.
    std::unique_ptr<WatchHandle> refuseWatch(const std::function<void(const Exception&)>& onError) {
        if (!m_core->hooks().offline())
            return nullptr;
        auto handle = std::make_unique<InertHandle>();
        Exception e(codes::kUnavailable,
                    "The service is currently unavailable: the device is offline.");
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
    m_registry->watchers.erase(m_id);
}

}  // namespace

std::shared_ptr<DocumentBackend> makeDocumentBackend(std::shared_ptr<Core> core) {
    return std::make_shared<EmbeddedDocuments>(std::move(core));
}

}  // namespace cloud::embedded
