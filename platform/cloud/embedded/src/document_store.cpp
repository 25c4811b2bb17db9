/*
 * Keeps documents as encoded maps in SQLite, one row per (collection, id), and serves reads,
 * queries, aggregations, commits and listeners from them. Filtered fields, summed fields and
 * collection counts get side tables that the first request for them fills and commitNow then
 * updates in the same write transaction as the documents. planFor decides how much of a query SQL
 * can settle alone; the rest is checked and sorted on decoded maps. A finished commit notifies the
 * affected watchers, whose queries run again later on the event loop. The coroutine classes at the
 * end put the hooks and the access guard around these synchronous store calls.
 */
#include "document_store.h"

#include "access_guard.h"

#include <async/async.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "apply.h"
#include "codec.h"
#include "core.h"
#include "statement_scope.h"

namespace cloud::embedded {

namespace {

// Index kinds: an equality query looks up (field, kind, key) and then checks each
// candidate exactly, so a coarse key (numbers as reals) is enough.
enum IndexKind : int64_t { kBool = 1, kNumber = 2, kTimestamp = 3, kString = 4 };
// Longer strings get no index entry. A filter on such a string is planned without the index and
// compared against the decoded documents instead.
constexpr size_t kMaxIndexedString = 1024;

// One test serves both sides: indexValue skips the stored values it refuses, and planFor takes no
// filter value it refuses to the index. If the two sides differed, an index lookup would miss
// documents that match. NaN is refused because SQLite stores it as NULL, which no `=` finds.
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

// Integers and doubles share one kind and are bound as reals, so 3 and 3.0 give the same key
// (kNumber, 3.0). For other types nothing is bound, so callers check indexable() first.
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
    // The integer 9007199254740993 becomes the real 9007199254740992, the key of its neighbour, so
    // the bound is strict and such numbers are left to the check on the decoded value. NaN fails
    // the comparison too.
    if (v.isNumber())
        return std::fabs(v.asNumber()) < 9007199254740992.0;
    return indexable(v);
}

// A summed field's value as the sums need it, with SQL's own types: integers as INTEGER and
// reals as REAL keep their kinds apart; NaN (which SQL would turn into NULL) as the text
// 'NaN'; any other value as NULL, which still marks the field as present (a request with a
// sum takes in only the documents holding the field).
void bindSummedValue(Statement& st, int index, const Value& v) {
    if (v.isInteger())
        st.bind(index, v.asInteger());
    else if (v.isDouble() && std::isnan(v.asDouble()))
        st.bind(index, std::string_view("NaN"));
    else if (v.isDouble())
        st.bind(index, v.asDouble());
    else
        st.bindNull(index);
}

// Reads back what bindSummedValue wrote. The `value` column is declared without a type, so SQLite
// returns the integer 3 and the real 3.0 with the kinds they were stored with.
Value summedValueOf(const Statement& st, int column) {
    switch (st.columnType(column)) {
        case SQLITE_INTEGER:
            return Value(st.columnInt(column));
        case SQLITE_FLOAT:
            return Value(st.columnDouble(column));
        // 'NaN' is the one text bindSummedValue writes, so the text itself need not be looked at.
        case SQLITE_TEXT:
            return Value(std::nan(""));
        default:
            return Value();
    }
}

// Makes something once that every later write (of any process) must see: unless `done()`,
// `make()` runs in a write transaction (the caller's, or one of its own) after `done()` is
// asked again inside it.
template <typename Done, typename Make>
void onceInWriteTransaction(Database& db, Done done, Make make) {
    // Asked first without a transaction, so the usual case, already made, takes no write lock.
    if (done())
        return;
    // SQLite does not nest transactions. Autocommit is off while the caller has one open, and then
    // `make` joins it and the caller's commit decides whether the work stays.
    std::optional<Database::WriteTransaction> tx;
    if (sqlite3_get_autocommit(db.handle()))
        tx.emplace(db);
    // Another process may have made it between the first question and the start of the write
    // transaction. Without this second check `make` would insert its row twice and fail on the
    // primary key.
    if (done())
        return;
    make();
    if (tx)
        tx->commit();
}

// The result is the `collection` column of every table here, so it must be the same text that
// QuerySpec's collection.toString() gives in scanRows and aggregate.
std::string collectionKey(const ResourcePath& docPath) {
    return docPath.parent().toString();
}

// Compares position by position, so the same documents in another order count as a change.
// Versions play no part: a write that leaves the data equal causes no delivery.
bool sameResult(const std::vector<DocumentData>& a, const std::vector<DocumentData>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].path == b[i].path) || a[i].exists != b[i].exists || !(a[i].data == b[i].data))
            return false;
    }
    return true;
}

// All filters must hold, and a document without the filtered field fails. Candidates found through
// the index pass here too, because several numbers can share one key and the index covers one
// filter at most.
bool matchesFilters(std::string_view id, const Map& data, const std::vector<FieldFilter>& filters) {
    for (const auto& f : filters) {
        if (f.field.isDocumentId()) {
            if (id != f.value.asString())
                return false;
            continue;
        }
        const Value* v = lookupField(data, f.field);
        if (!v || !filterEquals(*v, f.value))
            return false;
    }
    return true;
}

// The documents that hold every ordered field, sorted by the orders in turn; ties after the
// last are broken by document id in its direction.
std::vector<DocumentData> ordered(std::vector<DocumentData> docs, const std::vector<OrderBy>& orders) {
    // The sort moves these small records instead of whole documents. The keys point into `docs`,
    // which must therefore stay untouched until the sort is done.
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
            // Both keys at one position come from the same order, so they are null together, and a
            // null means that this order is by document id.
            int c = a.keys[k] ? compareValues(*a.keys[k], *b.keys[k]) : idOrder(a, b);
            if (c != 0)
                return orders[k].descending ? c > 0 : c < 0;
        }
        // With score descending and documents a:5, b:5, c:7 the result is c, b, a: the tie at 5
        // follows the descending direction. `orders` must not be empty here; query() calls this
        // function just when some order names a field.
        int c = idOrder(a, b);
        return orders.back().descending ? c > 0 : c < 0;
    });
    std::vector<DocumentData> out;
    out.reserve(keyed.size());
    // Moving the documents out ends the use of the key pointers, so nothing may compare `keyed`
    // records after this.
    for (const auto& k : keyed)
        out.push_back(std::move(docs[k.index]));
    return out;
}

}  // namespace

// One listener. `isDocument` tells which half is filled: `path` and `onDocument`, or `query` and
// `onQuery`.
struct DocumentStore::Watcher {
    bool isDocument = false;
    QuerySpec query;
    ResourcePath path;
    std::function<void(std::vector<DocumentData>)> onQuery;
    std::function<void(DocumentData)> onDocument;
    std::function<void(const Exception&)> onError;
    // The result last handed over. It is unset until the first delivery, so a first result goes
    // out even when it is an empty list.
    std::optional<std::vector<DocumentData>> last;
    // True while a delivery waits on the event loop; further commits in that time then share that
    // delivery.
    bool scheduled = false;
};

// Held through shared_ptr by the store, by queued deliveries and by the watch handles, so each of
// them can outlive the store and still find valid memory.
struct DocumentStore::Registry {
    DocumentStore* store = nullptr;  // cleared when the store goes away
    // Ids are handed out once and not reused, so a late delivery or a late handle cannot hit a
    // newer watcher.
    uint64_t nextId = 1;
    std::map<uint64_t, std::shared_ptr<Watcher>> watchers;
};

void createDocumentSchema(Database& db) {
    // INSERT OR IGNORE keeps the commit counter when an existing file is opened; resetting it
    // would hand out old versions again. WITHOUT ROWID stores the rows in primary key order, so
    // one collection lies together, sorted by id.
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
        // Reset before the DROP below, which SQLite refuses while a SELECT on the same connection
        // is still open.
        st.reset();
    }
    {
        // The drop and the new tables commit together, so another process does not see the old
        // index gone with nothing in its place.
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
            -- The fields aggregation queries have summed, per collection, and each document's
            -- value of them by document id (see bindSummedValue), so that a sum reads these
            -- rows instead of every document.
            CREATE TABLE IF NOT EXISTS summed_fields(
                collection TEXT NOT NULL,
                field TEXT NOT NULL,
                PRIMARY KEY (collection, field)) WITHOUT ROWID;
            -- The number of documents of each collection a count has asked for, kept by
            -- every commit from then on.
            CREATE TABLE IF NOT EXISTS collection_counts(
                collection TEXT NOT NULL PRIMARY KEY,
                count INTEGER NOT NULL) WITHOUT ROWID;
            CREATE TABLE IF NOT EXISTS field_values(
                collection TEXT NOT NULL,
                field TEXT NOT NULL,
                id TEXT NOT NULL,
                value,
                PRIMARY KEY (collection, field, id)) WITHOUT ROWID;
        )sql");
        tx.commit();
    }
    // VACUUM cannot run inside a transaction, so it comes after the commit.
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

// Deliveries already queued hold the registry, find the null pointer and return. Clearing the
// watchers releases their callbacks; a handle destroyed later finds no entry to erase.
DocumentStore::~DocumentStore() {
    m_registry->store = nullptr;
    m_registry->watchers.clear();
}

DocumentStore::Stored DocumentStore::read(const ResourcePath& path) {
    auto& st = m_core.db().prepare(
        "SELECT data, version FROM documents WHERE collection = ?1 AND id = ?2");
    st.bind(1, std::string_view(collectionKey(path))).bind(2, std::string_view(path.last()));
    Stored out;
    // The row is decoded before the reset, because the memory of an SQLite column ends there.
    if (st.step()) {
        out.exists = true;
        out.data = decodeMap(st.columnBlob(0));
        out.version = st.columnInt(1);
    }
    st.reset();
    return out;
}

// Merges both listings into one entry per field. With `city` indexed and both `city` and `price`
// summed, it gives city with both flags and price with `summed` alone. commitNow matches old
// values to this list by position, so it has to use one and the same list throughout a commit.
std::vector<DocumentStore::KeptField> DocumentStore::keptFields(const std::string& collection) {
    std::vector<KeptField> fields;
    auto& indexed = m_core.db().prepare("SELECT field FROM indexed_fields WHERE collection = ?1");
    indexed.bind(1, std::string_view(collection));
    while (indexed.step())
        fields.push_back(KeptField{indexed.columnText(0), true, false});
    indexed.reset();
    auto& summed = m_core.db().prepare("SELECT field FROM summed_fields WHERE collection = ?1");
    summed.bind(1, std::string_view(collection));
    while (summed.step()) {
        const std::string_view name = summed.columnTextView(0);
        auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const KeptField& f) { return f.name == name; });
        if (it != fields.end())
            it->summed = true;
        else
            fields.push_back(KeptField{std::string(name), false, true});
    }
    summed.reset();
    return fields;
}

// Starts keeping a field: lists it, then fills in the entries for the documents already stored. As
// queries and aggregations call this, a read can write to the database the first time it meets a
// field.
void DocumentStore::ensureKept(const std::string& collection, const std::string& field,
                               bool summed) {
    // A table name cannot be a bound parameter, so one of two fixed names is joined into the SQL
    // text.
    const std::string listing = summed ? "summed_fields" : "indexed_fields";
    auto isListed = [&] {
        auto& st = m_core.db().prepare("SELECT 1 FROM " + listing +
                                       " WHERE collection = ?1 AND field = ?2");
        st.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
        const bool found = st.step();
        st.reset();
        return found;
    };
    // Listed and built in one write transaction, so that every later write (of any process)
    // sees the field listed and keeps its entries.
    onceInWriteTransaction(m_core.db(), isListed, [&] {
        // A plain INSERT is enough, since onceInWriteTransaction has just found, inside the
        // transaction, that the field is not listed.
        auto& reg = m_core.db().prepare("INSERT INTO " + listing +
                                        "(collection, field) VALUES (?1, ?2)");
        reg.bind(1, std::string_view(collection)).bind(2, std::string_view(field));
        reg.run();
        auto& scan = m_core.db().prepare("SELECT id, data FROM documents WHERE collection = ?1");
        scan.bind(1, std::string_view(collection));
        while (scan.step()) {
            const std::string id = scan.columnText(0);
            // Documents without the field get no row. For sums that absence has a meaning: the
            // joins in aggregate() leave such documents out.
            if (auto v = decodeField(scan.columnBlob(1), field)) {
                if (summed)
                    keepSummedValue(collection, field, id, &*v);
                else
                    indexValue(collection, field, id, *v);
            }
        }
        scan.reset();
    });
}

// Stores the number under 'kept_seq', which dropKeptIfStale compares with 'commit_seq'. The upsert
// also covers a database that has no such row yet.
void DocumentStore::markKeptCurrent(int64_t seq) {
    auto& st = m_core.db().prepare(
        "INSERT INTO meta(key, value) VALUES ('kept_seq', ?1) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.bind(1, seq);
    st.run();
}

void DocumentStore::dropKeptIfStale() {
    // IS compares NULL as a value, so a missing 'kept_seq' row gives "not the same" instead of
    // NULL. With commit_seq 7 and kept_seq 5 the answer is also no, and the block below then sets
    // kept_seq to 7.
    auto current = [&] {
        auto& st = m_core.db().prepare(
            "SELECT (SELECT value FROM meta WHERE key = 'commit_seq') IS "
            "(SELECT value FROM meta WHERE key = 'kept_seq')");
        const bool same = st.step() && st.columnInt(0) != 0;
        st.reset();
        return same;
    };
    // A commit this program did not make (an earlier version of it, on the same file) changed
    // documents without changing the counts and summed values: they are dropped, and each is
    // taken again from the documents when it is next asked for.
    onceInWriteTransaction(m_core.db(), current, [&] {
        // The listing `summed_fields` has to go together with `field_values`: if a name stayed
        // listed, ensureKept would take the emptied table for a complete one and sums would come
        // out too small.
        m_core.db().exec(
            "DELETE FROM collection_counts; DELETE FROM field_values; DELETE FROM summed_fields; "
            "INSERT INTO meta(key, value) SELECT 'kept_seq', value FROM meta WHERE key = "
            "'commit_seq' ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
    });
}

// The first call for a collection counts its rows and stores the number; later calls read that one
// row. It must run dropKeptIfStale first, or it could return a number that the documents have
// moved away from.
int64_t DocumentStore::countOf(const std::string& collection) {
    dropKeptIfStale();
    std::optional<int64_t> n;
    // Besides answering, this loads the count into `n`. Either this or the block below has set `n`
    // by the time it is returned.
    auto kept = [&] {
        auto& st =
            m_core.db().prepare("SELECT count FROM collection_counts WHERE collection = ?1");
        st.bind(1, std::string_view(collection));
        if (st.step())
            n = st.columnInt(0);
        st.reset();
        return n.has_value();
    };
    // Counted once; every later commit (of any process) keeps it.
    onceInWriteTransaction(m_core.db(), kept, [&] {
        auto& count = m_core.db().prepare("SELECT COUNT(*) FROM documents WHERE collection = ?1");
        count.bind(1, std::string_view(collection));
        n = count.step() ? count.columnInt(0) : 0;
        count.reset();
        auto& put = m_core.db().prepare(
            "INSERT INTO collection_counts(collection, count) VALUES (?1, ?2)");
        put.bind(1, std::string_view(collection)).bind(2, *n);
        put.run();
    });
    return *n;
}

// A null `value` means that the document no longer has the field, so its row goes. A value that is
// not a number still gets a row, holding NULL, because the row itself says that the field is
// present.
void DocumentStore::keepSummedValue(const std::string& collection, const std::string& field,
                                    const std::string& id, const Value* value) {
    if (!value) {
        auto& del = m_core.db().prepare(
            "DELETE FROM field_values WHERE collection = ?1 AND field = ?2 AND id = ?3");
        del.bind(1, std::string_view(collection))
            .bind(2, std::string_view(field))
            .bind(3, std::string_view(id));
        del.run();
        return;
    }
    auto& put = m_core.db().prepare(
        "INSERT OR REPLACE INTO field_values(collection, field, id, value) VALUES (?1, ?2, ?3, ?4)");
    put.bind(1, std::string_view(collection))
        .bind(2, std::string_view(field))
        .bind(3, std::string_view(id));
    bindSummedValue(put, 4, *value);
    put.run();
}

// Values that cannot be indexed are skipped silently; planFor looks none of them up here. OR
// IGNORE accepts an entry that already exists.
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

// Needs the value as it was stored before the change, because kind and key are worked out from it
// again. When a field goes from 3 to "x", the old 3 leads to the row (kNumber, 3.0) that must go.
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
    // Both pointers refer into the QuerySpec's own filters, so the plan must not outlive the query
    // it was made from.
    const FieldFilter* byId = nullptr;
    const FieldFilter* byIndex = nullptr;
    bool exact = false;
    bool descendingIds = false;
};

// True for an empty list as well; aggregate() then returns an empty result.
bool countsOnlyOf(const std::vector<Aggregation>& aggregations) {
    return std::all_of(aggregations.begin(), aggregations.end(),
                       [](const Aggregation& a) { return a.kind == Aggregation::Kind::Count; });
}

// Takes the first filter by document id and the first index-ready one on a top-level field. A
// nested field has more than one path part and is passed over, because the index holds top-level
// fields.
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
    // Any order by a field rules this out: SQL does not see the encoded fields, and documents
    // lacking the field have to be left out.
    const bool idOrder = q.orders.empty() || (firstById && q.orders.size() == 1);
    plan.descendingIds = firstById && q.orders.front().descending;
    // With `a == 3` alone, the index entries are the result. With `a == 3` and `b == 4`, SQL
    // applies one filter, so a limit given to it could cut off documents that match both. A filter
    // by document id also counts as not exact, at the price of checking a single row.
    plan.exact = idOrder && (q.filters.empty() || (q.filters.size() == 1 && plan.byIndex &&
                                                   exactKey(plan.byIndex->value)));
    return plan;
}

}  // namespace

// Hands candidate rows to `row` as id and encoded bytes until it returns false. Unless the plan is
// exact, candidates can fail the filters, so the caller must check them. Both views are valid only
// during the call.
void DocumentStore::scanRows(const QuerySpec& q,
                             const std::function<bool(std::string_view, std::string_view)>& row) {
    const std::string collection = q.collection.toString();
    const Plan plan = planFor(q);
    // Must come before the lookup, since an index that has not been filled yet would show no
    // matches. A filter by document id goes to the primary key and needs no index.
    if (plan.byIndex && !plan.byId)
        ensureKept(collection, plan.byIndex->field.parts()[0], false);
    // A limit can go to SQL only when SQL alone decides which documents qualify and in what order.
    const int64_t sqlLimit = (plan.exact && q.limit) ? *q.limit : -1;
    const bool desc = plan.descendingIds;

    auto each = [&](Statement& statement) {
        StatementScope st(statement);
        while (st->step()) {
            if (!row(st->columnTextView(0), st->columnBlob(1)))
                break;
        }
    };
    if (plan.byId) {
        auto& st =
            m_core.db().prepare("SELECT id, data FROM documents WHERE collection = ?1 AND id = ?2");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(plan.byId->value.asString()));
        each(st);
    } else if (plan.byIndex) {
        // Collection, field, kind and key are fixed here and `id` is the next column of the
        // index's primary key, so SQLite can read the entries in id order, either way, without
        // sorting. The direction cannot be a bound parameter and is part of the text.
        auto& st = m_core.db().prepare(
            std::string("SELECT d.id, d.data FROM field_index f JOIN documents d ON d.collection = "
                        "f.collection AND d.id = f.id "
                        "WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND f.key = ?4 "
                        "ORDER BY f.id ") +
            (desc ? "DESC" : "ASC") + " LIMIT ?5");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(plan.byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, plan.byIndex->value);
        // SQLite takes a negative LIMIT as no limit, so -1 lets every row through.
        st.bind(5, sqlLimit);
        each(st);
    } else {
        auto& st = m_core.db().prepare(
            std::string("SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id ") +
            (desc ? "DESC" : "ASC") + " LIMIT ?2");
        st.bind(1, std::string_view(collection)).bind(2, sqlLimit);
        each(st);
    }
    // SQL gave document-id order in the asked direction (one document needs none).
}

namespace {

bool ordersByField(const QuerySpec& q) {
    return std::any_of(q.orders.begin(), q.orders.end(),
                       [](const OrderBy& o) { return !o.field.isDocumentId(); });
}

}  // namespace

// Scans, filters, sorts and then limits, in that order. A limit applied before the sort would keep
// the documents with the lowest ids instead of the first ones in the asked order.
std::vector<DocumentData> DocumentStore::query(const QuerySpec& q) {
    std::vector<DocumentData> docs;
    scanRows(q, [&](std::string_view id, std::string_view bytes) {
        DocumentData d;
        d.data = decodeMap(bytes);
        if (matchesFilters(id, d.data, q.filters)) {
            d.path = q.collection.child(std::string(id));
            d.exists = true;
            docs.push_back(std::move(d));
        }
        return true;
    });
    // Orders by document id alone are already met by the scan.
    if (ordersByField(q))
        docs = ordered(std::move(docs), q.orders);
    if (q.limit && static_cast<long>(docs.size()) > *q.limit)
        docs.resize(static_cast<size_t>(*q.limit));
    return docs;
}

// Streams the matches without collecting them, except when an order by a field needs the whole
// result first. The map passed to the visitor is overwritten by the next document, so the visitor
// must copy what it wants to keep.
void DocumentStore::visit(const QuerySpec& q, const DocumentVisitor& visitor) {
    if (ordersByField(q)) {
        for (const auto& d : query(q))
            visitor(d.path.last(), d.data);
        return;
    }
    // One map for every document: its entries and texts are reused from one to the next.
    Map data;
    std::string id;
    // -1 stands for no limit. A limit of 0 has to return before the scan, because the count is
    // looked at only after a document has been delivered.
    long left = q.limit ? *q.limit : -1;
    if (left == 0)
        return;
    scanRows(q, [&](std::string_view rowId, std::string_view bytes) {
        decodeMapInto(bytes, data);
        if (!matchesFilters(rowId, data, q.filters))
            return true;
        id.assign(rowId);
        visitor(id, data);
        // Stops the scan right after the last document wanted: with a limit of 2, `left` goes to 1
        // and the scan goes on, then to 0 and it ends. Rows that fail the filters return earlier
        // and do not use up the limit.
        return left < 0 || --left > 0;
    });
}

// Takes the cheapest way that gives the full answer: the kept count, a count of index entries, a
// join over kept values, or the documents themselves. Except for the last, no document is decoded
// here once the needed tables are filled.
std::vector<Value> DocumentStore::aggregate(const QuerySpec& q,
                                            const std::vector<Aggregation>& aggregations) {
    const Plan plan = planFor(q);
    // Kept values exist for top-level fields, so a sum over a nested path has to read the
    // documents.
    bool summable = true;
    for (const auto& a : aggregations)
        summable = summable && (a.kind == Aggregation::Kind::Count || a.field.parts().size() == 1);
    // SQL counts and sums alone when it alone decides the documents; otherwise the result is
    // read and added up.
    if (!plan.exact || q.limit || plan.byId || !summable) {
        if (countsOnlyOf(aggregations))
            return aggregateDocuments(query(q), aggregations);
        // aggregateQuery gets the original query along with the documents from before its limit,
        // so the limit is left for it to apply. Counts need no such step: query(q) has already
        // limited the list.
        QuerySpec unlimited = q;
        unlimited.limit.reset();
        return aggregateQuery(q, query(unlimited), aggregations);
    }

    const std::string collection = q.collection.toString();
    if (plan.byIndex)
        ensureKept(collection, plan.byIndex->field.parts()[0], false);
    const bool countsOnly = countsOnlyOf(aggregations);
    std::vector<Value> out;
    if (countsOnly) {
        if (!plan.byIndex) {
            // All aggregations are counts over the same documents, so they share one number.
            out.assign(aggregations.size(), Value(countOf(collection)));
            return out;
        }
        // The entries can be counted without looking at the documents because the plan is exact:
        // sharing the key here means being equal to the filter value.
        auto& st = m_core.db().prepare(
            "SELECT COUNT(*) FROM field_index f WHERE f.collection = ?1 AND f.field = ?2 AND "
            "f.kind = ?3 AND f.key = ?4");
        st.bind(1, std::string_view(collection))
            .bind(2, std::string_view(plan.byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, plan.byIndex->value);
        const int64_t n = st.step() ? st.columnInt(0) : 0;
        st.reset();
        out.assign(aggregations.size(), Value(n));
        return out;
    }

    // Sums read the summed fields' kept values, one row per document holding all of them, in
    // document-id order: the order in which the documents themselves are added up, so a sum
    // of reals comes out the same to the last bit.
    std::vector<std::string> summed;
    // Column of each sum in the SQL result, -1 for a count. For sum(a), count, sum(b), sum(a) this
    // becomes 0, -1, 1, 0, with `summed` holding a and b, so a field asked for twice is joined
    // once.
    std::vector<int> columnOf(aggregations.size(), -1);
    for (size_t i = 0; i < aggregations.size(); ++i) {
        if (aggregations[i].kind != Aggregation::Kind::Sum)
            continue;
        const std::string& name = aggregations[i].field.parts()[0];
        auto it = std::find(summed.begin(), summed.end(), name);
        // For a new name `it` is the end, and its distance is the place the name is about to take.
        // It must be computed before push_back, which invalidates `it`.
        columnOf[i] = static_cast<int>(it - summed.begin());
        if (it == summed.end())
            summed.push_back(name);
    }
    // Must run before ensureKept: it can delete the listing and the values, which ensureKept then
    // builds again.
    dropKeptIfStale();
    for (const auto& name : summed)
        ensureKept(collection, name, true);
    // With a filter, its index entries (fewer) lead and each finds its values (CROSS JOIN
    // keeps that order; the entries of one key come by document id).
    std::string sql = "SELECT v0.value";
    for (size_t k = 1; k < summed.size(); ++k)
        sql += ", v" + std::to_string(k) + ".value";
    sql += plan.byIndex ? " FROM field_index f CROSS JOIN field_values v0 ON v0.collection = "
                          "f.collection AND v0.field = ?5 AND v0.id = f.id"
                        : " FROM field_values v0";
    // Each further field is joined on the same document id, so a document missing one of the
    // fields drops out of the whole row. The field names use parameters from ?5 on: two summed
    // fields take ?5 and ?6.
    for (size_t k = 1; k < summed.size(); ++k) {
        const std::string v = "v" + std::to_string(k);
        sql += " CROSS JOIN field_values " + v + " ON " + v + ".collection = v0.collection AND " +
               v + ".field = ?" + std::to_string(5 + k) + " AND " + v + ".id = v0.id";
    }
    sql += plan.byIndex ? " WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND "
                          "f.key = ?4 ORDER BY f.id"
                        : " WHERE v0.collection = ?1 AND v0.field = ?5 ORDER BY v0.id";
    auto& st = m_core.db().prepare(sql);
    st.bind(1, std::string_view(collection));
    // Without a filter ?2 to ?4 do not occur in the text. The numbers stay the same all the same,
    // so the summed fields are bound from 5 in both forms.
    if (plan.byIndex) {
        st.bind(2, std::string_view(plan.byIndex->field.parts()[0]));
        bindIndexKey(st, 3, 4, plan.byIndex->value);
    }
    for (size_t k = 0; k < summed.size(); ++k)
        st.bind(5 + static_cast<int>(k), std::string_view(summed[k]));
    std::vector<AggregationAccumulator> sums(aggregations.begin(), aggregations.end());
    std::vector<Value> values(summed.size());
    // Each value is read once per row and then shared by the sums that use it. A count gets a null
    // pointer for the row, so next to a sum it counts just the documents holding the summed
    // fields.
    while (st.step()) {
        for (size_t k = 0; k < summed.size(); ++k)
            values[k] = summedValueOf(st, static_cast<int>(k));
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i].addValue(columnOf[i] >= 0 ? &values[static_cast<size_t>(columnOf[i])]
                                              : nullptr);
    }
    st.reset();
    for (const auto& sum : sums)
        out.push_back(sum.result());
    return out;
}

// Adds one and returns the new number in a single statement, run inside the commit's transaction.
// The counter starts at 0, so stored versions start at 1, which leaves 0 free to mean an absent
// document in a transaction's reads.
int64_t DocumentStore::nextSequence() {
    auto& st = m_core.db().prepare(
        "UPDATE meta SET value = value + 1 WHERE key = 'commit_seq' RETURNING value");
    if (!st.step())
        throw Exception(codes::kInternal, "The local database has no commit counter.");
    int64_t seq = st.columnInt(0);
    st.reset();
    return seq;
}

// ?5 fills both times for a new document. For an existing one the update leaves out create_time,
// so the time of creation stays.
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

// Works in two phases inside one write transaction: first all writes are applied to maps in
// memory, then the final state of each document is stored together with its index entries, summed
// values and count changes. With `expected`, the versions a transaction read are checked before
// anything else.
void DocumentStore::commitNow(const std::vector<Write>& writes, const Versions* expected) {
    struct Pending {
        ResourcePath path;
        std::string collection;
        // The document as it stands after the writes applied so far. Empty means that it does not
        // exist, and storing that deletes the row.
        std::optional<Map> data;
        // The stored values of the collection's kept fields, whose entries a change replaces.
        std::vector<std::optional<Value>> keptBefore;
        // Whether the row was there before this commit, whatever the writes did in between; the
        // count change is worked out from it.
        bool existed = false;
    };
    std::vector<Pending> pending;
    std::unordered_map<std::string, size_t> pendingAt;  // path -> index in `pending`
    std::unordered_map<std::string, std::vector<KeptField>> fieldsOf;
    std::set<std::string> touchedCollections, touchedDocuments;
    std::map<std::string, int64_t> countChanges;  // collection -> documents added less removed
    {
        // Opened before the version check, so no other writer can change a document between the
        // check and the commit.
        Database::WriteTransaction tx(m_core.db());
        if (expected) {
            // If a transaction read version 4 and another commit has since stored 6, it is aborted
            // here. A document read as absent was recorded as 0, so its creation in the meantime
            // shows as well.
            for (const auto& [path, version] : *expected) {
                if (read(ResourcePath::fromString(path)).version != version)
                    throw Exception(
                        codes::kAborted,
                        "The documents read by the transaction changed before it committed.");
            }
        }
        // Taken once, so that all writes of a commit are applied with the same server time.
        const Timestamp serverTime{m_core.nowMicros()};
        for (const auto& w : writes) {
            // Several writes to one document are folded together: writes to A, B, A give two
            // pending entries, and the third write finds A at position 0 and builds on its result.
            // Positions are stored rather than pointers because `pending` may move as it grows.
            auto [it, added] = pendingAt.try_emplace(w.path.toString(), pending.size());
            if (added) {
                Pending p{w.path, collectionKey(w.path), std::nullopt, {}, false};
                // Loaded once per collection, inside the transaction. Another process cannot list
                // a further field in the meantime, and the positions in `keptBefore` keep
                // matching.
                auto fields = fieldsOf.find(p.collection);
                if (fields == fieldsOf.end())
                    fields = fieldsOf.emplace(p.collection, keptFields(p.collection)).first;
                Stored s = read(w.path);
                p.existed = s.exists;
                if (s.exists) {
                    for (const auto& f : fields->second) {
                        // Copied out before the map is moved into `p.data` below, where the writes
                        // will change it.
                        const Value* v = s.data.find(f.name);
                        p.keptBefore.push_back(v ? std::optional<Value>(*v) : std::nullopt);
                    }
                    p.data = std::move(s.data);
                } else {
                    // One empty slot per kept field, so that the loop over the fields can use the
                    // same index for new documents.
                    p.keptBefore.assign(fields->second.size(), std::nullopt);
                }
                pending.push_back(std::move(p));
            }
            Pending& p = pending[it->second];
            p.data = applyWrite(p.data, w, serverTime);
        }
        // A transaction that only read still had its versions checked above, but it takes no
        // sequence number and wakes no watcher.
        if (pending.empty())
            return;
        // All documents of one commit get the same version.
        const int64_t seq = nextSequence();
        markKeptCurrent(seq);
        for (const auto& p : pending) {
            const std::string& id = p.path.last();
            if (p.data) {
                storeDocument(p.collection, id, *p.data, seq);
            } else {
                deleteDocument(p.collection, id);
            }
            const auto& fields = fieldsOf[p.collection];
            for (size_t i = 0; i < fields.size(); ++i) {
                const KeptField& field = fields[i];
                const Value* after = p.data ? p.data->find(field.name) : nullptr;
                const auto& before = p.keptBefore[i];
                // An unchanged field costs no index write. When the field is absent both before
                // and after, the code goes on, but none of the steps below applies.
                if (before && after && *before == *after)
                    continue;
                if (field.indexed) {
                    // The old entry must go before the new one is added. 9007199254740992 and
                    // 9007199254740993 share one index key, so deleting afterwards would remove
                    // the entry that was just written.
                    if (before)
                        unindexValue(p.collection, field.name, id, *before);
                    if (after)
                        indexValue(p.collection, field.name, id, *after);
                }
                // A null `after` removes the kept row, as keepSummedValue describes.
                if (field.summed && (before || after))
                    keepSummedValue(p.collection, field.name, id, after);
            }
            touchedCollections.insert(p.collection);
            touchedDocuments.insert(p.path.toString());
            // A new document adds 1, a removed one takes away 1 and an overwritten one changes
            // nothing. One created and deleted within the same commit also gives 0.
            countChanges[p.collection] += int64_t{p.data.has_value()} - int64_t{p.existed};
        }
        for (const auto& [collection, change] : countChanges) {
            if (change == 0)
                continue;
            // Changes no row for a collection that has not been counted yet; countOf takes that
            // number from the documents when it is first asked for.
            auto& st = m_core.db().prepare(
                "UPDATE collection_counts SET count = count + ?2 WHERE collection = ?1");
            st.bind(1, std::string_view(collection)).bind(2, change);
            st.run();
        }
        tx.commit();
    }
    // Runs after the commit and outside the transaction's block, so a failed commit reaches no
    // watcher.
    notify(touchedCollections, touchedDocuments);
}

// The new watcher is scheduled at once, which gives the listener its first result without waiting
// for a commit. As that delivery is queued, `onResult` does not run before the id has been
// returned.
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

// Watches a single path. A document that does not exist is delivered too, with `exists` false.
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

// Queues one delivery for the watcher. A second commit before it runs adds no other, since the
// delivery reads the state of its own moment and so covers both.
void DocumentStore::schedule(uint64_t watcherId) {
    auto it = m_registry->watchers.find(watcherId);
    if (it == m_registry->watchers.end() || it->second->scheduled)
        return;
    it->second->scheduled = true;
    // Deliveries are queued on the event loop, never made inside the caller's write.
    async::post([registry = m_registry, watcherId] {
        // Looked up again by id, because the handle may have been dropped or the store destroyed
        // since this was queued.
        auto found = registry->watchers.find(watcherId);
        if (found == registry->watchers.end() || !registry->store)
            return;
        // An own reference keeps the watcher alive if its callback drops the handle and so erases
        // the map entry.
        std::shared_ptr<Watcher> w = found->second;
        // Cleared before the callback runs, so that a commit made inside the callback can queue
        // the next delivery.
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
            // An error ends the listener: it is removed before it is told, and no delivery
            // follows.
            registry->watchers.erase(watcherId);
            if (w->onError)
                w->onError(e);
            return;
        }
        // A commit touching the collection may leave this query's result as it was, for instance
        // when the document fails its filters; the listener then hears nothing.
        if (w->last && sameResult(*w->last, result))
            return;
        // A copy, since the result itself is moved into the callback. It is set beforehand, so the
        // callback's own changes are compared with what it has just been given.
        w->last = result;
        if (w->isDocument) {
            w->onDocument(std::move(result.front()));
        } else {
            w->onQuery(std::move(result));
        }
    });
}

// A query watcher is woken by any change in its collection, without testing the filters; its
// delivery finds out whether the result differs. Scheduling only sets a flag and posts, so the map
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

// The handle of a live listener: destroying it ends the listening. It holds the registry and not
// the store, so it may be destroyed after the store.
class WatchRegistration : public WatchHandle {
public:
    WatchRegistration(std::shared_ptr<DocumentStore::Registry> registry, uint64_t id)
        : m_registry(std::move(registry)), m_id(id) {}
    ~WatchRegistration() override;

private:
    std::shared_ptr<DocumentStore::Registry> m_registry;
    uint64_t m_id;
};

// The handle of a listener that was refused at the start. Nothing is registered for it; `alive`
// lets the queued error see whether the caller still holds the handle.
class InertHandle : public WatchHandle {
public:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~InertHandle() override { *alive = false; }
};

// An optimistic transaction: reads note versions and hold no lock, so other commits can go on in
// between. commit() compares the noted versions within its own write transaction.
class EmbeddedTransaction : public TransactionSession {
public:
    explicit EmbeddedTransaction(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    // Reading a path again leaves the version noted first in place, since emplace does not
    // overwrite. A change between the two reads therefore makes the commit fail.
    QCoro::Task<DocumentData> get(ResourcePath path) override {
        auto core = m_core;
        // `core` is a copy that lives through the co_await, but the versions are reached through
        // the session, which must therefore exist until the read has finished.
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
        // Copied before the co_await, so what follows it does not touch the session any more.
        auto versions = m_versions;
        std::vector<std::string> paths;
        for (const auto& w : writes)
            paths.push_back(w.path.toString());
        co_await core->hooks().enter("transaction.commit", paths);
        if (auto* guard = accessGuard(*core))
            guard->checkWrites(writes);
        core->documents().commitNow(writes, &versions);
    }

    // Nothing was written or locked before the commit, so there is nothing to undo.
    QCoro::Task<void> rollback() override { co_return; }

private:
    std::shared_ptr<Core> m_core;
    DocumentStore::Versions m_versions;
};

// Each coroutine copies `core` before its first co_await, so the database stays open while it is
// suspended even if this object is gone. The hook comes before any store access.
class EmbeddedDocuments : public DocumentBackend {
public:
    explicit EmbeddedDocuments(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    std::string generateId() override { return m_core->randomId(); }

    QCoro::Task<DocumentData> getDocument(ResourcePath path) override {
        auto core = m_core;
        co_await core->hooks().enter("get", std::vector<std::string>(1, path.toString()));
        auto s = core->documents().read(path);
        DocumentData read{path, s.exists, std::move(s.data)};
        // The guard is given the document as read, so this check comes after the read but before
        // the caller gets the result.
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

    QCoro::Task<void> visitQuery(QuerySpec query, DocumentVisitor visit) override {
        auto core = m_core;
        co_await core->hooks().enter("query",
                                     std::vector<std::string>(1, query.collection.toString()));
        // Stays empty without a guard, or when the guard asks for no check per document; the visit
        // then runs without the extra step.
        AccessGuard::DocumentCheck check;
        if (auto* guard = accessGuard(*core))
            check = guard->checkQueryScope(query);
        if (!check) {
            core->documents().visit(query, visit);
            co_return;
        }
        // Checks each document just before handing it over. A throw from `check` ends the scan,
        // and the documents before it have already reached the visitor.
        core->documents().visit(query, [&](const std::string& id, const Map& data) {
            check(query.collection.child(id), data);
            visit(id, data);
        });
    }

    // The guard sees the query with an empty result list, before anything is counted or summed,
    // because aggregate() may not read any documents at all.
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
        // The null pointer means no expected versions, so the writes apply to whatever state is
        // stored. commitNow has no suspension point, so no other coroutine on this thread runs in
        // the middle of it.
        core->documents().commitNow(writes, nullptr);
    }

    // Opens nothing in the database; the session starts with no noted versions.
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
        // Has to run before the query and the callbacks are moved into the store below.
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
        // `onError` is copied because the caller's reference may be gone when this runs. The weak
        // pointer does not keep the flag alive, so once the handle is dropped the lock fails and
        // the error is not reported.
        async::post([onError, e, alive = std::weak_ptr<bool>(handle->alive)] {
            auto a = alive.lock();
            if (a && *a && onError)
                onError(e);
        });
        return handle;
    }

    std::shared_ptr<Core> m_core;
};

// Erasing an id that is already gone, after an error or after the store was destroyed, does
// nothing. A delivery that is running keeps its own reference to the watcher.
WatchRegistration::~WatchRegistration() {
    m_registry->watchers.erase(m_id);
}

}  // namespace

std::shared_ptr<DocumentBackend> makeDocumentBackend(std::shared_ptr<Core> core) {
    return std::make_shared<EmbeddedDocuments>(std::move(core));
}

}  // namespace cloud::embedded
